#pragma once
// Starting and ending the game, entering and leaving rooms (with creation code, persistent
// instances and persistent rooms), the room-change requests of scripts, and saved games.
#include "runner/resources/room.h"
#include "runner/runtime/instance_lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kSaveVersion = 540;

// A room as it runs: its own copy of the definition (settings, layers, views, tiles) and,
// while the room is not the current one, its kept instances.
struct RRoomState {
    CRoom room;
    std::vector<CInstance*> active, inactive; // owned; empty while the room is current
    ~RRoomState();
};

// Game state that lives across rooms.
struct RGameState {
    std::vector<std::unique_ptr<RRoomState>> rooms; // by room index; null: not entered or discarded
    int32_t room_index = -1;
    std::vector<std::unique_ptr<CInstance>> carried; // persistent instances on their way
    std::string load_file;
    int32_t transition_kind = 0;
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100;
    int32_t cursor_sprite = -1;
};
RGameState& game_state();

// The room being played; null before the game starts.
CRoom* running_room();

void game_start();
void game_end();
void game_restart();
void room_start(int index, bool game_starting);
void room_end(bool game_ending);
void room_goto(int index);

// The requests of scripts: set the pending command (room_goto reports a room that does not
// exist as a fatal error).
void request_room(int index);
void request_room_next();
void request_room_previous();

// Writes the saved game to a new file beside the target and renames it over the target once
// complete; false (after a non-fatal report) when that fails.
bool save_game(const std::string& file);
// Reads a saved game. The file is decoded completely before anything of the running game
// changes; a damaged file is reported and changes nothing. False when nothing was loaded.
bool load_game(const std::string& file);
// The F5/F6 file: "_save" + game id + ".sav".
std::string quick_save_name();

// Sizes the region for the current room (the room or its visible views, cut to the screen).
void size_region_for_room();

// room_goto*, room_restart, room_next/previous, game_end/restart/save/load, and the room,
// score, lives and health variables.
void register_room_change_functions();
