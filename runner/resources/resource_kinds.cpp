/*
 * Ties the resource kinds together: it registers each kind's built-in functions, installs each
 * kind's load-step reader, and gives the compiler one name lookup across every kind plus a count
 * that grows when those names change. The order of each list matters. Registration order fixes
 * function indexes, and lookup order decides which kind wins when two kinds share a name.
 */
#include "runner/resources/resource_kinds.h"

// Each kind adds its header here.
#include "runner/resources/background_list.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/extension_packages.h"
#include "runner/resources/font.h"
#include "runner/resources/included_files.h"
#include "runner/resources/object.h"
#include "runner/resources/path.h"
#include "runner/resources/resources_state.h"
#include "runner/resources/room_list.h"
#include "runner/resources/script_resource.h"
#include "runner/resources/sound_resource.h"
#include "runner/resources/sprite_list.h"
#include "runner/resources/time_line.h"
#include "runner/script/constants.h"
#include "runner/script/error_reporting.h"

// Function indexes follow the call order, so moving a line renumbers the functions of every later
// kind.
void register_resource_functions() {
    // One line per kind, in this order: sprites, backgrounds, paths, scripts, time lines,
    // fonts, objects, rooms.
    register_sprite_functions();
    register_background_functions();
    register_path_functions();
    register_script_functions();
    register_timeline_functions();
    register_font_functions();
    register_object_functions();
    register_room_functions();
}

void install_resource_loaders() {
    // One line per kind, in load order: install_<kind>_loader().
    install_extension_package_loader();
    install_sound_loader();
    install_sprite_loader();
    install_background_loader();
    install_path_loader();
    install_script_loader();
    install_font_loader();
    install_timeline_loader();
    install_object_loader();
    install_room_loader();
    install_included_file_loader();
    // The compiler resolves bare resource names through find_resource_index. Error reports name
    // objects, events and time lines through these three functions.
    set_resource_index_lookup(find_resource_index);
    set_error_names(RErrorNames{event_name, object_name, timeline_name});
}

bool find_resource_index(std::string_view name, int& index) {
    // The lookups of the kinds, in the order in which names shadow each other.
    using Finder = int (*)(std::string_view);
    static const Finder finders[] = {
        find_object, find_sprite,   find_sound,  find_background, find_path,
        find_font,   find_timeline, find_script, find_room,
    };
    // The first hit wins, so a name held by both an object and a sprite gives the object's index.
    // When no kind has the name, index keeps the -1 of the last finder.
    for (Finder find : finders) {
        index = find(name);
        if (index >= 0) return true;
    }
    return false;
}

uint64_t resource_name_changes() {
    const ResourcesState& s = resources_state();
    // The first term is widened so that the nine counts add up in 64 bits. Scripts count too,
    // because the script lookup also answers by name.
    return uint64_t(s.objects.name_changes()) + s.sprites.name_changes() + s.sounds.name_changes() +
           s.backgrounds.name_changes() + s.paths.name_changes() + s.fonts.name_changes() +
           s.time_lines.name_changes() + s.scripts.name_changes() + s.rooms.name_changes();
}
