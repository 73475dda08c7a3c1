// Room transitions in a whole game: 200 room changes with random kinds (built-in, defined by a
// script, none) leave no surface or texture behind, a defined kind replaces the built-in one
// and gets its frames, and a transition prepared for a room that draws nothing is dropped.
#include <gtest/gtest.h>

#include "tests/games/game_run.h"

#include <sstream>
#include <string>

using namespace game_run;

TEST(games, TransitionsLeakNothingOverTwoHundredRoomChanges) {
    TempDir dir;
    const GameRun r = run_project(dir, TEST_SOURCE_DIR "/tests/games/transitions", "--frames 210");
    EXPECT_EQ(r.status, 0) << r.output;
    // transition_define answers 1 for a script and 0 for a name that is none.
    EXPECT_EQ(r.log.rfind("defined 10\n", 0), 0u) << r.log;
    // Each step makes a surface: it always gets the first slot and the first texture, so every
    // transition (and the one dropped in step 100, drawn without automatic draw) freed its own.
    std::istringstream lines(r.log);
    std::string line;
    int steps = 0, frames = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("free ", 0) == 0) {
            ++steps;
            EXPECT_EQ(line, "free 0 0") << "step " << steps;
        } else if (line.rfind("frame ", 0) == 0) {
            ++frames;
        }
    }
    EXPECT_EQ(steps, 201);
    // The defined kind 3 replaced the wipe: 2 steps give 3 frames, both pictures exist.
    EXPECT_NE(r.log.find("free 0 0\nframe 0 1 160x120\nframe 0.50 1 160x120\nframe 1 1 160x120\n"),
              std::string::npos)
        << r.log;
    EXPECT_GT(frames, 0);
    EXPECT_EQ(frames % 3, 0);
}
