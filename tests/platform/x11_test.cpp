// Tests that need a real X server. They run under xvfb-run (see tests/CMakeLists.txt) and skip
// otherwise.
#include "runner/platform/ui.h"
#include "runner/platform/window.h"
#include "tests/command_output.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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

// How long a desktop box may wait for its key before the test gives up on it.
constexpr auto kBoxTimeLimit = std::chrono::seconds(20);

// The copies of this program that SDL forked to show a box: children running the same file.
std::vector<pid_t> forked_copies() {
    namespace fs = std::filesystem;
    std::vector<pid_t> copies;
    std::error_code ignored;
    const fs::path self = fs::read_symlink("/proc/self/exe", ignored);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ignored)) {
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
        std::string line;
        std::getline(std::ifstream(entry.path() / "stat"), line);
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && fs::read_symlink(entry.path() / "exe", ignored) == self)
            copies.push_back(pid);
    }
    return copies;
}

// One try at pressing `key` in the window titled `title`, bounded: a key sent before the box
// is ready, or a focus that never arrives without a window manager, is tried again later.
// The window is found through xwininfo: this xdotool does not match UTF-8 window names.
void press_in_window(const std::string& title, const std::string& key) {
    const std::string tree = output_of("timeout 5 xwininfo -root -tree");
    const size_t at = tree.find("\"" + title + "\"");
    if (at == std::string::npos) return;
    // Each line reads: <indent> <window id> "<title>": ...
    const size_t start = tree.find_first_not_of(' ', tree.rfind('\n', at) + 1);
    const std::string id = tree.substr(start, tree.find(' ', start) - start);
    output_of("timeout 2 xdotool windowfocus --sync " + id + " key --clearmodifiers " + key);
}

// Runs `show`, which opens a box and returns once it is closed, while another thread presses
// `key` in the box's window until it is. A box still open after `limit` fails the test and is
// closed by ending the copy of the program that shows it; should even that not end it, the
// test program ends: the test never hangs.
template <class Show>
void answer_box(const std::string& title, const std::string& key, Show show,
                std::chrono::seconds limit = kBoxTimeLimit) {
    std::atomic<bool> answered{false};
    std::thread presser([&] {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            press_in_window(title, key);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (answered) return;
        ADD_FAILURE() << "the box \"" << title << "\" was not answered with " << key << " within "
                      << limit.count() << " s";
        for (pid_t pid : forked_copies())
            kill(pid, SIGKILL);
        for (int i = 0; i < 50 && !answered; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (answered) return;
        std::fprintf(stderr, "the box \"%s\" could not be closed: the tests end\n", title.c_str());
        std::_Exit(1);
    });
    show();
    answered = true;
    presser.join();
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
    const auto error_box = [] {
        EXPECT_EQ(platform::ui().error_form("Something failed.", false),
                  platform::ErrorChoice::abort);
    };
    answer_box("Error Messages", "Return", error_box);
    answer_box("Error Messages", "Escape", error_box);
    // message() returns only once the box is closed.
    answer_box("Message", "Return", [] { platform::ui().message("Hello from the runner."); });
}

TEST_F(platform_x11, ABoxThatIsNeverAnsweredFailsTheTestInsteadOfHangingIt) {
    platform::set_ui(platform::make_desktop_ui("Message"));
    // A key the box does not answer to.
    const auto unanswered = [] {
        answer_box(
            "Message", "a", [] { platform::ui().message("Nobody answers this."); },
            std::chrono::seconds(2));
    };
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(unanswered(), "was not answered with a within 2 s");
}
