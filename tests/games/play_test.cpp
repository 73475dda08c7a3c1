// The example games of examples/ played headless with input scripts, as a person would play
// them with the keyboard; the outcome (coins, score, lives, the room reached, where the player
// ends) is read from what the games log.
#include <gtest/gtest.h>

#include <stb_image.h>

#include "tests/games/game_run.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace game_run;

namespace {

const std::string kExamples = TEST_SOURCE_DIR "/examples/";

// Plays the example for `frames` steps with the input script `input` (the lines of an
// --input file; empty: no input at all) and any more runner options.
GameRun play(const TempDir& dir, const std::string& game, int frames, const std::string& input,
             const std::string& more_options = "") {
    std::string options = "--frames " + std::to_string(frames) + " " + more_options;
    if (!input.empty()) {
        const fs::path file = dir.path / "play.input";
        std::ofstream(file) << input;
        options += " --input " + quoted(file.string());
    }
    return run_project(dir, kExamples + game, options);
}

// One play of a table: what it shows, how many steps, the input script, the expected log.
struct PlayCase {
    const char* what;
    int frames;
    const char* input;
    const char* log;
};

template <size_t N> void play_cases(const std::string& game, const PlayCase (&cases)[N]) {
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const GameRun r = play(dir, game, c.frames, c.input);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.log, c.log);
    }
}

std::vector<std::string> lines_starting(const std::string& log, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

} // namespace

// The platformer: the arrow keys walk (a keyboard event per step while held), up or space jumps
// (key press), walls are solid, a fall through a pit costs a life and restarts the room.
TEST(play, Platformer) {
    const PlayCase cases[] = {
        {"walking left stops touching the outer wall (move_contact_solid after place_free fails)",
         20, "1 down left\n", "end: player at 16,192 score 0 lives 3\n"},
        {"walking right stops touching the block; nothing falls while standing", 40,
         "1 down right\n", "end: player at 116,192 score 0 lives 3\n"},
        {"a jump that lands short falls into the pit: a life less, the room starts over with the "
         "player back at the start and the score kept",
         120, "1 down right\n10 press up\n",
         "coin at 115,131, score 10\n"
         "fell, lives 2\n"
         "end: player at 34,192 score 10 lives 2\n"},
        {"three jumps across the level: coins in the air and on the ground, then the goal room",
         260, "1 down right\n10 press up\n49 press up\n130 press space\n",
         "coin at 115,131, score 10\n"
         "coin at 227,131, score 20\n"
         "coin at 307,195, score 30\n"
         "coin at 467,131, score 40\n"
         "goal reached with score 40\n"
         "goal room with score 40\n"},
        {"the third fall ends the game", 300,
         "1 down right\n10 press up\n80 down right\n89 press up\n160 down right\n169 press up\n",
         "coin at 115,131, score 10\n"
         "fell, lives 2\n"
         "coin at 115,131, score 20\n"
         "fell, lives 1\n"
         "coin at 115,131, score 30\n"
         "fell, lives 0\n"
         "game over with score 30\n"
         "game over room\n"},
    };
    play_cases("platformer", cases);
}

// The shooter: the arrow keys move the ship (keyboard_check in its step), space held fires every
// few steps, the saucers weave along a path and fire at the ship; a shot that meets a saucer
// scores, an enemy shot that meets the ship costs a life (then the ship is safe for a while).
TEST(play, Shooter) {
    const PlayCase cases[] = {
        {"a ship that never moves is hit three times; Enter on the game-over screen starts over",
         340, "320 press enter\n",
         "wave 1\n"
         "ship hit, lives 2\n"
         "ship hit, lives 1\n"
         "ship hit, lives 0\n"
         "game over with score 0\n"
         "game over room, best score 0\n"
         "wave 1\n"
         "end: ship at 160,216 score 0 lives 3 wave 1\n"},
        {"firing while moving under each saucer in turn clears the first wave", 420,
         "1 down space\n"
         "1 down left\n27 up left\n"
         "90 down right\n100 up right\n"
         "150 down right\n160 up right\n"
         "210 down right\n221 up right\n"
         "270 down right\n281 up right\n"
         "330 down right\n340 up right\n",
         "wave 1\n"
         "enemy down at 128,46, score 100\n"
         "enemy down at 60,27, score 200\n"
         "enemy down at 102,49, score 300\n"
         "enemy down at 181,50, score 400\n"
         "enemy down at 230,27, score 500\n"
         "enemy down at 270,49, score 600\n"
         "wave 2\n"
         "enemy down at 264,50, score 700\n"
         "end: ship at 264,216 score 700 lives 3 wave 2\n"},
    };
    play_cases("shooter", cases);
}

// The game-over room keeps the best score in "shooter.ini" in the working folder: a better
// score from an earlier game stays, and the file is written back whole.
TEST(play, ShooterKeepsItsBestScoreInAnIniFile) {
    TempDir dir;
    std::ofstream(dir.path / "shooter.ini") << "; kept\r\n[Scores]\r\nBest=500\r\n";
    const GameRun r = play(dir, "shooter", 330, "");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.log.find("game over room, best score 500\n"), std::string::npos) << r.log;
    std::stringstream ini;
    ini << std::ifstream(dir.path / "shooter.ini").rdbuf();
    EXPECT_EQ(ini.str(), "; kept\r\n[Scores]\r\nBest=500\r\n");
}

// The demo: its background music is playing from the title on, the player bouncing across the
// field picks up coins (a collision event with a sound) that raise the score, and the score is
// drawn with the demo's font in the corner of the view: white letters with a black shadow, where
// the field has only greens.
TEST(play, DemoPlaysMusicCollectsCoinsAndShowsTheScore) {
    TempDir dir;
    const std::string shot = (dir.path / "demo.png").string();
    const GameRun r = play(dir, "demo", 200, "", "--screenshot " + quoted(shot));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(lines_starting(r.log, "music playing: "),
              std::vector<std::string>{"music playing: 1"});
    const std::vector<std::string> reports = lines_starting(r.log, "player at ");
    ASSERT_FALSE(reports.empty()) << r.log;
    std::smatch score;
    ASSERT_TRUE(std::regex_search(reports.back(), score, std::regex("score (\\d+)$")))
        << reports.back();
    EXPECT_GT(std::stoi(score[1]), 0) << r.log;

    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(pixels);
    int white = 0, black = 0;
    for (int y = 0; y < 40 && y < h; ++y)
        for (int x = 0; x < 160 && x < w; ++x) {
            const unsigned char* p = pixels + (y * w + x) * 4;
            white += p[0] > 220 && p[1] > 220 && p[2] > 220;
            black += p[0] < 40 && p[1] < 40 && p[2] < 40;
        }
    stbi_image_free(pixels);
    // "Score: 40" at twice the size through the view covers about 480 white and 130 black pixels.
    EXPECT_GT(white, 100);
    EXPECT_GT(black, 30);
}
