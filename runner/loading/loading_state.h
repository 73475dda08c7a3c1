#pragma once
// What loading a game leaves behind, in one record with one reset: the settings, what the
// header and resource data say about the game, and the room order. The step readers and the
// settings and progress handlers are wiring installed once by higher layers, and the command
// line's start-up record lasts the whole run: all stay outside it.
#include "runner/loading/game_data.h"
#include "runner/loading/settings.h"

#include <cstdint>
#include <vector>

struct LoadingState {
    RSettings settings;
    RGameInfo game_info;
    std::vector<int32_t> room_order;

    // Back to the values before a game is loaded.
    void reset();
};

LoadingState& loading_state();
