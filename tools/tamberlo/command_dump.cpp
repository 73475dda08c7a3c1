// tamberlo dump GAME DIR: reads a game with the runner's own loader (no window, no graphics
// device) and writes it back as a project folder that `tamberlo build` turns into the same
// game data.
#include "tools/tamberlo/commands.h"

#include "runner/builtins.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/loading/game_data.h"
#include "runner/loading/program.h"
#include "runner/loading/settings.h"
#include "runner/resources/resource_kinds.h"
#include "tools/tamberlo/project_kinds.h"
#include "tools/tamberlo/project_reader.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A project written over an older one would keep its stray files and no longer build the
// same game, so only an empty or new folder is written unless the user says otherwise.
bool folder_has_entries(const std::string& folder) {
    std::error_code ec;
    return std::filesystem::exists(folder, ec) &&
           std::filesystem::directory_iterator(folder, ec) != std::filesystem::directory_iterator();
}

} // namespace

int command_dump(CommandArgs args) {
    const bool force = !args.empty() && std::string_view(args[0]) == "--force";
    if (force) args = args.subspan(1);
    if (args.size() != 2) {
        std::fputs("usage: tamberlo dump [--force] GAME DIR\n", stderr);
        return 2;
    }
    if (!force && folder_has_entries(args[1])) {
        std::fprintf(stderr, "tamberlo dump: %s is not empty; give --force to write into it\n",
                     args[1]);
        return 1;
    }
    register_builtins();
    install_resource_loaders();
    if (!open_game_file(args[0])) return 1; // the loader has printed why

    RGameProject project;
    project.debug_mode = game_info().debug_mode;
    project.settings = settings();
    project.d3dx_name = game_info().d3dx_name;
    project.game_id = game_info().game_id;
    project.identifier = game_info().identifier;
    project.room_order = room_order();
    project.game_information = dialogs_state().game_information.text;

    const std::string folder = args[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string error;
    if (ec) error = folder + ": " + ec.message();
    if (ec || !write_project(folder, project, error) || !dump_project_resources(folder, error)) {
        std::fprintf(stderr, "tamberlo dump: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
