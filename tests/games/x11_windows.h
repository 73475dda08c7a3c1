#pragma once
// Helpers of the tests that run games under an X server (scripts/test-x11): their fixture, the
// output of a command, and the windows xwininfo sees with their sizes and places.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace x11_windows {

// Skips the test unless it runs under xvfb-run with RUNNER_X11_TESTS=1.
class X11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        const char* wanted = std::getenv("RUNNER_X11_TESTS");
        if (!display || !*display || !wanted || std::string(wanted) != "1")
            GTEST_SKIP() << "needs an X server: run under xvfb-run with RUNNER_X11_TESTS=1";
    }
};

// What the command printed on standard output.
inline std::string output_of(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            text.append(buf, n);
        pclose(pipe);
    }
    return text;
}

// The id of the window with exactly this title now; "" when there is none.
inline std::string window_titled(const std::string& title) {
    const std::string tree = output_of("xwininfo -root -tree");
    const size_t at = tree.find("\"" + title + "\"");
    if (at == std::string::npos) return "";
    const size_t start = tree.find_first_not_of(' ', tree.rfind('\n', at) + 1);
    return tree.substr(start, tree.find(' ', start) - start);
}

// The id of the window with exactly this title, waiting up to about 20 seconds; "" when none.
inline std::string find_window(const std::string& title) {
    for (int i = 0; i < 200; ++i) {
        const std::string id = window_titled(title);
        if (!id.empty()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

// A number xwininfo reports for the window ("Width", "Absolute upper-left X", ...).
inline int window_value(const std::string& id, const std::string& what) {
    const std::string info = output_of("xwininfo -id " + id);
    const size_t at = info.find(what + ":");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + what.size() + 1);
}

} // namespace x11_windows
