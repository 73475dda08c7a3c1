// The maze example: the chaser plans its way through the maze on the planner's grid, follows
// the route as a path, plans again as it goes, and catches the runner, who stays where he
// starts. The grid is drawn over the maze: red over the blocks, green on the free cells.
#include "game_run.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <array>

namespace {

using namespace game_run;

const std::string kMaze = TEST_SOURCE_DIR "/examples/maze";

TEST(Maze, TheChaserFindsItsWayToTheRunner) {
    TempDir dir;
    const GameRun r = run_project(dir, kMaze, "--frames 900");
    EXPECT_EQ(r.status, 0) << r.output;
    // 36 cells between the chaser's and the runner's cells, with the two points themselves.
    EXPECT_EQ(r.log, "first route: 38 points\ncaught at 296,206 after 283 steps\n");
}

TEST(Maze, TheGridIsDrawnOverTheMaze) {
    TempDir dir;
    const std::string shot = (dir.path / "shot.png").string();
    const GameRun r = run_project(dir, kMaze, "--frames 3 --screenshot " + quoted(shot));
    ASSERT_EQ(r.status, 0) << r.output;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(w, 320);
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels + (y * w + x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // A block's white at (8, 8) under red at alpha 0.3; the black floor of a free cell at
    // (56, 56) under green (128) at 0.3.
    const std::array<int, 3> block = at(8, 8), floor = at(56, 56), corner = at(63, 95);
    stbi_image_free(pixels);
    EXPECT_NEAR(block[0], 255, 2);
    EXPECT_NEAR(block[1], 179, 2);
    EXPECT_NEAR(block[2], 179, 2);
    EXPECT_NEAR(floor[0], 0, 2);
    EXPECT_NEAR(floor[1], 38, 2);
    EXPECT_NEAR(floor[2], 0, 2);
    // The last pixel of a free cell before a block's cell.
    EXPECT_NEAR(corner[1], 38, 2);
}

} // namespace
