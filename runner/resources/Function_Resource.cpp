#include "runner/resources/Function_Resource.h"

#include "runner/script/Code_Constant.h"

// Each kind adds its header here.
#include "runner/resources/Font_Class.h"
#include "runner/resources/Path_Class.h"
#include "runner/resources/Script_Main.h"

void register_resource_functions()
{
    // One line per kind, in this order: sprites, backgrounds, paths, scripts, time lines,
    // fonts, objects, rooms.
    register_path_functions();
    register_script_functions();
    register_font_functions();
}

void install_resource_loaders()
{
    // One line per kind: install_<kind>_loader().
    install_path_loader();
    install_script_loader();
    install_font_loader();
    set_resource_index_lookup(find_resource_index);
}

bool find_resource_index(std::string_view name, int& index)
{
    // The lookups of the kinds, in the order in which names shadow each other.
    using Finder = int (*)(std::string_view);
    static const Finder finders[] = {
        nullptr, // objects, sprites, (sounds,) backgrounds, paths, fonts, time lines, scripts, rooms
        find_path,
        find_font,
        find_script,
    };
    for (Finder find : finders) {
        if (!find) continue;
        index = find(name);
        if (index >= 0) return true;
    }
    return false;
}
