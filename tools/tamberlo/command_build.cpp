#include "tools/tamberlo/commands.h"

#include "tools/tamberlo/game_writer.h"
#include "tools/tamberlo/project_kinds.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/project_reader.h"

#include "runner/builtins.h"
#include "runner/loading/whole_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace {

int build_usage() {
    std::fputs("usage: tamberlo build PROJECT_DIR -o GAME [--runner RUNNER_IMAGE] [--seed N]\n"
               "                      [--force]\n",
               stderr);
    return 2;
}

bool parse_seed(std::string_view text, uint32_t& seed) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    return ec == std::errc() && end == text.data() + text.size();
}

// True when `inner` is the folder itself or lies somewhere below it.
bool lies_inside(const std::filesystem::path& inner, const std::filesystem::path& folder) {
    std::error_code ec;
    const auto a = std::filesystem::weakly_canonical(inner, ec);
    const auto b = std::filesystem::weakly_canonical(folder, ec);
    auto [end_b, end_a] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end_b == b.end();
}

// The output must not cost the user a file: never one of the project's own files, and never
// an existing file that is not an earlier build unless they say so.
bool output_is_safe(const std::string& project_folder, const std::string& output, bool force,
                    std::string& error) {
    if (lies_inside(output, project_folder)) {
        error = "the output " + output + " lies inside the project folder " + project_folder +
                "; write the game elsewhere";
        return false;
    }
    if (is_folder(output)) {
        error = "the output " + output + " is a directory";
        return false;
    }
    std::error_code ec;
    if (!force && std::filesystem::exists(output, ec) && !is_game_file(output)) {
        error = "the output " + output + " exists and is not a game; give --force to replace it";
        return false;
    }
    return true;
}

} // namespace

// tamberlo build PROJECT_DIR -o GAME [--runner PATH] [--seed N]: the runner image defaults to
// the one built beside tamberlo (stripped and checked to fit below the game data offset). The
// seed picks the scrambling; the same project and seed give the same bytes.
int command_build(CommandArgs args) {
    std::string project_folder, output, runner_image = TAMBERLO_RUNNER_IMAGE;
    uint32_t seed = std::random_device{}();
    bool force = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if ((arg == "-o" || arg == "--runner") && i + 1 < args.size())
            (arg == "-o" ? output : runner_image) = args[++i];
        else if (arg == "--seed" && i + 1 < args.size()) {
            if (!parse_seed(args[++i], seed)) {
                std::fprintf(stderr,
                             "tamberlo build: --seed needs a whole number from 0 to "
                             "4294967295, not '%s'\n",
                             args[i]);
                return 2;
            }
        } else if (arg == "--force") {
            force = true;
        } else if (!arg.starts_with("-") && project_folder.empty())
            project_folder = arg;
        else
            return build_usage();
    }
    if (project_folder.empty() || output.empty()) return build_usage();
    std::string error;
    if (!is_folder(project_folder)) {
        std::fprintf(stderr, "tamberlo build: the project folder %s %s\n", project_folder.c_str(),
                     unreadable_reason(project_folder) == "does not exist" ? "does not exist"
                                                                           : "is not a folder");
        return 1;
    }
    if (!output_is_safe(project_folder, output, force, error)) {
        std::fprintf(stderr, "tamberlo build: %s\n", error.c_str());
        return 1;
    }

    // Actions name their functions and code names resources: the registry must be complete.
    register_builtins();
    RGameProject project;
    if (!read_checked_project(project_folder, project, error) ||
        !write_game(runner_image, output, project, seed, error)) {
        std::fprintf(stderr, "tamberlo build: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
