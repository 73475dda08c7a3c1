#include "tools/tamberlo/commands.h"

#include "tools/tamberlo/game_writer.h"
#include "tools/tamberlo/project_kinds.h"
#include "tools/tamberlo/project_reader.h"

#include "runner/builtins.h"

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace {

int build_usage() {
    std::fputs("usage: tamberlo build PROJECT_DIR -o GAME [--runner RUNNER_IMAGE] [--seed N]\n",
               stderr);
    return 2;
}

bool parse_seed(std::string_view text, uint32_t& seed) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

// tamberlo build PROJECT_DIR -o GAME [--runner PATH] [--seed N]: the runner image defaults to
// the one built beside tamberlo (stripped and checked to fit below the game data offset). The
// seed picks the scrambling; the same project and seed give the same bytes.
int command_build(CommandArgs args) {
    std::string project_folder, output, runner_image = TAMBERLO_RUNNER_IMAGE;
    uint32_t seed = std::random_device{}();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if ((arg == "-o" || arg == "--runner") && i + 1 < args.size())
            (arg == "-o" ? output : runner_image) = args[++i];
        else if (arg == "--seed" && i + 1 < args.size()) {
            if (!parse_seed(args[++i], seed)) return build_usage();
        } else if (!arg.starts_with("-") && project_folder.empty())
            project_folder = arg;
        else
            return build_usage();
    }
    if (project_folder.empty() || output.empty()) return build_usage();

    // Actions name their functions and code names resources: the registry must be complete.
    register_builtins();
    RGameProject project;
    std::string error;
    if (!read_project(project_folder, project, error) ||
        !read_project_resources(project_folder, error) ||
        !write_game(runner_image, output, project, seed, error)) {
        std::fprintf(stderr, "tamberlo build: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
