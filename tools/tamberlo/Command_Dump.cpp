// tamberlo dump GAME DIR: reads a game with the runner's own loader (no window, no graphics
// device) and writes it back as a project folder that `tamberlo build` turns into the same
// game data.
#include "tools/tamberlo/Commands.h"

#include "runner/Builtins.h"
#include "runner/loading/Option_Main.h"
#include "runner/loading/Runner.h"
#include "runner/loading/Runner_Load.h"
#include "runner/resources/Function_Resource.h"
#include "tools/tamberlo/Project_Kinds.h"
#include "tools/tamberlo/Project_Reader.h"

#include <cstdio>
#include <filesystem>
#include <string>

int command_dump(CommandArgs args)
{
    if (args.size() != 2) {
        std::fputs("usage: tamberlo dump GAME DIR\n", stderr);
        return 2;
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
