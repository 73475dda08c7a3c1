// Tests that need a real X server. They run under xvfb-run (see tests/CMakeLists.txt) and skip
// otherwise.
#include "runner/platform/ui.h"
#include "runner/platform/window.h"
#include "tests/command_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace {

struct platform_x11 : ::testing::Test {
    void SetUp() override {
        // Opt-in as well: these tests open windows and press keys, which must not happen on
        // the desktop of whoever runs the suite. The xvfb-run entry of CTest opts in.
        const char* display = std::getenv("DISPLAY");
        const char* wanted = std::getenv("RUNNER_X11_TESTS");
        if (!display || !*display || !wanted || std::string(wanted) != "1")
            GTEST_SKIP() << "needs an X server: run under xvfb-run with RUNNER_X11_TESTS=1";
    }
    void TearDown() override { platform::set_ui(nullptr); }
};

// Presses `key` in the window titled `title` until that window has gone; gives up after about
// 20 seconds. A key sent before the box is ready, or a focus that never arrives without a window
// manager, is simply tried again, each try bounded.
// The window is found through xwininfo: this xdotool does not match UTF-8 window names.
std::future<void> press_in_window(const std::string& title, const std::string& key) {
    return std::async(std::launch::async, [title, key] {
        bool seen = false;
        for (int i = 0; i < 200; ++i) {
            std::string tree = output_of("xwininfo -root -tree");
            size_t at = tree.find("\"" + title + "\"");
            if (at == std::string::npos) {
                if (seen) return; // the box has closed
            } else {
                seen = true;
                // Each line reads: <indent> <window id> "<title>": ...
                size_t start = tree.find_first_not_of(' ', tree.rfind('\n', at) + 1);
                std::string id = tree.substr(start, tree.find(' ', start) - start);
                output_of("timeout 2 xdotool windowfocus --sync " + id + " key --clearmodifiers " +
                          key);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

} // namespace

TEST_F(platform_x11, GameWindowHasTheClassOutsideProgramsLookFor) {
    platform::WindowOptions options;
    options.caption = "class test";
    options.visible = true;
    std::string error;
    auto window = platform::Window::create(options, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_FALSE(window->headless());
    EXPECT_EQ(window->driver(), "x11");
    window->pump_events();

    std::string ids;
    for (int i = 0; i < 50 && ids.empty(); ++i) {
        window->pump_events();
        ids = output_of("xdotool search --class '^TRunnerForm$' 2>/dev/null");
    }
    ASSERT_FALSE(ids.empty());
    std::string id = ids.substr(0, ids.find('\n'));
    std::string wm_class = output_of("xprop -id " + id + " WM_CLASS");
    EXPECT_NE(wm_class.find("\"TRunnerForm\""), std::string::npos) << wm_class;
    EXPECT_NE(output_of("xprop -id " + id + " WM_NAME").find("class test"), std::string::npos);
}

TEST_F(platform_x11, DesktopBoxesAnswerWithTheirDefaultButton) {
    platform::set_ui(platform::make_desktop_ui("Message"));

    auto presser = press_in_window("Error Messages", "Return");
    EXPECT_EQ(platform::ui().error_form("Something failed.", false), platform::ErrorChoice::abort);
    presser.get();

    presser = press_in_window("Error Messages", "Escape");
    EXPECT_EQ(platform::ui().error_form("Something failed.", false), platform::ErrorChoice::abort);
    presser.get();

    presser = press_in_window("Message", "Return");
    platform::ui().message("Hello from the runner."); // returns only once the box is closed
    presser.get();
}
