#pragma once
// The desktop display mode and the graphics start-up of a game.
#include <cstdint>

struct RDisplayMode {
    int width = 0, height = 0, bits_per_pixel = 0, frequency = 0;
};
RDisplayMode display_mode();
int screen_width();
int screen_height();

// Changes the fields that are > 0; test_only asks whether it would succeed. A change resets
// the device (surfaces are lost). False when the system refuses; the mode stays.
bool display_change(const RDisplayMode& request, bool test_only);
// Back to the desktop's own mode, then a device reset.
void display_restore();

// The "Preparing graphics" step of loading: display mode, window, region, device, render
// states from the game settings. Shows its own failure messages; false ends loading.
bool graphics_start();
// Releases the device and restores the desktop at the end of the program.
void graphics_end();
