// A whole game with a splash window beside it: headless, the scripted input closes the splash
// while the game goes on; under an X server (scripts/test-x11, skipped elsewhere) the real
// windows answer xdotool's keys and clicks.
#include <gtest/gtest.h>

#include "tests/games/game_run.h"
#include "tests/games/x11_windows.h"
#include "tiny_video.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

using namespace game_run;
using namespace x11_windows;

namespace {

const std::string kProject = TEST_SOURCE_DIR "/tests/dialogs/splash_game";

void write_splash_text(const TempDir& dir) {
    std::ofstream(dir.path / "splash.txt") << "Hello from the splash\n";
}

TEST(splash_game, the_splash_runs_beside_the_game_until_scripted_escape_closes_it) {
    TempDir dir;
    write_splash_text(dir);
    const GameRun r =
        run_project(dir, kProject, "--frames 30 --input " + quoted(kProject + "/input.txt"));
    EXPECT_EQ(r.status, 0) << r.output;
    // Every step ran while the splash was open; the second Escape ended the game.
    std::string expected = "step 1\nstep 2\nquestion 1\nstep 3\nsplash shown\n";
    for (int step = 4; step <= 9; ++step)
        expected += "step " + std::to_string(step) + "\n";
    EXPECT_EQ(r.log, expected + "game end\n");
}

TEST(splash_game, a_game_that_ends_with_a_sounding_video_beside_it_ends_cleanly) {
    // The video loops with its sound on the game's audio service until the game ends.
    TempDir dir;
    std::string error;
    ASSERT_TRUE(write_tiny_video((dir.path / "splash.avi").string(), 32, 32, 25,
                                 {0xFF0000, 0x00FF00, 0x0000FF}, &error, {441, 882, 441}))
        << error;
    const GameRun r = run_project(dir, kProject, "--frames 20");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.log.find("splash shown\nstep 4\n"), std::string::npos) << r.log;
    EXPECT_TRUE(r.log.ends_with("step 20\ngame end\n")) << r.log;
}

// Repeats `act` every half second until `done` holds, for at most about `seconds`.
template <class Act, class Done> bool retry(int seconds, Act act, Done done) {
    for (int i = 0; i < seconds * 2; ++i) {
        if (done()) return true;
        act();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return done();
}

class dialogs_x11 : public X11Test {};

TEST_F(dialogs_x11, a_message_box_takes_a_key_and_a_splash_window_a_click) {
    TempDir dir;
    write_splash_text(dir);
    const std::string status = (dir.path / "status").string();
    const std::string log = (dir.path / "game.log").string();
    const std::string command = "cd " + quoted(dir.path.string()) +
                                " && (SDL_VIDEODRIVER=x11 timeout 60 " + quoted(kTamberlo) +
                                " run " + quoted(kProject) + " --frames 1200 --log " + quoted(log) +
                                " > /dev/null 2>&1; echo $? > " + quoted(status) + ") &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string game;
    ASSERT_TRUE(retry(
        20, [] {},
        [&] {
            game = output_of("xdotool search --class '^TRunnerForm$' 2>/dev/null | head -1");
            return !game.empty();
        }));
    game.erase(game.find_last_not_of('\n') + 1);

    // The question over the game window takes Return; then the splash window opens.
    std::string splash;
    ASSERT_TRUE(retry(
        20, [&] { output_of("timeout 2 xdotool windowfocus --sync " + game + " key Return"); },
        [&] { return !(splash = window_titled("Splash Window")).empty(); }))
        << read_text(log);
    EXPECT_EQ(window_value(splash, "Width"), 320);
    EXPECT_EQ(window_value(splash, "Height"), 240);
    EXPECT_NE(output_of("xprop -id " + splash + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE"),
              std::string::npos);

    // A click closes the splash; the game went on meanwhile, and Escape now ends it.
    EXPECT_TRUE(retry(
        10,
        [&] { output_of("timeout 2 xdotool mousemove --window " + splash + " 160 120 click 1"); },
        [] { return window_titled("Splash Window").empty(); }));
    ASSERT_TRUE(retry(
        20, [&] { output_of("timeout 2 xdotool windowfocus --sync " + game + " key Escape"); },
        [&] { return !read_text(status).empty(); }));
    EXPECT_EQ(read_text(status), "0\n");
    const std::string text = read_text(log);
    EXPECT_NE(text.find("question 1\nstep 3\nsplash shown\nstep 4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("game end"), std::string::npos) << text;
}

} // namespace
