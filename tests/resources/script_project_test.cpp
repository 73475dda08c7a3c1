// Projects seen from code: tamberlo exec --project compiles the project's scripts and lets
// code call them and name its paths and fonts; broken project files are reported by file and
// field.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// TEST_BINARY_DIR comes from the build; the tests run the built tamberlo tool as a separate
// process.
const std::string kTamberlo = TEST_BINARY_DIR "/tools/tamberlo/tamberlo";

class resources_script_project : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kTamberlo)) << "build the tamberlo target first";
        // The process id in the folder name keeps parallel test processes apart, and remove_all
        // clears anything left by an earlier run.
        m_dir = fs::temp_directory_path() / ("paths_project_" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        // Every project starts with an empty game.json before the test adds its own files.
        write("game.json", "{}");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void write(const std::string& file, const std::string& text) {
        // Parent folders are created first, so a path such as "scripts/x.tbs" can be written in
        // one call.
        fs::create_directories((m_dir / file).parent_path());
        std::ofstream(m_dir / file, std::ios::binary) << text;
    }
    // Runs the code with the project; the exit status and everything printed.
    int exec(const std::string& code, std::string& output) {
        // The main program is rewritten into the project folder on each call, replacing the
        // previous one.
        write("main.tbs", code);
        // Each path is put in single quotes for the shell, and 2>&1 joins error output to the
        // captured text, so failures show up in output.
        const std::string command = "'" + kTamberlo + "' exec --project '" + m_dir.string() +
                                    "' '" + (m_dir / "main.tbs").string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        output.clear();
        char buffer[4096];
        // Reads until fread returns 0, which collects everything the tool printed.
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        const int status = pclose(pipe);
        // A tool killed by a signal gives -1 rather than an exit status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
};

TEST_F(resources_script_project, CodeCallsTheProjectsScripts) {
    write("scripts/scr_double.tbs", "return argument0 * 2");
    write("scripts/scr_greet.tbs", "return \"got \" + string(scr_double(argument0) + argument1)");
    write("paths/pth_line.json", R"({"closed": false, "points": [[0, 0], [30, 40]]})");
    write("fonts/fnt_main.json", R"({"font": "Liberation Sans", "size": 16})");
    write("time_lines/tl_main.json",
          R"({"moments": [{"step": 4, "actions": [{"code": "x = 1"}]}]})");
    std::string output;
    EXPECT_EQ(exec("show_debug_message(scr_greet(20, 2));"
                   "show_debug_message(script_execute(scr_double, 5));"
                   "show_debug_message(path_get_length(pth_line));"
                   "show_debug_message(font_get_size(fnt_main));"
                   "show_debug_message(timeline_get_name(tl_main));",
                   output),
              0)
        << output;
    // scr_double(20) is 40 and 40 + 2 is 42; the path from (0, 0) to (30, 40) is 50 long.
    EXPECT_EQ(output, "got 42\n10\n50\n16\ntl_main\n");
}

TEST_F(resources_script_project, ScriptThatDoesNotCompileStops) {
    write("scripts/scr_ok.tbs", "return 1");
    write("scripts/scr_bad.tbs", "x = = 1");
    std::string output;
    // One script that does not compile makes the whole run fail, even though the main code never
    // calls it.
    EXPECT_NE(exec("show_debug_message(1)", output), 0);
    EXPECT_NE(output.find("COMPILATION ERROR in Script: scr_bad"), std::string::npos) << output;
}

TEST_F(resources_script_project, BrokenFilesNameFileAndField) {
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"paths/p.json", R"({"precision": 9})", "p.json: precision: must be from 0 to 8"},
        {"paths/p.json", R"({"points": [[1]]})",
         "p.json: points: must be an array of [x, y] or [x, y, speed]"},
        {"paths/p.json", R"({"speed": 3})", "p.json: speed: is not a field"},
        {"fonts/f.json", R"({"last": 256})", "f.json: last: must be from 0 to 255"},
        {"fonts/f.json", R"({"glyphs": [[1, 2]]})", "f.json: glyphs: must be 256 arrays"},
        {"scripts/s.json", R"({"index": "one"})", "s.json: index: must be an integer"},
        {"time_lines/t.json", R"({"moments": [{"step": 1}, {"step": 1}]})",
         "t.json: moments[1].step: the moment is given twice"},
    };
    // Each case starts from empty resource folders, so only the one broken file can cause the
    // failure.
    for (const Case& c : cases) {
        fs::remove_all(m_dir / "paths");
        fs::remove_all(m_dir / "fonts");
        fs::remove_all(m_dir / "scripts");
        fs::remove_all(m_dir / "time_lines");
        // A valid script is written in every round beside the broken file.
        write("scripts/s.tbs", "return 0");
        write(c.file, c.text);
        std::string output;
        EXPECT_NE(exec("x = 1", output), 0) << c.file;
        // The message names the file without its folder, then the field, so moments[1].step points
        // at the second moment.
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

} // namespace
