#include "runner/resources/Function_Resource.h"

// Each kind adds its header here.
#include "runner/resources/Background_Main.h"
#include "runner/resources/DataNew_Class.h"
#include "runner/resources/Event_Class.h"
#include "runner/resources/Font_Class.h"
#include "runner/resources/Object_Class.h"
#include "runner/resources/Path_Class.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Class.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Class.h"
#include "runner/script/Code_Constant.h"
#include "runner/script/Code_Error.h"

void register_resource_functions()
{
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

void install_resource_loaders()
{
    // One line per kind, in load order: install_<kind>_loader().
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
    set_resource_index_lookup(find_resource_index);
    set_error_names(RErrorNames{event_name, object_name, timeline_name});
}

bool find_resource_index(std::string_view name, int& index)
{
    // The lookups of the kinds, in the order in which names shadow each other.
    using Finder = int (*)(std::string_view);
    static const Finder finders[] = {
        find_object, find_sprite,   find_sound,  find_background, find_path,
        find_font,   find_timeline, find_script, find_room,
    };
    for (Finder find : finders) {
        index = find(name);
        if (index >= 0) return true;
    }
    return false;
}
