/*
 * Tests the UI backend that can be swapped out. ui() works with no set-up and writes to standard
 * error; set_ui installs another backend, and set_ui(nullptr) brings back the default. The
 * headless backend returns its configured answer for non-fatal errors but abort for fatal ones.
 */
#include "runner/platform/ui.h"

#include <gtest/gtest.h>

using platform::ErrorChoice;

namespace {

// Restores the default backend so tests do not leak their choice into each other.
struct platform_ui : ::testing::Test {
    void TearDown() override { platform::set_ui(nullptr); }
};

} // namespace

TEST_F(platform_ui, DefaultBackendWorksWithoutSetUpAndWritesToStandardError) {
    testing::internal::CaptureStderr();
    platform::ui().message("hello\nworld");
    // With no one to ask, the default backend answers abort to a non-fatal error.
    EXPECT_EQ(platform::ui().error_form("bad thing", false), ErrorChoice::abort);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("hello\nworld"), std::string::npos);
    EXPECT_NE(err.find("bad thing"), std::string::npos);
}

TEST_F(platform_ui, HeadlessErrorAnswerIsConfigurableButFatalAlwaysAborts) {
    struct Case {
        ErrorChoice answer;
        bool fatal;
        ErrorChoice expected;
    };
    const Case cases[] = {
        {ErrorChoice::abort, false, ErrorChoice::abort},
        {ErrorChoice::ignore, false, ErrorChoice::ignore},
        {ErrorChoice::ignore, true, ErrorChoice::abort},
    };
    for (const Case& c : cases) {
        platform::set_ui(platform::make_headless_ui(c.answer));
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::ui().error_form("x", c.fatal), c.expected);
        // The captured text is thrown away; capturing only keeps the output quiet and must end
        // before the next round begins capturing.
        testing::internal::GetCapturedStderr();
    }
}
