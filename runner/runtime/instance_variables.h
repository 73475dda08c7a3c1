#pragma once
// The built-in variables backed by the runtime: every instance variable (position, motion,
// alarms, sprite and image, bounding box, path and time line) and the game variables of the
// running game (the event context, the instance list, date and time, error state). They are
// registered with the language's built-in variable registry.
#include "runner/script/value.h"

#include <cstdint>

// A boolean variable is true when the written value rounds to 1 or more: 0.5 is false, 0.6
// true (function arguments take 0.5 as true).
inline bool variable_bool(double v) {
    return round_to_int(v) >= 1;
}

// Sets lives or health; going from above 0 to 0 or below performs the no-more-lives or
// no-more-health event for every instance.
void set_lives(int32_t lives);
void set_health(double health);

// Registers the instance variables, in their fixed order.
void register_instance_variables();
// Registers the game variables; after the language's own (argument_relative, argument...).
void register_game_variables();
// The variables of the running room, its background layers and views (part of the above).
void register_room_variables();
