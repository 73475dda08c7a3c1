#pragma once
// The built-in variables backed by the runtime: every instance variable (position, motion,
// alarms, sprite and image, bounding box, path and time line) and the game variables of the
// running game (the event context, the instance list, date and time, error state). They are
// registered with the language's built-in variable registry.
#include <cstdint>

// Registers the instance variables, in their fixed order.
void register_instance_variables();
// Registers the game variables; after the language's own (argument_relative, argument...).
void register_game_variables();
// The variables of the running room, its background layers and views (part of the above).
void register_room_variables();
// Steps of a room transition (transition_steps, at least 1).
int32_t& transition_steps();
