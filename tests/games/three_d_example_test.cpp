// The 3D room example played headless: it logs the crate's turn and draws the same lit,
// fogged room as the stored picture.
#include <gtest/gtest.h>

#include <stb_image.h>

#include "tests/games/game_run.h"

#include <cstdlib>
#include <string>

using namespace game_run;

TEST(play, ThreeDRoom) {
    TempDir dir;
    const std::string shot = (dir.path / "shot.png").string();
    const GameRun r = run_project(dir, TEST_SOURCE_DIR "/examples/three_d",
                                  "--frames 40 --screenshot " + quoted(shot));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, "block turned a quarter\nend: block turned 120 degrees\n");
    int w = 0, h = 0, n = 0, ew = 0, eh = 0;
    unsigned char* got = stbi_load(shot.c_str(), &w, &h, &n, 4);
    unsigned char* want =
        stbi_load(TEST_SOURCE_DIR "/tests/games/expected/three_d_room.png", &ew, &eh, &n, 4);
    ASSERT_TRUE(got && want);
    ASSERT_EQ(w, ew);
    ASSERT_EQ(h, eh);
    int differing = 0;
    for (int i = 0; i < w * h * 4; ++i)
        if (std::abs(int(got[i]) - int(want[i])) > 8) ++differing;
    stbi_image_free(got);
    stbi_image_free(want);
    // Rasterisers may differ on edges; a lost light, fog or depth test changes most of it.
    EXPECT_LT(differing, w * h / 100);
}
