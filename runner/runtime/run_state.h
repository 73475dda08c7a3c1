#pragma once
// The state of the step loop: running or paused, frames per second, the cursor's sub-image and
// the steps counted.
#include <cstdint>

struct RRunState {
    bool running = false;
    bool paused = false;
    int32_t fps = 0;
    int32_t cursor_counter = 0; // sub-image of the cursor sprite
    int64_t steps = 0;          // steps run since the program started
    // Turns of the loop: a step each, or a frozen turn without one. Scripted input and the
    // frame limit of headless runs count these.
    int64_t frames = 0;
    bool inactive = false;          // the window lost the focus (and has not got it back)
    bool screenshot_failed = false; // --screenshot could not be written
};
