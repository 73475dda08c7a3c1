/*
 * Tests the platform process service: split_command_line against Windows-runtime quoting rules,
 * run_program with and without waiting, shell_open for programs and documents, and set_priority.
 * The fixture gives each test a fresh temporary folder holding echo_args, a script that writes
 * each argument it gets on its own line of args.txt. It also installs a message pump that counts
 * its calls, so tests can check that waiting keeps messages flowing. TearDown removes the pump and
 * the folder.
 */
#include "runner/platform/process.h"
#include "runner/platform/window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A folder of its own per test with a program that writes each argument it receives on a line
// of "args.txt" in its working folder. The program is a script, but it is started directly with
// an argument vector: what the arguments contain never meets a shell's parser.
struct platform_process : ::testing::Test {
    fs::path dir;
    int pumped = 0;

    void SetUp() override {
        char pattern[] = "/tmp/platform_process_XXXXXX";
        // mkdtemp replaces the X's in the pattern in place, which is why the pattern is a writable
        // array.
        dir = mkdtemp(pattern);
        write_program("echo_args", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n");
        platform::set_message_pump([this] { ++pumped; });
    }
    void TearDown() override {
        platform::set_message_pump(nullptr);
        fs::remove_all(dir);
    }

    void write_program(const std::string& name, const std::string& body) {
        std::ofstream(dir / name) << "#!/bin/sh\n" << body;
        // The script must be executable because it is started directly, not through sh.
        chmod((dir / name).c_str(), 0755);
    }

    std::string read(const std::string& name) {
        std::stringstream text;
        text << std::ifstream(dir / name).rdbuf();
        return text.str();
    }

    // For programs nobody waits for: their output appears some time later.
    bool appears(const std::string& name) {
        // The test polls every 10 ms, for at most 500 polls (about 5 seconds). The extra 50 ms
        // wait lets the writer finish, because a shell redirect creates the file before it writes
        // to it.
        for (int i = 0; i < 500 && !fs::exists(dir / name); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return fs::exists(dir / name);
    }
};

} // namespace

TEST(platform_command_line, SplitsLikeTheWindowsRuntime) {
    using Args = std::vector<std::string>;
    struct Case {
        const char* line;
        Args args;
    };
    // Backslashes count only before a quote. 2n backslashes and a quote give n backslashes and
    // toggle quoting. 2n+1 give n backslashes and a literal quote. For example, a\\"b c" gives a\b
    // c.
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead  trail  ", {"lead", "trail"}},
        {"\"with space\" x", {"with space", "x"}},
        {"ab\"c d\"ef", {"abc def"}},
        {"\"\"", {""}},
        {"C:\\dir\\file.txt", {"C:\\dir\\file.txt"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"trailing\\", {"trailing\\"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"x;rm -rf $HOME `y` 'z'", {"x;rm", "-rf", "$HOME", "`y`", "'z'"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::split_command_line(c.line), c.args) << c.line;
}

TEST_F(platform_process, RunProgramPassesArgumentsIntactAndWaits) {
    std::string program = (dir / "echo_args").string();
    ASSERT_TRUE(platform::run_program(
        program, "\"two words\" a;touch${IFS}pwned \"q\\\"uote\" $(id)", dir.string(), true));
    EXPECT_EQ(read("args.txt"), "two words\na;touch${IFS}pwned\nq\"uote\n$(id)\n");
    // No pwned file shows that touch was never run.
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(platform_process, WaitingProcessesMessagesUntilTheProgramEnds) {
    write_program("slow", "sleep 0.3; echo done > done.txt\n");
    // The relative name ./slow is found through the working folder given to run_program.
    ASSERT_TRUE(platform::run_program("./slow", "", dir.string(), true));
    EXPECT_TRUE(fs::exists(dir / "done.txt"));
    // The wait lasts about 0.3 s, and the pump is called at least twice during it.
    EXPECT_GE(pumped, 2);
}

TEST_F(platform_process, RunWithoutWaitingReturnsAtOnce) {
    write_program("slow", "sleep 0.2; echo done > done.txt\n");
    ASSERT_TRUE(platform::run_program("./slow", "", dir.string(), false));
    // This check runs before the 0.2 s sleep ends, so done.txt does not exist yet.
    EXPECT_FALSE(fs::exists(dir / "done.txt"));
    EXPECT_TRUE(appears("done.txt"));
}

TEST_F(platform_process, MissingProgramOrFolderFails) {
    EXPECT_FALSE(platform::run_program((dir / "missing").string(), "x", "", true));
    EXPECT_FALSE(platform::run_program("", "", "", false));
    EXPECT_FALSE(
        platform::run_program((dir / "echo_args").string(), "", (dir / "nofolder").string(), true));
    // None of the failed calls started echo_args.
    EXPECT_FALSE(fs::exists(dir / "args.txt"));
}

TEST_F(platform_process, ShellOpenRunsProgramsWithTheirParameters) {
    // The parameters are split, so "two three" arrives as a single argument.
    ASSERT_TRUE(platform::shell_open("echo_args", "one \"two three\"", dir.string()));
    ASSERT_TRUE(appears("args.txt"));
    EXPECT_EQ(read("args.txt"), "one\ntwo three\n");
}

TEST_F(platform_process, ShellOpenHandsDocumentsToTheDesktopOpener) {
    // A stand-in for xdg-open, found first on PATH, records what it was asked to open.
    write_program("xdg-open", "printf '%s\\n' \"$@\" > opened.txt\n");
    std::string old_path = std::getenv("PATH");
    // The folder is put first on PATH, so the script named xdg-open is found before any other.
    setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
    std::ofstream(dir / "doc; rm x.txt") << "text";
    bool started = platform::shell_open("doc; rm x.txt", "ignored", dir.string());
    // PATH is restored before any assertion can end the test early.
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(started);
    ASSERT_TRUE(appears("opened.txt"));
    // The document name, with its semicolon, arrives as a single argument, and the parameters are
    // not passed to the opener.
    EXPECT_EQ(read("opened.txt"), "doc; rm x.txt\n");
    EXPECT_FALSE(platform::shell_open("", "", ""));
}

TEST(platform_priority, RefusalIsIgnored) {
    // Whether raising is allowed depends on the machine; neither outcome may fail or throw.
    for (int level : {0, 1, 2, -1, 7})
        platform::set_priority(level);
    // The priority ends back at level 0 so later tests do not run at a changed priority.
    platform::set_priority(0);
}
