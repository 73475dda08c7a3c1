#pragma once
// The state of the game that lives across rooms: every room as it runs, the persistent
// instances on their way to the next room, score, lives, health and the cursor.
#include "runner/resources/room.h"
#include "runner/script/instance.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A room as it runs: its own copy of the definition (settings, layers, views, tiles) and,
// while the room is not the current one, its kept instances.
struct RRoomState {
    CRoom room;
    std::vector<CInstance*> active, inactive; // owned; empty while the room is current
    ~RRoomState();
};

// Game state that lives across rooms. A game start (and a restart) sets every field back to
// its initial value through start_new_game(), so a field added here cannot be missed there.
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

    // Everything back to its initial value except health, which starts at 100 when the program
    // starts and keeps its value over restarts, and the name of a saved game being loaded.
    void start_new_game() {
        RGameState fresh;
        fresh.health = health;
        fresh.load_file = std::move(load_file);
        *this = std::move(fresh);
    }
};
