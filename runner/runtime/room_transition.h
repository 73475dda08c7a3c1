#pragma once
// Room transitions at a room change: the old room's last picture is kept in one surface when
// the room ends, the new room's first frame is drawn into another, and then every frame of the
// transition is shown at once, without game steps, before both surfaces are freed. Kinds 1 to
// 21 are built in; a game may define its own kinds (and replace built-in ones) with scripts.
#include <cstdint>

// At the end of a room: keeps the picture of the room and makes the new room draw into a
// second surface. Does nothing for a kind that is neither built in nor defined, and changes
// the room without a transition when a surface cannot be made.
void transition_prepare(int32_t kind);
// In place of presenting the new room's first frame: plays the prepared transition, or only
// presents the frame when none is prepared.
void transition_perform();
// A prepared transition that will not be played (the new room draws nothing itself, or leaves
// at once): the screen becomes the target again and both surfaces are freed.
void transition_discard();
// transition_define: true when the name is a script; 0 < kind < 1000000.
bool transition_define(int32_t kind, const char* name);

// transition_define of the language.
void register_transition_functions();
