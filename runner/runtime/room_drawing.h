#pragma once
// Drawing the current room: views that follow an instance, backgrounds, instances and tiles by
// depth, foregrounds and the cursor sprite, then the window caption.
#include "runner/runtime/runtime_state.h"

#include <string>

class CRoom;

// Moves the views, sorts by depth and draws every visible view (or the whole room), then sets
// the caption.
void draw_room();
// One pass of the room over the rectangle (room coordinates) under the current transform.
void draw_region(double left, double top, double right, double bottom);
// The view-following step alone.
void move_views();
// Every layer of the room moves by its speed.
void scroll_backgrounds();
// The caption the window gets for the room.
std::string room_caption(const CRoom& room);
