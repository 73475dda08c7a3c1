/*
 * Puts the room slot list and the two id counters of resources_state behind plain functions. It
 * reads and writes them as one unit, with the counters stored after the rooms.
 */
#include "runner/resources/room_list.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/resources/resources_state.h"

namespace {

CResourceList<CRoom>& rooms() {
    return resources_state().rooms;
}

} // namespace

int room_count() {
    return rooms().count();
}
bool room_exists(int index) {
    return rooms().exists(index);
}
CRoom* room_get(int index) {
    return rooms().get(index);
}
std::string room_name(int index) {
    return rooms().name(index);
}
int find_room(std::string_view name) {
    return rooms().find(name);
}

void room_set(int index, std::unique_ptr<CRoom> room, std::string name) {
    rooms().set(index, std::move(room), std::move(name));
}

int room_add() {
    return rooms().append_new(std::make_unique<CRoom>());
}

int room_duplicate(int index) {
    const CRoom* source = room_get(index);
    // The copy keeps the source's instance and tile ids, so both rooms hold instances with the
    // same ids.
    return source ? rooms().append_new(std::make_unique<CRoom>(*source)) : -1;
}

bool room_assign(int target, int source) {
    const CRoom* from = room_get(source);
    if (!from || target < 0 || target >= room_count()) return false;
    // Only slots inside the list are filled, so assigning never grows it. An empty slot first gets
    // a default room under its generated new name.
    if (!room_exists(target)) room_set(target, std::make_unique<CRoom>(), rooms().new_name(target));
    room_get(target)->copy_from(*from);
    return true;
}

void room_list_clear() {
    rooms().clear();
    // Clearing the rooms also restarts the counters, so ids begin again as in a game without
    // rooms.
    last_instance_id() = kFirstInstanceId;
    last_tile_id() = kFirstTileId;
}

int32_t& last_instance_id() {
    return resources_state().last_instance_id;
}

int32_t& last_tile_id() {
    return resources_state().last_tile_id;
}

bool read_room_list(CStream& s) {
    // Clearing first means a failed list read returns with the counters already reset, before the
    // two ints after the list would be read.
    room_list_clear();
    if (!rooms().read(s)) return false;
    last_instance_id() = s.read_int();
    last_tile_id() = s.read_int();
    return true;
}

void write_room_list(CStream& s) {
    rooms().write(s);
    s.write_int(last_instance_id());
    s.write_int(last_tile_id());
}

void install_room_loader() {
    set_step_reader(LoadStep::rooms, read_room_list);
}

void set_current_room(CRoom* room) {
    resources_state().current_room = room;
}
CRoom* current_room() {
    return resources_state().current_room;
}
