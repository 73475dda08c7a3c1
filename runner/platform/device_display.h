#pragma once
// Display modes for the graphics subsystem: the desktop mode as the game sees it, and changing
// it for the game and back. Colour depth counts the bits a pixel occupies (a 32-bit desktop
// whose pixels carry 24 colour bits is 32), as the game's depth checks expect.
namespace device {

struct DisplayMode {
    int width = 0, height = 0, bits_per_pixel = 0, frequency = 0;
};

// The mode the screen shows now; zeros when the video system is not open.
DisplayMode current_display_mode();
// Changes to the listed mode that has every requested field (fields <= 0 are not requested),
// or only tests whether one exists. False when the system offers no such mode or refuses;
// the mode is then unchanged.
bool change_display_mode(const DisplayMode& request, bool test_only);
// Back to the desktop's own mode (nothing when it was never changed).
void restore_display_mode();

} // namespace device
