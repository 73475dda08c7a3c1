#pragma once
// Runs a game project headless through `tamberlo run` in a temporary folder and collects its
// exit status, its log (`show_debug_message` lines) and what it printed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace game_run {

namespace fs = std::filesystem;

inline const std::string kTamberlo = TEST_BINARY_DIR "/tools/tamberlo/tamberlo";

struct TempDir {
    fs::path path;
    TempDir() {
        std::string name = (fs::temp_directory_path() / "games-test-XXXXXX").string();
        if (mkdtemp(name.data())) path = name;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

inline std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

struct GameRun {
    int status = -1;
    std::string log, output;
};

// Runs the project folder with these runner options, the game's working folder being `dir`.
inline GameRun run_project(const TempDir& dir, const std::string& project,
                           const std::string& options) {
    const std::string log = (dir.path / "game.log").string();
    const std::string out = (dir.path / "output.txt").string();
    const std::string command = "cd " + quoted(dir.path.string()) + " && timeout 120 " +
                                quoted(kTamberlo) + " run " + quoted(project) +
                                " --headless --log " + quoted(log) + " " + options + " > " +
                                quoted(out) + " 2>&1";
    GameRun r;
    const int status = std::system(command.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.log = read_text(log);
    r.output = read_text(out);
    return r;
}

} // namespace game_run
