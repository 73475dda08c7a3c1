#pragma once
// Everything multiplayer changes while a game runs: this copy's connection, session, players,
// message queue and shared data, all held by one Multiplayer.
#include "runner/multiplayer/multiplayer.h"

struct MultiplayerState {
    Multiplayer own;
    // The copy the mplay_* functions act on: the own one, except where a test or benchmark runs
    // two copies of a game in one process and points the functions at each in turn.
    Multiplayer* active = &own;

    // Leaves any session, closes the connection and forgets every message and shared value.
    void reset() {
        own.reset();
        active = &own;
    }
};

inline MultiplayerState& multiplayer_state() {
    static MultiplayerState state;
    return state;
}
