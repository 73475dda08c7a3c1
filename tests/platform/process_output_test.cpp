// Running a program for its output (the desktop dialogs are run this way) and finding programs.
#include "runner/platform/process.h"

#include <gtest/gtest.h>

TEST(run_for_output, collects_standard_output_and_the_exit_status) {
    std::string output;
    // Arguments reach the program as they are: no shell splits or expands them.
    EXPECT_EQ(platform::run_for_output({"echo", "two words", "$HOME;*"}, &output), 0);
    EXPECT_EQ(output, "two words $HOME;*\n");
    EXPECT_EQ(platform::run_for_output({"sh", "-c", "printf x; exit 3"}, &output), 3);
    EXPECT_EQ(output, "x");
    EXPECT_EQ(platform::run_for_output({"no-such-program-for-this-test"}, &output), -1);
    EXPECT_EQ(platform::run_for_output({}, &output), -1);
}

TEST(program_on_path, finds_executables_in_the_folders_of_path_only) {
    EXPECT_TRUE(platform::program_on_path("sh"));
    EXPECT_FALSE(platform::program_on_path("no-such-program-for-this-test"));
    EXPECT_FALSE(platform::program_on_path("/bin/sh")); // a path is not a name on PATH
    EXPECT_FALSE(platform::program_on_path(""));
}
