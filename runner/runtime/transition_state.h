#pragma once
// The state of room transitions: the transition prepared at a room end and waiting for the
// new room's first frame, and the kinds the game defined with its own scripts.
#include <cstdint>
#include <string>
#include <vector>

// A kind defined by the game: the script drawn for each frame, and the name it was given by.
struct RDefinedTransition {
    int32_t script = -1; // -1: undefined
    std::string name;
};

struct RTransitionState {
    int32_t pending_kind = -1; // -1: no transition prepared
    int32_t old_picture = -1;  // surface with the last picture of the room left
    int32_t new_picture = -1;  // surface that receives the first picture of the new room
    std::vector<RDefinedTransition> defined; // by kind; grows in blocks of kDefinedBlock
};
