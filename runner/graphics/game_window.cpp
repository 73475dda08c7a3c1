/*
 * Keeps the game window and the region in step. set_client_size_raw clamps every client size to
 * what the device and desktop allow, then writes it both into window_state and into the attached
 * window. The region's size and scale decide, through region_factor and region_destination, where
 * the frame lands in the client area. The `changing` flag brackets size and style changes made
 * here, so that remember_geometry records nothing while they run. Paints go through window_paint,
 * which can be held and released, and the coordinate functions chain window to region to room, the
 * last step through the view mapping table.
 */
#include "runner/graphics/game_window.h"

#include "runner/graphics/display_mode.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/graphics_state.h"
#include "runner/platform/device.h"
#include "runner/platform/window.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {
// The window the graphics draw into: wiring attached at start-up, not part of the state.
platform::Window* g_window = nullptr;

// Saturates instead of overflowing: a scale from game data or a script can make any product.
int round_half_even(double v) {
    // NaN passes through std::clamp unchanged and its cast to int is undefined, so it becomes 0
    // here.
    if (std::isnan(v)) return 0;
    // In the default rounding mode nearbyint sends halves to the even neighbour (2.5 → 2, 3.5 →
    // 4); the clamp keeps the result well inside int.
    return int(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

// The largest client side the window may get: what the GL implementation can draw and the
// desktop can show. Larger requests (a huge scale, a damaged game) would only fail deeper down.
int max_client_extent(bool horizontal) {
    int limit = device::max_extent();
    const RDisplayMode desktop = display_mode();
    const int side = horizontal ? desktop.width : desktop.height;
    // A desktop side of 0 or less leaves only the device limit.
    if (side > 0) limit = std::min(limit, side);
    return limit;
}

int client_width_for(double width) {
    // Never below 1: a width of 0.4 rounds to 0 and becomes 1, so the window always has some size.
    return std::clamp(round_half_even(width), 1, max_client_extent(true));
}
int client_height_for(double height) {
    return std::clamp(round_half_even(height), 1, max_client_extent(false));
}

// The factor the region is shown at (0 when it cannot be shown).
double region_factor(int client_w, int client_h) {
    // A positive scale is fixed whatever the client size; otherwise the factor is the one that
    // fits the region into the client.
    if (region_state().scale > 0) return region_state().scale;
    if (region_state().width <= 0 || region_state().height <= 0) return 0;
    // Example: client 1000×600 with region 640×480 gives min(600/480, 1000/640) = 1.25, the
    // largest factor at which the whole region still fits.
    return std::min(double(client_h) / region_state().height,
                    double(client_w) / region_state().width);
}

// Sets the client size through the window, keeping the remembered state in step.
void set_client_size_raw(int width, int height) {
    width = client_width_for(width);
    height = client_height_for(height);
    window_state().client_width = width;
    window_state().client_height = height;
    // While full screen only the remembered size changes; apply_geometry puts it on the window
    // when full screen ends.
    if (g_window && !window_state().fullscreen) {
        // Marks the change as made here, so that remember_geometry records nothing if it is called
        // while set_size runs.
        window_state().changing = true;
        g_window->set_size(width, height);
        window_state().changing = false;
    }
}

// After a change of region size or scale: the client size follows the scaled region
// (with adapt), or only grows to hold it.
void adapt_client_size(bool adapt) {
    // Scales of 0 or below fit the region into whatever client size there is, so only a positive
    // scale asks for a size.
    if (region_state().scale > 0) {
        int want_w = client_width_for(region_state().width * region_state().scale);
        int want_h = client_height_for(region_state().height * region_state().scale);
        if (adapt) {
            set_client_size_raw(want_w, want_h);
        } else if (window_state().client_width < want_w || window_state().client_height < want_h) {
            set_client_size_raw(std::max(window_state().client_width, want_w),
                                std::max(window_state().client_height, want_h));
        }
    }
    // Painting always follows, since the region's place in the client may have changed.
    window_paint();
}
} // namespace

void attach_window(platform::Window* window) {
    g_window = window;
}
platform::Window* attached_window() {
    return g_window;
}
RWindowState& window_state() {
    return graphics_state().window;
}
RRegionState& region_state() {
    return graphics_state().region;
}

void remember_geometry() {
    // Full screen would record the screen as client size, and during a change made here the window
    // is between states; in both cases the remembered geometry stays as it is.
    if (window_state().fullscreen || window_state().changing || !g_window) return;
    g_window->get_position(&window_state().x, &window_state().y);
    g_window->get_size(&window_state().client_width, &window_state().client_height);
    int left = 0, top = 0, right = 0, bottom = 0;
    g_window->get_frame_size(&left, &top, &right, &bottom);
    // left + right and top + bottom: the part of the outer size that is not client area.
    window_state().frame_width = left + right;
    window_state().frame_height = top + bottom;
}

void apply_geometry() {
    if (!g_window) return;
    RWindowState& w = window_state();
    // Held for the whole sequence, so that remember_geometry ignores the window while these calls
    // are under way.
    w.changing = true;
    g_window->set_visible(w.visible);
    g_window->set_always_on_top(w.stay_on_top);
    if (w.fullscreen) {
        g_window->set_fullscreen(true);
    } else {
        // Full screen is left before the border, size and position are set, so that they apply to
        // the windowed state.
        g_window->set_fullscreen(false);
        g_window->set_bordered(w.show_border);
        // A borderless window is never resizable, whatever sizeable says.
        g_window->set_resizable(w.show_border && w.sizeable);
        g_window->set_size(w.client_width, w.client_height);
        g_window->set_position(w.x, w.y);
    }
    g_window->set_cursor_shape(w.cursor);
    w.changing = false;
}

void window_set_cursor(int cursor) {
    window_state().cursor = cursor;
    window_state().cursor_shown = cursor != -1; // cr_none
    if (g_window) g_window->set_cursor_shape(cursor);
}

void window_set_client_size(int width, int height) {
    // Example: scale 2 with region 320×240 turns a request for 500×400 into 640×480.
    if (region_state().scale > 0) {
        // The minimum-size rule: never smaller than the scaled region.
        width = std::max(width, client_width_for(region_state().scale * region_state().width));
        height = std::max(height, client_height_for(region_state().scale * region_state().height));
    }
    set_client_size_raw(width, height);
    window_paint();
}

void window_set_client_position(int x, int y) {
    window_state().x = x;
    window_state().y = y;
    if (g_window && !window_state().fullscreen) g_window->set_position(x, y);
}

void window_center_on_screen() {
    // Integer halves of the free space: screen 1920×1080 and client 640×480 give origin (640,
    // 300); a client larger than the screen gets a negative origin.
    window_set_client_position((screen_width() - window_state().client_width) / 2,
                               (screen_height() - window_state().client_height) / 2);
}

void window_set_default() {
    int w = region_state().width, h = region_state().height;
    if (region_state().scale > 0) {
        // Region 320×240 at scale 1.5 gives 480×360; with scale 0 or below the client is the
        // region size.
        w = round_half_even(w * region_state().scale);
        h = round_half_even(h * region_state().scale);
    }
    set_client_size_raw(w, h);
    // Centring uses the client size just clamped and stored by set_client_size_raw.
    window_center_on_screen();
    window_paint();
}

void window_set_region_size(int width, int height, bool adapt) {
    // A width or height of 0 or less keeps the current value, so one side can change alone.
    if (width > 0) region_state().width = width;
    if (height > 0) region_state().height = height;
    // The device region is clamped to the display mode there; the region state keeps the requested
    // size.
    set_device_region_size(region_state().width, region_state().height);
    adapt_client_size(adapt);
}

void window_set_region_scale(double scale, bool adapt) {
    region_state().scale = scale;
    adapt_client_size(adapt);
}

void window_client_size(int& width, int& height) {
    if (g_window) {
        // The live window wins over the remembered state, which may lag behind a resize by the
        // user.
        g_window->get_size(&width, &height);
    } else {
        width = window_state().client_width;
        height = window_state().client_height;
    }
}

void window_paint() {
    if (window_state().paints_held) {
        // Remembered for window_release_paints to report; its caller then decides whether to
        // paint.
        window_state().paint_wanted = true;
        return;
    }
    repaint();
}

void window_hold_paints() {
    window_state().paints_held = true;
    window_state().paint_wanted = false;
}

bool window_release_paints() {
    window_state().paints_held = false;
    // Returns whether a paint was asked for while held, and clears the request.
    return std::exchange(window_state().paint_wanted, false);
}

void window_resized(int width, int height) {
    // The geometry is read back from the window itself.
    remember_geometry();
    window_paint();
}

RRect region_destination() {
    int cw = 0, ch = 0;
    window_client_size(cw, ch);
    // Scale 0 stretches the region over the whole client area, aspect ratio ignored.
    if (region_state().scale == 0) return {0, 0, cw, ch};
    double s = region_factor(cw, ch);
    int w = round_half_even(region_state().width * s),
        h = round_half_even(region_state().height * s);
    // Example: client 1000×600, region 640×480, scale −1: s = 1.25, w = 800, h = 600, destination
    // (100, 0, 800, 600); the spare width becomes bands.
    return {(cw - w) / 2, (ch - h) / 2, w, h};
}

void window_to_region(double x, double y, int& rx, int& ry) {
    int cw = 0, ch = 0;
    window_client_size(cw, ch);
    if (region_state().scale == 0) {
        // Stretched: each axis scales on its own. Client 1280×960 over region 640×480 maps x = 100
        // to 50; a zero client side gives 0.
        rx = cw > 0 ? round_half_even(x * region_state().width / cw) : 0;
        ry = ch > 0 ? round_half_even(y * region_state().height / ch) : 0;
        return;
    }
    double s = region_factor(cw, ch);
    // A region of zero size has no factor, and every point maps to the region origin.
    if (s == 0) {
        rx = ry = 0;
        return;
    }
    RRect d = region_destination();
    // With the destination of the example above, client x = 500 gives (500 − 100) / 1.25 = 320.
    rx = round_half_even((x - d.x) / s);
    ry = round_half_even((y - d.y) / s);
}

void region_to_window(double rx, double ry, int& x, int& y) {
    int cw = 0, ch = 0;
    window_client_size(cw, ch);
    if (region_state().scale == 0) {
        x = region_state().width > 0 ? round_half_even(rx * cw / region_state().width) : 0;
        y = region_state().height > 0 ? round_half_even(ry * ch / region_state().height) : 0;
        return;
    }
    double s = region_factor(cw, ch);
    RRect d = region_destination();
    // The reverse of window_to_region: region x 320 at s 1.25 with origin 100 gives 500.
    x = round_half_even(rx * s + d.x);
    y = round_half_even(ry * s + d.y);
}

RViewMapping& view_mapping(int index) {
    return graphics_state().views[index];
}

void clear_view_mappings() {
    for (RViewMapping& v : graphics_state().views)
        v = RViewMapping{};
}

namespace {
bool mappable(int view) {
    if (view < 0 || view >= kViewMappings) return false;
    const RViewMapping& v = graphics_state().views[view];
    // A zero view or port side would divide by zero in map_point.
    return v.used && v.view_width != 0 && v.view_height != 0 && v.port_width != 0 &&
           v.port_height != 0;
}

// Maps through one rectangle pair: from (fx, fy, fw, fh) to (tx, ty, tw, th), turned by the
// angle about the destination's centre. Used both ways with the roles swapped.
void map_point(double x, double y, double fx, double fy, double fw, double fh, double tx, double ty,
               double tw, double th, double angle, int& ox, int& oy) {
    // Angles under 0.01 radian (about 0.57°) take the unrotated path, a plain scale and shift:
    // source x 160 in (0, 320) maps into destination (0, 640) as 320.
    if (std::fabs(angle * std::numbers::pi / 180.0) < 0.01) {
        ox = round_half_even((x - fx) * tw / fw + tx);
        oy = round_half_even((y - fy) * th / fh + ty);
        return;
    }
    // Offsets from the destination centre after scaling, so that the turn is about that centre.
    double dx = (x - fx) * tw / fw - tw / 2, dy = (y - fy) * th / fh - th / 2;
    double a = angle * std::numbers::pi / 180.0;
    ox = round_half_even(std::cos(a) * dx + std::sin(a) * dy + tx + tw / 2);
    oy = round_half_even(-std::sin(a) * dx + std::cos(a) * dy + ty + th / 2);
}
} // namespace

void room_to_region(int view, double x, double y, int& rx, int& ry) {
    if (!mappable(view)) {
        rx = round_half_even(x);
        ry = round_half_even(y);
        return;
    }
    const RViewMapping& v = graphics_state().views[view];
    map_point(x, y, v.view_x, v.view_y, v.view_width, v.view_height, v.port_x, v.port_y,
              v.port_width, v.port_height, v.angle, rx, ry);
}

void region_to_room(int view, double rx, double ry, int& x, int& y) {
    if (!mappable(view)) {
        x = round_half_even(rx);
        y = round_half_even(ry);
        return;
    }
    const RViewMapping& v = graphics_state().views[view];
    // The rectangles change roles and the angle its sign, turning the point back the other way.
    map_point(rx, ry, v.port_x, v.port_y, v.port_width, v.port_height, v.view_x, v.view_y,
              v.view_width, v.view_height, -v.angle, x, y);
}

void region_to_room_through_views(double rx, double ry, int& x, int& y) {
    // The result when no view is used.
    x = round_half_even(rx);
    y = round_half_even(ry);
    // From the highest entry down; when no view contains the point, the last one mapped
    // (the lowest used view) gives the result.
    for (int i = kViewMappings - 1; i >= 0; --i) {
        const RViewMapping& v = graphics_state().views[i];
        if (!v.used) continue;
        // The point is converted through view i and then tested against that view's rectangle in
        // room coordinates.
        region_to_room(i, rx, ry, x, y);
        if (x >= v.view_x && x < v.view_x + v.view_width && y >= v.view_y &&
            y < v.view_y + v.view_height)
            return;
    }
}

int& drawing_view() {
    // A reference, so that the room drawing can set it and draw functions can read it.
    return graphics_state().drawing_view;
}
