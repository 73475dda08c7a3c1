#include "tools/tamberlo/commands.h"

#include "tools/tamberlo/game_writer.h"
#include "tools/tamberlo/project_kinds.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/project_reader.h"

#include "runner/builtins.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int run_usage() {
    std::fputs(
        "usage: tamberlo run [--debug] PROJECT_DIR [--headless] [--frames N] [--input FILE]\n"
        "                    [--screenshot FILE] [--log FILE] [GAME PARAMETER...]\n"
        "  --debug  build the game in debug mode: the debugger window runs beside it\n",
        stderr);
    return 2;
}

// Runs the program with these arguments (no shell in between) and gives its exit status.
int run_program(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace

// tamberlo run [--debug] PROJECT_DIR [runner options and game parameters]: builds the project
// into a private temporary folder (in debug mode with --debug, whatever the project says), runs
// the game there with the remaining arguments (in the current folder, where the game's own files
// go), removes the build and exits with the game's status. --debug comes before the project
// folder: every word after it belongs to the runner or the game.
int command_run(CommandArgs args) {
    const bool debug = !args.empty() && std::string_view(args[0]) == "--debug";
    if (debug) args = args.subspan(1);
    if (args.empty() || std::string_view(args[0]).starts_with("-")) return run_usage();
    const std::string project_folder = args[0];
    const std::vector<std::string> arguments(args.begin() + 1, args.end());

    register_builtins();
    RGameProject project;
    std::string error;
    if (!read_checked_project(project_folder, project, error)) {
        std::fprintf(stderr, "tamberlo run: %s\n", error.c_str());
        return 1;
    }
    if (debug) project.debug_mode = true;
    std::string folder = (std::filesystem::temp_directory_path() / "tamberlo-run-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("tamberlo run: temporary folder");
        return 1;
    }
    const std::string game = folder + "/game";
    int status = 1;
    if (!write_game(TAMBERLO_RUNNER_IMAGE, game, project, std::random_device{}(), error))
        std::fprintf(stderr, "tamberlo run: %s\n", error.c_str());
    else if ((status = run_program(game, arguments)) < 0)
        std::perror("tamberlo run: cannot start the game");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status < 0 ? 1 : status;
}
