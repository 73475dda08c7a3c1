#pragma once
// Starting and ending the game, entering and leaving rooms (with creation code, persistent
// instances and persistent rooms) and the room-change requests of scripts.
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/runtime_state.h"

#include <string>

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

// Takes the kept lists of a room state back as the room's lists (a room entered again, a
// loaded game).
void restore_room_lists(RRoomState& state);

// Sizes the region for the current room (the room or its visible views, cut to the screen).
void size_region_for_room();

// room_goto*, room_restart, room_next/previous and game_end/restart/save/load of the
// language, and the end of the game on a fatal error (builtins_game_control.cpp).
void register_room_change_functions();
