#pragma once
// What the window caption shows besides the room caption: score, lives and health, each with
// its label.
#include <string>

struct RCaptionState {
    bool show_score = true, show_lives = false, show_health = false;
    bool show_score_assigned = false; // the score is shown at 0 only once show_score was set
    std::string caption_score = "Score: ";
    std::string caption_lives = "Lives: ";
    std::string caption_health = "Health: ";
};
