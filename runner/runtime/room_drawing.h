#pragma once
// Drawing the current room: views that follow an instance, backgrounds, instances and tiles by
// depth, foregrounds and the cursor sprite, then the window caption.
#include <string>

class CRoom;

struct RCaptionState {
    bool show_score = true, show_lives = false, show_health = false;
    bool show_score_assigned = false; // the score is shown at 0 only once show_score was set
    std::string caption_score = "Score: ";
    std::string caption_lives = "Lives: ";
    std::string caption_health = "Health: ";
};
RCaptionState& caption_state();

// The view being drawn (0 outside drawing).
int& view_current();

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
