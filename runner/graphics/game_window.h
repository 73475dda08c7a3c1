#pragma once
// The game window and the region: the rectangle of back-buffer pixels one frame occupies and
// how it is scaled into the window's client area, with bands of the window colour around it.
// Also the mappings of points between screen, window, region and room (through the views).
#include <cstdint>
#include <string>

namespace platform {
class Window;
}

// The window every drawing and window function works on; null until start-up attaches it.
void attach_window(platform::Window* window);
platform::Window* attached_window();

struct RWindowState {
    bool visible = true;
    bool fullscreen = false;
    bool show_border = true;
    bool show_icons = true;
    bool sizeable = false;
    bool stay_on_top = false;
    int x = 100, y = 100; // client origin on the screen while not full screen
    int client_width = 640, client_height = 480;
    int frame_width = 0, frame_height = 0; // outer size minus client size
    bool changing = false;                 // set while the window is moved or restyled here
    int32_t color = 0;                     // 0xBBGGRR of the bands around the region
    int cursor = 0;                        // cr_* constant
    bool cursor_shown = true;
    bool paints_held = false;  // see window_hold_paints
    bool paint_wanted = false; // a paint came while they were held
};
RWindowState& window_state();

struct RRegionState {
    int width = 640, height = 480;
    double scale = 1.0; // > 0 factor; 0 stretched; < 0 largest factor keeping the aspect ratio
};
RRegionState& region_state();

struct RRect {
    int x, y, width, height;
};

// Geometry: remember reads the window; apply writes the remembered geometry to it.
void remember_geometry();
void apply_geometry();
// Client size with the minimum-size rule when the scale is > 0.
void window_set_client_size(int width, int height);
void window_set_client_position(int x, int y);
void window_center_on_screen();
// Records the cr_* cursor (and whether one is shown: not cr_none) and shows it over the window.
void window_set_cursor(int cursor);
// Client size = region × scale (region size when scale <= 0), centred on the screen.
void window_set_default();
void window_set_region_size(int width, int height, bool adapt);
void window_set_region_scale(double scale, bool adapt);
// The window's size as it is now (client), read from the window when attached.
void window_client_size(int& width, int& height);
// Paint handler: bands in the window colour around the region, then the region again.
void window_paint();
// While held, paints of the window only note that one was asked for; the release says whether
// one was. A room start holds them while it resizes the region: its first picture follows and
// shows the new size, so painting the old picture first is wasted.
void window_hold_paints();
bool window_release_paints();
// Handlers for the window's resize and expose events (the input routing calls them).
void window_resized(int width, int height);

// Where the region goes in the client area.
RRect region_destination();

// Client point to region point and back.
void window_to_region(double x, double y, int& rx, int& ry);
void region_to_window(double rx, double ry, int& x, int& y);

// The view mapping table: entries 0..7 are filled from the room's views before each drawing.
constexpr int kViewMappings = 32;
struct RViewMapping {
    bool used = false;
    double view_x = 0, view_y = 0, view_width = 0, view_height = 0;
    double port_x = 0, port_y = 0, port_width = 0, port_height = 0;
    double angle = 0;
};
RViewMapping& view_mapping(int index); // index must be in 0..kViewMappings-1
void clear_view_mappings();
// Room point through view i to region point and back (rounded). An unused view or one with a
// zero size only rounds the point.
void room_to_region(int view, double x, double y, int& rx, int& ry);
void region_to_room(int view, double rx, double ry, int& x, int& y);
// Room point of a region point through the views: the highest-numbered used view whose view
// rectangle contains it, else the lowest used view; the region point when no view is used.
void region_to_room_through_views(double rx, double ry, int& x, int& y);
// The view currently being drawn by the room drawing (for draw_getpixel); -1 outside views.
int& drawing_view();
