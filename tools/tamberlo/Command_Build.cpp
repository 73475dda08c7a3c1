#include "tools/tamberlo/Commands.h"

#include "tools/tamberlo/Game_Writer.h"
#include "tools/tamberlo/Project_Reader.h"

#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace {

int build_usage()
{
    std::fputs("usage: tamberlo build PROJECT_DIR -o GAME [--runner RUNNER_IMAGE]\n", stderr);
    return 2;
}

} // namespace

// tamberlo build PROJECT_DIR -o GAME [--runner PATH]: the runner image defaults to the one
// built beside tamberlo (stripped and checked to fit below the game data offset).
int command_build(CommandArgs args)
{
    std::string project_folder, output, runner_image = TAMBERLO_RUNNER_IMAGE;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if ((arg == "-o" || arg == "--runner") && i + 1 < args.size())
            (arg == "-o" ? output : runner_image) = args[++i];
        else if (!arg.starts_with("-") && project_folder.empty())
            project_folder = arg;
        else
            return build_usage();
    }
    if (project_folder.empty() || output.empty()) return build_usage();

    RGameProject project;
    std::string error;
    if (!read_project(project_folder, project, error) ||
        !write_game(runner_image, output, project, std::random_device{}(), error)) {
        std::fprintf(stderr, "tamberlo build: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
