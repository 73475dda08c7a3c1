// The debugger window as a real window beside the game's on an X server: its caption, size and
// place, and its short cuts pausing and stopping the game. Run by scripts/test-x11 under
// xvfb-run; skipped elsewhere.
#include <gtest/gtest.h>

#include "tests/games/game_run.h"
#include "tests/games/x11_windows.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

using namespace game_run;
using namespace x11_windows;

namespace {

void press(const std::string& id, const std::string& key) {
    output_of("timeout 2 xdotool windowfocus --sync " + id + " key --clearmodifiers " + key);
}

class debugger_x11 : public X11Test {};

} // namespace

TEST_F(debugger_x11, TheDebuggerWindowStandsBesideTheGameAndDrivesIt) {
    TempDir dir;
    const std::string input = (dir.path / "input.txt").string();
    // The last line can only come while the game is paused (it is far beyond the steps run).
    std::ofstream(input) << "1 debug watch_add global.total\n"
                            "800 debug log watches\n";
    const std::string status = (dir.path / "status").string();
    const std::string log = (dir.path / "game.log").string();
    const std::string command = "cd " + quoted(dir.path.string()) +
                                " && (SDL_VIDEODRIVER=x11 timeout 60 " + quoted(kTamberlo) +
                                " run " + quoted(TEST_SOURCE_DIR "/tests/debugger/watched") +
                                " --frames 900 --input " + quoted(input) + " --log " + quoted(log) +
                                " > /dev/null 2>&1; echo $? > " + quoted(status) + ") &";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const std::string debugger = find_window("Debug Information");
    ASSERT_FALSE(debugger.empty());
    EXPECT_FALSE(output_of("xdotool search --class '^TRunnerForm$' 2>/dev/null").empty());
    EXPECT_EQ(window_value(debugger, "Width"), 260);
    EXPECT_EQ(window_value(debugger, "Height"), 400);
    EXPECT_EQ(window_value(debugger, "Absolute upper-left X"), 10);
    EXPECT_EQ(window_value(debugger, "Absolute upper-left Y"), 10);

    // Ctrl+Alt+P pauses; Alt+F4 in the debugger window stops the game.
    press(debugger, "ctrl+alt+p");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    press(debugger, "alt+F4");
    for (int i = 0; i < 300 && read_text(status).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(read_text(status), "0\n");

    // Paused, the late script line came at once; stopped while paused, no step ran after it.
    const std::string text = read_text(log);
    const size_t at = text.find("global.total = ");
    ASSERT_NE(at, std::string::npos) << text;
    const int total = std::atoi(text.c_str() + at + 15);
    EXPECT_GT(total, 0);
    EXPECT_LT(total, 800);
    EXPECT_NE(text.find("game end count=" + std::to_string(total) + " "), std::string::npos)
        << text;
}
