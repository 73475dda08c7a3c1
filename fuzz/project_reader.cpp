// Arbitrary bytes as a project folder for tamberlo's reader: the input is cut at NUL bytes into
// game.json, an object, a room and a script, written into a fresh folder and read as a build
// reads it. Every input ends in a project or an error message; never a crash.
#include "tools/tamberlo/project_reader.h"
#include "runner/builtins.h"
#include "runner/loading/whole_file.h"
#include "runner/resources/resource_kinds.h"
#include "runner/resources/resources_state.h"
#include "tools/tamberlo/game_writer.h"
#include "tools/tamberlo/project_kinds.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"game.json", "objects/obj_a.json", "rooms/rm_a.json",
                              "scripts/scr_a.tbs"};

bool setup() {
    register_builtins();
    install_resource_loaders();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setup();
    (void)ready;
    const fs::path folder =
        fs::temp_directory_path() / ("fuzz-project-" + std::to_string(getpid()));
    fs::remove_all(folder);
    for (const char* sub : {"objects", "rooms", "scripts"})
        fs::create_directories(folder / sub);
    size_t start = 0;
    for (const char* name : kFiles) {
        size_t end = start;
        while (end < size && data[end] != 0)
            ++end;
        if (start <= size)
            write_file((folder / name).string(), std::span(data + start, end - start));
        start = end + 1;
    }
    resources_state().reset();
    RGameProject project;
    std::string error;
    const bool ok =
        read_project(folder.string(), project, error) && read_project_resources(folder, error);
    if (!ok && error.empty()) std::abort(); // a refusal always says why
    fs::remove_all(folder);
    return 0;
}
