#pragma once
// The room list with its two id counters and the running room. The room_* functions that
// change stored rooms and the tile_* functions are in builtins_rooms.cpp.
#include "runner/resources/room.h"
#include "runner/resources/slot_list.h"

#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kRoomListVersion = 420;
// The counters of a game without rooms.
constexpr int32_t kFirstTileId = 10000000;

// The room list's part of the slot list (see slot_list.h).
template <> struct ResourceKind<CRoom> {
    static constexpr int32_t kListVersion = kRoomListVersion;
    static constexpr const char* kNewName = "__newroom";
    static constexpr bool kKeepsTrailingSlots = true;
};

int room_count();
bool room_exists(int index);
CRoom* room_get(int index);       // null for an empty or missing slot
std::string room_name(int index); // "<undefined>" when absent
// The first slot holding a room with exactly this name, or -1.
int find_room(std::string_view name);
void room_set(int index, std::unique_ptr<CRoom> room, std::string name);
// Appends a default room named "__newroom" + its index; returns the index.
int room_add();
// Appends a copy of the room; -1 when the slot is empty or out of range.
int room_duplicate(int index);
// Makes target a copy of source; false when source does not exist or target lies outside the
// list. An empty target slot gets a default room first.
bool room_assign(int target, int source);
void room_list_clear();

// The last instance id and last tile id given out; new ones are one more. The instance
// counter is shared with instances made at run time.
int32_t& last_instance_id();
int32_t& last_tile_id();

bool read_room_list(CStream& stream);
void write_room_list(CStream& stream);
// Installs read_room_list as the reader of the rooms load step.
void install_room_loader();

// The room whose tiles the tile_* functions change; null while no room runs. The runtime sets
// it when a room starts.
void set_current_room(CRoom* room);
CRoom* current_room();

// room_* and tile_* functions of the scripting language (builtins_rooms.cpp).
void register_room_functions();
