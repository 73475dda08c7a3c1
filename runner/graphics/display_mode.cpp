/*
 * Reads and changes the desktop display mode through the device layer, and runs the graphics
 * start-up from the game settings. graphics_start picks the mode and switches only when some field
 * was asked for. It then fills the window record between two calls of apply_geometry, creates the
 * device and opens the first scene. graphics_end releases the device and gives back the desktop
 * mode, and display_change and display_restore reset the device after a real change.
 */
#include "runner/graphics/display_mode.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/loading/settings.h"
#include "runner/platform/device_display.h"

RDisplayMode display_mode() {
    device::DisplayMode m = device::current_display_mode();
    return {m.width, m.height, m.bits_per_pixel, m.frequency};
}

int screen_width() {
    return display_mode().width;
}
int screen_height() {
    return display_mode().height;
}

bool display_change(const RDisplayMode& request, bool test_only) {
    device::DisplayMode want{request.width, request.height, request.bits_per_pixel,
                             request.frequency};
    bool ok = device::change_display_mode(want, test_only);
    // A test leaves the mode alone, so only a real request resets the device, even one that the
    // system refused.
    if (!test_only) reset_device();
    return ok;
}

void display_restore() {
    device::restore_display_mode();
    reset_device();
}

namespace {
// The settings' numbered choices of the display mode; 0 means unchanged.
RDisplayMode requested_mode(const RSettings& s) {
    RDisplayMode m;
    // Without set_resolution every field stays 0, and no switch is made.
    if (!s.set_resolution) return m;
    static const int depths[] = {0, 16, 32};
    static const int widths[] = {0, 320, 640, 800, 1024, 1280, 1600};
    static const int heights[] = {0, 240, 480, 600, 768, 1024, 1200};
    static const int rates[] = {0, 60, 70, 85, 100, 120};
    // A number outside a table's range leaves its field at 0; resolution 3, for example, gives 800
    // by 600.
    if (s.colour_depth >= 1 && s.colour_depth <= 2) m.bits_per_pixel = depths[s.colour_depth];
    if (s.resolution >= 1 && s.resolution <= 6) {
        m.width = widths[s.resolution];
        m.height = heights[s.resolution];
    }
    if (s.frequency >= 1 && s.frequency <= 5) m.frequency = rates[s.frequency];
    return m;
}
} // namespace

bool graphics_start() {
    const RSettings& s = settings();
    RDisplayMode want = requested_mode(s);
    int depth = display_mode().bits_per_pixel;
    // The user-interface service has no Yes/No question yet; the answer is taken as Yes
    // (switch), the choice that lets the game run.
    if (want.bits_per_pixel == 0 && depth != 16 && depth != 32) want.bits_per_pixel = 16;
    // Only a field above 0 asks for a change, so a desktop already at 16 or 32 bits with nothing
    // requested is left as it is.
    if (want.width > 0 || want.height > 0 || want.bits_per_pixel > 0 || want.frequency > 0)
        device::change_display_mode({want.width, want.height, want.bits_per_pixel, want.frequency},
                                    false);
    RWindowState& w = window_state();
    apply_geometry();
    window_set_region_size(8, 8, true);
    window_set_region_scale(s.scale / 100.0, true);
    w.sizeable = s.sizeable;
    w.stay_on_top = s.stay_on_top;
    w.color = s.outside_colour;
    w.show_border = !s.no_border;
    w.show_icons = !s.no_buttons;
    w.fullscreen = s.full_screen;
    apply_geometry();
    if (!create_device(640, 480, s.synchronization)) return false;
    draw_set_interpolation(s.interpolate);
    // begin_scene is reached only once the device exists; a failed create_device returns before
    // it.
    begin_scene();
    return true;
}

void graphics_end() {
    release_device();
    device::restore_display_mode();
}
