#pragma once
// The resource kinds that tamberlo knows: for each load step the project folder of the kind and
// the three functions that move that kind between a project folder, the runner's global list
// and the game data. A kind joins by adding one line to the table in project_kinds.cpp.
//
//   read:  reads PROJECT/<folder>/ into the global list (a missing folder is an empty list);
//          false with "file: field: reason" in error.
//   write: writes the list framing and every record of the global list (the step's data from
//          its version word on).
//   dump:  writes the global list back as files under PROJECT/<folder>/.
#include "runner/loading/game_data.h"

#include <filesystem>
#include <string>
#include <vector>

class CStream;

struct RProjectKind {
    LoadStep step;
    const char* folder;
    bool (*read)(const std::filesystem::path& project, std::string& error);
    void (*write)(CStream& out);
    bool (*dump)(const std::filesystem::path& project, std::string& error);
};

// Every kind in load order.
const std::vector<RProjectKind>& project_kinds();
// The kind of a load step, or null when tamberlo has none for it.
const RProjectKind* project_kind(LoadStep step);

// Reads every kind's folder of the project into the global lists, in load order.
bool read_project_resources(const std::filesystem::path& project, std::string& error);
// Writes every kind's global list as project files.
bool dump_project_resources(const std::filesystem::path& project, std::string& error);
