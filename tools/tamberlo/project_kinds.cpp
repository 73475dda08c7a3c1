/*
 * Holds the table of resource kinds in load order, and the loops that read or dump every kind
 * through it. Each row pairs a load step and a folder with that kind's read, write and dump
 * functions. The order of the rows is the order every loop follows.
 */
#include "tools/tamberlo/project_kinds.h"

// Each kind adds its header here.
#include "tools/tamberlo/project_background.h"
#include "tools/tamberlo/project_font.h"
#include "tools/tamberlo/project_included.h"
#include "tools/tamberlo/project_object.h"
#include "tools/tamberlo/project_package.h"
#include "tools/tamberlo/project_path.h"
#include "tools/tamberlo/project_room.h"
#include "tools/tamberlo/project_script.h"
#include "tools/tamberlo/project_sound.h"
#include "tools/tamberlo/project_sprite.h"
#include "tools/tamberlo/project_time_line.h"

// The table is built once, on the first call, and the returned reference stays valid for the rest
// of the run.
const std::vector<RProjectKind>& project_kinds() {
    // One line per kind, in load order:
    //   {LoadStep::<kind>s, "<kind>s", read_<kind>s, write_<kind>s, dump_<kind>s},
    static const std::vector<RProjectKind> kinds = {
        {LoadStep::extensions, "packages", read_packages, write_packages_step, dump_packages},
        {LoadStep::sounds, "sounds", read_sounds, write_sounds, dump_sounds},
        {LoadStep::sprites, "sprites", read_sprites, write_sprites, dump_sprites},
        {LoadStep::backgrounds, "backgrounds", read_backgrounds, write_backgrounds,
         dump_backgrounds},
        {LoadStep::paths, "paths", read_paths, write_paths, dump_paths},
        {LoadStep::scripts, "scripts", read_scripts, write_scripts, dump_scripts},
        {LoadStep::fonts, "fonts", read_fonts, write_fonts, dump_fonts},
        {LoadStep::time_lines, "time_lines", read_timelines, write_timelines, dump_timelines},
        {LoadStep::objects, "objects", read_objects, write_objects, dump_objects},
        {LoadStep::rooms, "rooms", read_rooms, write_rooms, dump_rooms},
        {LoadStep::included_files, "included", read_included_files, write_included_files_step,
         dump_included_files},
    };
    return kinds;
}

// A linear search of the table, so a step with no row gives null.
const RProjectKind* project_kind(LoadStep step) {
    for (const RProjectKind& kind : project_kinds())
        if (kind.step == step) return &kind;
    return nullptr;
}

// Stops at the first kind that fails, leaving its message in error and the later kinds unread.
// Kinds read earlier are already in their global lists, so sprites, for example, are there when
// objects look up sprite names.
bool read_project_resources(const std::filesystem::path& project, std::string& error) {
    for (const RProjectKind& kind : project_kinds())
        if (!kind.read(project, error)) return false;
    return true;
}

// Dumping also stops at the first failure, and the files already written for earlier kinds stay on
// disk.
bool dump_project_resources(const std::filesystem::path& project, std::string& error) {
    for (const RProjectKind& kind : project_kinds())
        if (!kind.dump(project, error)) return false;
    return true;
}
