#pragma once
// Everything the resource folder changes while a game runs, in one struct: the nine resource
// lists, the room id counters and the running room, the included files, and the action lists
// that wait to be freed. reset() makes it as it was right after program start-up.
//
// Not here, because they are wiring set once at start-up and survive a reset: the hook the
// runtime installs for object changes (set_object_change_hook) and the load-step readers.
#include "runner/resources/background_list.h"
#include "runner/resources/extension_packages.h"
#include "runner/resources/font.h"
#include "runner/resources/included_files.h"
#include "runner/resources/object.h"
#include "runner/resources/path.h"
#include "runner/resources/room_list.h"
#include "runner/resources/script_resource.h"
#include "runner/resources/sound_resource.h"
#include "runner/resources/sprite_list.h"
#include "runner/resources/time_line.h"

#include <memory>
#include <vector>

struct ResourcesState {
    CResourceList<CSprite> sprites;
    CResourceList<CBackground> backgrounds;
    CResourceList<CSound> sounds;
    CResourceList<CPath> paths;
    CResourceList<CScript> scripts;
    CResourceList<CFont> fonts;
    CResourceList<CTimeLine> time_lines;
    CResourceList<CObject> objects;
    CResourceList<CRoom> rooms;

    // The last instance id and last tile id given out; the game data stores them after the
    // rooms.
    int32_t last_instance_id = kFirstInstanceId;
    int32_t last_tile_id = kFirstTileId;
    // The room whose tiles the tile_* functions change; null while no room runs.
    CRoom* current_room = nullptr;

    std::vector<CIncludedFile> included_files;
    std::vector<CExtensionPackage> extension_packages;
    bool included_files_secure_mode = false;

    // How many action lists run now, and what waits until none does (see RActionListRun).
    int running_action_lists = 0;
    std::vector<std::shared_ptr<void>> freed_when_no_actions_run;

    // Releases every resource (textures, samples) and empties every list.
    void reset();
};

// A plain global so that the hot paths (drawing, collisions) reach the lists without a guard.
// It is inline, not defined in resources_state.cpp, so that a program using only some lists
// does not link reset() and with it the release code of every kind.
inline constinit ResourcesState g_resources_state;
inline ResourcesState& resources_state() {
    return g_resources_state;
}
