/*
 * Provides the script built-ins for the display, window, screen, textures, surfaces and drawing.
 * They are kept in three tables that register_graphics_functions hands to the function registry.
 * Each handler reads its arguments with int_arg, real_arg, bool_arg or file_arg, forwards them to
 * the graphics modules, and sets result where a value is returned. Window calls are skipped or
 * fall back to stored state when no window is attached. Surface built-ins report a surface that
 * does not exist through action_error and otherwise leave result untouched. screen_redraw runs the
 * hook installed by set_screen_redraw_hook before presenting the frame.
 */
#include "runner/graphics/builtins_graphics.h"

#include "runner/graphics/display_mode.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/surfaces.h"
#include "runner/graphics/textures.h"
#include "runner/platform/window.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <string>

namespace {

// Wiring installed by the room drawing at start-up, not graphics state.
void (*g_redraw_hook)() = nullptr;

// May return null, which is why every caller below tests the result before using it.
platform::Window* window() {
    return attached_window();
}

// Window functions that change the geometry remember it, change their field, then apply it.
template <typename Change> void change_geometry(Change change) {
    // The order matters: the current geometry is stored before the field is changed, and only then
    // is the new state applied to the window.
    remember_geometry();
    change(window_state());
    apply_geometry();
}

int mouse_x() {
    // With no window attached, the mouse reads as (0, 0).
    int x = 0, y = 0;
    if (window()) window()->get_mouse(&x, &y);
    return x;
}
int mouse_y() {
    int x = 0, y = 0;
    if (window()) window()->get_mouse(&x, &y);
    return y;
}
void warp_mouse(int x, int y) {
    if (window()) window()->warp_mouse(x, y);
}

// The mouse in room coordinates through one view.
void view_mouse(int view, int& x, int& y) {
    // Converts window coordinates to the drawing region, then to room coordinates through the
    // given view.
    int rx = 0, ry = 0;
    window_to_region(mouse_x(), mouse_y(), rx, ry);
    region_to_room(view, rx, ry, x, y);
}
void views_mouse(int& x, int& y) {
    // Like view_mouse, but the region point goes through whichever views cover it instead of one
    // named view.
    int rx = 0, ry = 0;
    window_to_region(mouse_x(), mouse_y(), rx, ry);
    region_to_room_through_views(rx, ry, x, y);
}
void set_view_mouse(int view, double x, double y) {
    // The inverse path: room to region through the view, then region to window, where the pointer
    // is moved.
    int rx = 0, ry = 0, wx = 0, wy = 0;
    room_to_region(view, x, y, rx, ry);
    region_to_window(rx, ry, wx, wy);
    warp_mouse(wx, wy);
}

void display_set(RValue& result, RDisplayMode mode) {
    // Returns 1 when display_change accepts the mode, otherwise 0. A false second argument applies
    // the change; display_test_all passes true.
    result = display_change(mode, false) ? 1.0 : 0.0;
}

void save_region(const std::string& name, int x, int y, int w, int h) {
    // An empty name is reported and nothing is read. A region that comes back empty is skipped,
    // and a failed save_bmp is not reported.
    if (name.empty()) {
        action_error("Trying to save screen to empty image file name.", false);
        return;
    }
    CBitmap32 b = read_region_pixels(x, y, w, h);
    if (b.exists()) b.save_bmp(name);
}

// --- display, window and screen ---
const RFunctionEntry kWindowFunctions[] = {
    {"display_get_width", [](HANDLER_PARAMETERS) { result = screen_width(); }, 0},
    {"display_get_height", [](HANDLER_PARAMETERS) { result = screen_height(); }, 0},
    {"display_get_colordepth", [](HANDLER_PARAMETERS) { result = display_mode().bits_per_pixel; },
     0},
    {"display_get_frequency", [](HANDLER_PARAMETERS) { result = display_mode().frequency; }, 0},
    {"display_set_size",
     [](HANDLER_PARAMETERS) {
         // Only the width and height are filled; the other two fields are passed as 0.
         display_set(result, {int_arg(args, 0), int_arg(args, 1), 0, 0});
     },
     2},
    {"display_set_colordepth",
     [](HANDLER_PARAMETERS) {
         display_set(result, {0, 0, int_arg(args, 0), 0});
     },
     1},
    {"display_set_frequency",
     [](HANDLER_PARAMETERS) {
         display_set(result, {0, 0, 0, int_arg(args, 0)});
     },
     1},
    {"display_set_all",
     [](HANDLER_PARAMETERS) {
         // The script gives the frequency before the colour depth, so arguments 3 and 2 are
         // swapped into the mode's depth and frequency fields.
         display_set(result,
                     {int_arg(args, 0), int_arg(args, 1), int_arg(args, 3), int_arg(args, 2)});
     },
     4},
    {"display_test_all",
     [](HANDLER_PARAMETERS) {
         RDisplayMode m{int_arg(args, 0), int_arg(args, 1), int_arg(args, 3), int_arg(args, 2)};
         result = display_change(m, true) ? 1.0 : 0.0;
     },
     4},
    {"display_reset", [](HANDLER_PARAMETERS) { display_restore(); }, 0},
    {"display_mouse_get_x",
     [](HANDLER_PARAMETERS) {
         int x = 0, y = 0;
         // Coordinates on the whole screen, not relative to the game window.
         platform::get_global_mouse(&x, &y);
         result = x;
     },
     0},
    {"display_mouse_get_y",
     [](HANDLER_PARAMETERS) {
         int x = 0, y = 0;
         platform::get_global_mouse(&x, &y);
         result = y;
     },
     0},
    {"display_mouse_set",
     [](HANDLER_PARAMETERS) { platform::warp_global_mouse(int_arg(args, 0), int_arg(args, 1)); },
     2},
    {"window_set_visible",
     [](HANDLER_PARAMETERS) {
         bool b = bool_arg(args, 0);
         // Visibility goes through the same remember, change and apply sequence as the other
         // geometry setters.
         change_geometry([b](RWindowState& w) { w.visible = b; });
         remember_geometry();
     },
     1},
    {"window_get_visible", [](HANDLER_PARAMETERS) { result = window_state().visible ? 1.0 : 0.0; },
     0},
    {"window_set_fullscreen",
     [](HANDLER_PARAMETERS) {
         bool b = bool_arg(args, 0);
         // Nothing is remembered or applied when the value is already set.
         if (b != window_state().fullscreen)
             change_geometry([b](RWindowState& w) { w.fullscreen = b; });
     },
     1},
    {"window_get_fullscreen",
     [](HANDLER_PARAMETERS) { result = window_state().fullscreen ? 1.0 : 0.0; }, 0},
    {"window_set_showborder",
     [](HANDLER_PARAMETERS) {
         bool b = bool_arg(args, 0);
         change_geometry([b](RWindowState& w) { w.show_border = b; });
     },
     1},
    {"window_get_showborder",
     [](HANDLER_PARAMETERS) { result = window_state().show_border ? 1.0 : 0.0; }, 0},
    {"window_set_showicons",
     [](HANDLER_PARAMETERS) {
         bool b = bool_arg(args, 0);
         change_geometry([b](RWindowState& w) { w.show_icons = b; });
     },
     1},
    {"window_get_showicons",
     [](HANDLER_PARAMETERS) { result = window_state().show_icons ? 1.0 : 0.0; }, 0},
    {"window_set_stayontop",
     [](HANDLER_PARAMETERS) {
         // The flag is stored even without a window, so the getter reports it either way.
         window_state().stay_on_top = bool_arg(args, 0);
         if (window()) window()->set_always_on_top(window_state().stay_on_top);
     },
     1},
    {"window_get_stayontop",
     [](HANDLER_PARAMETERS) { result = window_state().stay_on_top ? 1.0 : 0.0; }, 0},
    {"window_set_sizeable",
     [](HANDLER_PARAMETERS) {
         bool b = bool_arg(args, 0);
         change_geometry([b](RWindowState& w) { w.sizeable = b; });
     },
     1},
    {"window_get_sizeable",
     [](HANDLER_PARAMETERS) { result = window_state().sizeable ? 1.0 : 0.0; }, 0},
    {"window_set_caption",
     [](HANDLER_PARAMETERS) {
         // Without a window the caption is dropped, and window_get_caption then returns an empty
         // string.
         if (window()) window()->set_caption(args[0].str());
     },
     1},
    {"window_get_caption",
     [](HANDLER_PARAMETERS) { result = window() ? window()->caption() : std::string(); }, 0},
    {"window_set_cursor", [](HANDLER_PARAMETERS) { window_set_cursor(int_arg(args, 0)); }, 1},
    {"window_get_cursor", [](HANDLER_PARAMETERS) { result = window_state().cursor; }, 0},
    {"window_set_color",
     [](HANDLER_PARAMETERS) {
         // The colour is stored first so that window_paint draws with it.
         window_state().color = int_arg(args, 0);
         window_paint();
     },
     1},
    {"window_get_color", [](HANDLER_PARAMETERS) { result = window_state().color; }, 0},
    {"window_set_position",
     [](HANDLER_PARAMETERS) {
         // Position, size, rectangle, centring and default each remember the current geometry
         // before they change it.
         remember_geometry();
         window_set_client_position(int_arg(args, 0), int_arg(args, 1));
     },
     2},
    {"window_set_size",
     [](HANDLER_PARAMETERS) {
         remember_geometry();
         window_set_client_size(int_arg(args, 0), int_arg(args, 1));
     },
     2},
    {"window_set_rectangle",
     [](HANDLER_PARAMETERS) {
         remember_geometry();
         window_set_client_position(int_arg(args, 0), int_arg(args, 1));
         window_set_client_size(int_arg(args, 2), int_arg(args, 3));
     },
     4},
    {"window_center",
     [](HANDLER_PARAMETERS) {
         remember_geometry();
         window_center_on_screen();
     },
     0},
    {"window_default",
     [](HANDLER_PARAMETERS) {
         remember_geometry();
         window_set_default();
     },
     0},
    {"window_get_x",
     [](HANDLER_PARAMETERS) {
         // The stored x is the fallback; get_position overwrites it only when a window is
         // attached.
         int x = window_state().x, y = 0;
         if (window()) window()->get_position(&x, &y);
         result = x;
     },
     0},
    {"window_get_y",
     [](HANDLER_PARAMETERS) {
         int x = 0, y = window_state().y;
         if (window()) window()->get_position(&x, &y);
         result = y;
     },
     0},
    {"window_get_width",
     [](HANDLER_PARAMETERS) {
         int w = 0, h = 0;
         // Width and height come from the same call, each built-in returning one of the two
         // values.
         window_client_size(w, h);
         result = w;
     },
     0},
    {"window_get_height",
     [](HANDLER_PARAMETERS) {
         int w = 0, h = 0;
         window_client_size(w, h);
         result = h;
     },
     0},
    {"window_set_region_size",
     [](HANDLER_PARAMETERS) {
         remember_geometry();
         window_set_region_size(int_arg(args, 0), int_arg(args, 1), bool_arg(args, 2));
     },
     3},
    {"window_get_region_width", [](HANDLER_PARAMETERS) { result = region_state().width; }, 0},
    {"window_get_region_height", [](HANDLER_PARAMETERS) { result = region_state().height; }, 0},
    {"window_set_region_scale",
     [](HANDLER_PARAMETERS) {
         remember_geometry();
         window_set_region_scale(real_arg(args, 0), bool_arg(args, 1));
     },
     2},
    {"window_get_region_scale", [](HANDLER_PARAMETERS) { result = region_state().scale; }, 0},
    {"window_mouse_get_x", [](HANDLER_PARAMETERS) { result = mouse_x(); }, 0},
    {"window_mouse_get_y", [](HANDLER_PARAMETERS) { result = mouse_y(); }, 0},
    {"window_mouse_set", [](HANDLER_PARAMETERS) { warp_mouse(int_arg(args, 0), int_arg(args, 1)); },
     2},
    {"window_view_mouse_get_x",
     [](HANDLER_PARAMETERS) {
         int x = 0, y = 0;
         view_mouse(int_arg(args, 0), x, y);
         result = x;
     },
     1},
    {"window_view_mouse_get_y",
     [](HANDLER_PARAMETERS) {
         int x = 0, y = 0;
         view_mouse(int_arg(args, 0), x, y);
         result = y;
     },
     1},
    {"window_view_mouse_set",
     [](HANDLER_PARAMETERS) {
         set_view_mouse(int_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
     },
     3},
    {"window_views_mouse_get_x",
     [](HANDLER_PARAMETERS) {
         int x = 0, y = 0;
         views_mouse(x, y);
         result = x;
     },
     0},
    {"window_views_mouse_get_y",
     [](HANDLER_PARAMETERS) {
         int x = 0, y = 0;
         views_mouse(x, y);
         result = y;
     },
     0},
    {"window_views_mouse_set",
     [](HANDLER_PARAMETERS) {
         int view = -1;
         // The first used view mapping is taken; if none is used, view stays -1.
         for (int i = 0; i < kViewMappings && view < 0; ++i)
             if (view_mapping(i).used) view = i;
         set_view_mouse(view, real_arg(args, 0), real_arg(args, 1));
     },
     2},
    {"set_synchronization", [](HANDLER_PARAMETERS) { set_synchronization(bool_arg(args, 0)); }, 1},
    {"set_automatic_draw",
     [](HANDLER_PARAMETERS) { render_state().automatic_draw = bool_arg(args, 0); }, 1},
    {"screen_redraw",
     [](HANDLER_PARAMETERS) {
         // The room drawing, when installed, draws the frame before it is presented. A new scene
         // is begun at once so that later drawing calls have a scene to draw into.
         if (g_redraw_hook) g_redraw_hook();
         end_scene_and_present();
         begin_scene();
     },
     0},
    {"screen_refresh", [](HANDLER_PARAMETERS) { repaint(); }, 0},
    // No portable vertical-blank wait exists under the window system; presenting with
    // synchronization on waits for it instead.
    {"screen_wait_vsync", [](HANDLER_PARAMETERS) {}, 0},
    {"screen_save",
     [](HANDLER_PARAMETERS) {
         save_region(file_arg(args, 0), 0, 0, device_width(), device_height());
     },
     1},
    {"screen_save_part",
     [](HANDLER_PARAMETERS) {
         save_region(file_arg(args, 0), int_arg(args, 1), int_arg(args, 2), int_arg(args, 3),
                     int_arg(args, 4));
     },
     5},
    {"draw_getpixel",
     [](HANDLER_PARAMETERS) {
         int rx = 0, ry = 0;
         // Room coordinates are mapped through the current drawing view before the pixel is read,
         // so the result is the 0xBBGGRR value under that room point.
         room_to_region(drawing_view(), real_arg(args, 0), real_arg(args, 1), rx, ry);
         result = read_region_pixel(rx, ry);
     },
     2},
};

// --- textures and surfaces ---
bool surface_missing(int id) {
    // Returns true after reporting, so callers can stop with a single test.
    if (surface_exists(id)) return false;
    action_error("Trying to use non-existing surface.", false);
    return true;
}

void save_surface(int id, const std::string& name, int x, int y, int w, int h) {
    // The surface is checked before the name, so a missing surface is the one error reported when
    // both are wrong.
    if (surface_missing(id)) return;
    if (name.empty()) {
        action_error("Trying to save surface to empty image file name.", false);
        return;
    }
    CBitmap32 b = surface_read_pixels(id, x, y, w, h);
    if (b.exists()) b.save_bmp(name);
}

const RFunctionEntry kSurfaceFunctions[] = {
    {"texture_exists",
     [](HANDLER_PARAMETERS) { result = texture_exists(int_arg(args, 0)) ? 1.0 : 0.0; }, 1},
    {"texture_get_width",
     [](HANDLER_PARAMETERS) { result = texture_width_fraction(int_arg(args, 0)); }, 1},
    {"texture_get_height",
     [](HANDLER_PARAMETERS) { result = texture_height_fraction(int_arg(args, 0)); }, 1},
    // The GL driver keeps textures resident itself: preloading and priorities have no effect.
    {"texture_preload", [](HANDLER_PARAMETERS) {}, 1},
    {"texture_set_priority", [](HANDLER_PARAMETERS) {}, 2},
    {"texture_set_interpolation",
     [](HANDLER_PARAMETERS) { draw_set_interpolation(bool_arg(args, 0)); }, 1},
    {"texture_set_blending", [](HANDLER_PARAMETERS) { draw_set_color_blending(bool_arg(args, 0)); },
     1},
    {"texture_set_repeat", [](HANDLER_PARAMETERS) { draw_set_repeat(bool_arg(args, 0)); }, 1},
    {"surface_create",
     [](HANDLER_PARAMETERS) { result = surface_create(int_arg(args, 0), int_arg(args, 1)); }, 2},
    {"surface_free", [](HANDLER_PARAMETERS) { surface_free(int_arg(args, 0)); }, 1},
    {"surface_exists",
     [](HANDLER_PARAMETERS) { result = surface_exists(int_arg(args, 0)) ? 1.0 : 0.0; }, 1},
    {"surface_get_width", [](HANDLER_PARAMETERS) { result = surface_width(int_arg(args, 0)); }, 1},
    {"surface_get_height", [](HANDLER_PARAMETERS) { result = surface_height(int_arg(args, 0)); },
     1},
    {"surface_get_texture", [](HANDLER_PARAMETERS) { result = surface_texture(int_arg(args, 0)); },
     1},
    {"surface_set_target",
     [](HANDLER_PARAMETERS) { result = surface_set_target(int_arg(args, 0)) ? 1.0 : 0.0; }, 1},
    {"surface_reset_target",
     [](HANDLER_PARAMETERS) { result = surface_reset_target() ? 1.0 : 0.0; }, 0},
    {"surface_getpixel",
     [](HANDLER_PARAMETERS) {
         // result stays unchanged for a missing surface or negative coordinates.
         int id = int_arg(args, 0);
         if (surface_missing(id)) return;
         CBitmap32 b = surface_read_pixels(id, int_arg(args, 1), int_arg(args, 2), 1, 1);
         if (b.exists() && int_arg(args, 1) >= 0 && int_arg(args, 2) >= 0)
             result = bgr_from_argb(b.pixel(0, 0));
     },
     3},
    {"surface_save",
     [](HANDLER_PARAMETERS) {
         int id = int_arg(args, 0);
         // The whole surface is saved, using its own size.
         save_surface(id, file_arg(args, 1), 0, 0, surface_width(id), surface_height(id));
     },
     2},
    {"surface_save_part",
     [](HANDLER_PARAMETERS) {
         save_surface(int_arg(args, 0), file_arg(args, 1), int_arg(args, 2), int_arg(args, 3),
                      int_arg(args, 4), int_arg(args, 5));
     },
     6},
    {"surface_copy",
     [](HANDLER_PARAMETERS) {
         // The source is argument 3 and is copied whole to (x, y) on the destination. Both
         // surfaces are checked before anything is copied.
         int dest = int_arg(args, 0), src = int_arg(args, 3);
         if (surface_missing(dest) || surface_missing(src)) return;
         surface_copy_part(dest, int_arg(args, 1), int_arg(args, 2), src, 0, 0, surface_width(src),
                           surface_height(src));
     },
     4},
    {"surface_copy_part",
     [](HANDLER_PARAMETERS) {
         int dest = int_arg(args, 0), src = int_arg(args, 3);
         if (surface_missing(dest) || surface_missing(src)) return;
         surface_copy_part(dest, int_arg(args, 1), int_arg(args, 2), src, int_arg(args, 4),
                           int_arg(args, 5), int_arg(args, 6), int_arg(args, 7));
     },
     8},
};

// --- drawing ---
uint32_t draw_color() {
    // The current drawing colour as a vertex colour, used by the built-ins that take no colour
    // argument.
    return draw_vertex_argb();
}
uint32_t color_arg(const RValue* args, int i) {
    // A colour argument combined with the current drawing alpha.
    return vertex_color(int_arg(args, i), draw_get_alpha());
}

void ellipse(const RValue* args, double x1, double y1, double x2, double y2, uint32_t c1,
             uint32_t c2, int outline_arg) {
    // The outline flag sits at a different argument index in each built-in, so the caller passes
    // that index.
    draw_ellipse(x1, y1, x2, y2, c1, c2, bool_arg(args, outline_arg));
}

void vertex_arg(const RValue* args, double u, double v, uint32_t color) {
    // Arguments 0 and 1 are always the vertex position; only the texture coordinates and colour
    // vary.
    draw_primitive_vertex(real_arg(args, 0), real_arg(args, 1), u, v, color);
}

// The surface's texture, or -1 after reporting a surface that does not exist.
int surface_tex(const RValue* args) {
    // The returned -1 tells callers to skip drawing; the missing surface has already been
    // reported.
    int id = int_arg(args, 0);
    return surface_missing(id) ? -1 : surface_texture(id);
}

const RFunctionEntry kDrawFunctions[] = {
    {"draw_set_color", [](HANDLER_PARAMETERS) { draw_set_color(int_arg(args, 0)); }, 1},
    {"draw_set_alpha", [](HANDLER_PARAMETERS) { draw_set_alpha(real_arg(args, 0)); }, 1},
    {"draw_get_color", [](HANDLER_PARAMETERS) { result = draw_get_color(); }, 0},
    {"draw_get_alpha", [](HANDLER_PARAMETERS) { result = draw_get_alpha(); }, 0},
    {"make_color",
     [](HANDLER_PARAMETERS) {
         // Red + green × 256 + blue × 65536 gives 0xBBGGRR. make_color(255, 128, 0) is 255 + 32768
         // = 33023, that is 0x0080FF. Doubles keep large arguments from overflowing int.
         result = double(int_arg(args, 0)) + int_arg(args, 1) * 256.0 + int_arg(args, 2) * 65536.0;
     },
     3},
    {"make_color_rgb",
     [](HANDLER_PARAMETERS) {
         result = double(int_arg(args, 0)) + int_arg(args, 1) * 256.0 + int_arg(args, 2) * 65536.0;
     },
     3},
    {"make_color_hsv",
     [](HANDLER_PARAMETERS) {
         result = make_color_hsv(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
     },
     3},
    {"color_get_red", [](HANDLER_PARAMETERS) { result = int_arg(args, 0) & 0xFF; }, 1},
    {"color_get_green", [](HANDLER_PARAMETERS) { result = (int_arg(args, 0) >> 8) & 0xFF; }, 1},
    {"color_get_blue", [](HANDLER_PARAMETERS) { result = (int_arg(args, 0) >> 16) & 0xFF; }, 1},
    {"color_get_hue", [](HANDLER_PARAMETERS) { result = color_get_hue(int_arg(args, 0)); }, 1},
    {"color_get_saturation",
     [](HANDLER_PARAMETERS) { result = color_get_saturation(int_arg(args, 0)); }, 1},
    {"color_get_value", [](HANDLER_PARAMETERS) { result = color_get_value(int_arg(args, 0)); }, 1},
    {"merge_color",
     [](HANDLER_PARAMETERS) {
         result = merge_color(int_arg(args, 0), int_arg(args, 1), real_arg(args, 2));
     },
     3},
    {"draw_set_blend_mode", [](HANDLER_PARAMETERS) { draw_set_blend_mode(int_arg(args, 0)); }, 1},
    {"draw_set_blend_mode_ext",
     [](HANDLER_PARAMETERS) { draw_set_blend_factors(int_arg(args, 0), int_arg(args, 1)); }, 2},
    {"draw_clear", [](HANDLER_PARAMETERS) { draw_clear(int_arg(args, 0)); }, 1},
    {"draw_clear_alpha",
     [](HANDLER_PARAMETERS) { draw_clear_alpha(int_arg(args, 0), real_arg(args, 1)); }, 2},
    {"draw_point",
     [](HANDLER_PARAMETERS) { draw_point(real_arg(args, 0), real_arg(args, 1), draw_color()); }, 2},
    {"draw_point_color",
     [](HANDLER_PARAMETERS) {
         draw_point(real_arg(args, 0), real_arg(args, 1), color_arg(args, 2));
     },
     3},
    {"draw_line",
     [](HANDLER_PARAMETERS) {
         draw_line(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                   draw_color(), draw_color());
     },
     4},
    {"draw_line_color",
     [](HANDLER_PARAMETERS) {
         draw_line(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                   color_arg(args, 4), color_arg(args, 5));
     },
     6},
    {"draw_line_width",
     [](HANDLER_PARAMETERS) {
         draw_line_width(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                         real_arg(args, 4), draw_color(), draw_color());
     },
     5},
    {"draw_line_width_color",
     [](HANDLER_PARAMETERS) {
         draw_line_width(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                         real_arg(args, 4), color_arg(args, 5), color_arg(args, 6));
     },
     7},
    {"draw_rectangle",
     [](HANDLER_PARAMETERS) {
         // The one colour is used for all four corners, which gives a flat fill.
         uint32_t c = draw_color();
         draw_rectangle(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                        c, c, c, c, bool_arg(args, 4));
     },
     5},
    {"draw_rectangle_color",
     [](HANDLER_PARAMETERS) {
         draw_rectangle(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                        color_arg(args, 4), color_arg(args, 5), color_arg(args, 6),
                        color_arg(args, 7), bool_arg(args, 8));
     },
     9},
    {"draw_roundrect",
     [](HANDLER_PARAMETERS) {
         draw_roundrect(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                        draw_color(), draw_color(), bool_arg(args, 4));
     },
     5},
    {"draw_roundrect_color",
     [](HANDLER_PARAMETERS) {
         draw_roundrect(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                        color_arg(args, 4), color_arg(args, 5), bool_arg(args, 6));
     },
     7},
    {"draw_triangle",
     [](HANDLER_PARAMETERS) {
         uint32_t c = draw_color();
         draw_triangle(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                       real_arg(args, 4), real_arg(args, 5), c, c, c, bool_arg(args, 6));
     },
     7},
    {"draw_triangle_color",
     [](HANDLER_PARAMETERS) {
         draw_triangle(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                       real_arg(args, 4), real_arg(args, 5), color_arg(args, 6), color_arg(args, 7),
                       color_arg(args, 8), bool_arg(args, 9));
     },
     10},
    {"draw_circle",
     [](HANDLER_PARAMETERS) {
         // The centre and radius become a bounding box. For r = 10 at (50, 50) the box is (40, 40)
         // to (60, 60). The outline flag is argument 3.
         double x = real_arg(args, 0), y = real_arg(args, 1), r = real_arg(args, 2);
         ellipse(args, x - r, y - r, x + r, y + r, draw_color(), draw_color(), 3);
     },
     4},
    {"draw_circle_color",
     [](HANDLER_PARAMETERS) {
         double x = real_arg(args, 0), y = real_arg(args, 1), r = real_arg(args, 2);
         ellipse(args, x - r, y - r, x + r, y + r, color_arg(args, 3), color_arg(args, 4), 5);
     },
     6},
    {"draw_ellipse",
     [](HANDLER_PARAMETERS) {
         ellipse(args, real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                 draw_color(), draw_color(), 4);
     },
     5},
    {"draw_ellipse_color",
     [](HANDLER_PARAMETERS) {
         ellipse(args, real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                 color_arg(args, 4), color_arg(args, 5), 6);
     },
     7},
    {"draw_set_circle_precision",
     [](HANDLER_PARAMETERS) { draw_set_circle_precision(int_arg(args, 0)); }, 1},
    {"draw_arrow",
     [](HANDLER_PARAMETERS) {
         draw_arrow(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                    real_arg(args, 4));
     },
     5},
    {"draw_button",
     [](HANDLER_PARAMETERS) {
         draw_button(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                     bool_arg(args, 4));
     },
     5},
    {"draw_healthbar",
     [](HANDLER_PARAMETERS) {
         draw_healthbar(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                        real_arg(args, 4), int_arg(args, 5), int_arg(args, 6), int_arg(args, 7),
                        int_arg(args, 8), bool_arg(args, 9), bool_arg(args, 10));
     },
     11},
    {"draw_primitive_begin", [](HANDLER_PARAMETERS) { draw_primitive_begin(int_arg(args, 0), -1); },
     1},
    {"draw_primitive_begin_texture",
     [](HANDLER_PARAMETERS) { draw_primitive_begin(int_arg(args, 0), int_arg(args, 1)); }, 2},
    {"draw_vertex", [](HANDLER_PARAMETERS) { vertex_arg(args, 0, 0, draw_color()); }, 2},
    {"draw_vertex_color",
     [](HANDLER_PARAMETERS) {
         // Unlike color_arg, the alpha comes from argument 3 rather than the current drawing
         // alpha.
         vertex_arg(args, 0, 0, vertex_color(int_arg(args, 2), real_arg(args, 3)));
     },
     4},
    {"draw_vertex_texture",
     [](HANDLER_PARAMETERS) {
         vertex_arg(args, real_arg(args, 2), real_arg(args, 3), draw_color());
     },
     4},
    {"draw_vertex_texture_color",
     [](HANDLER_PARAMETERS) {
         vertex_arg(args, real_arg(args, 2), real_arg(args, 3),
                    vertex_color(int_arg(args, 4), real_arg(args, 5)));
     },
     6},
    {"draw_primitive_end", [](HANDLER_PARAMETERS) { draw_primitive_end(); }, 0},
    // Surfaces draw as backgrounds do: origin (0, 0), the surface's own size.
    {"draw_surface",
     [](HANDLER_PARAMETERS) {
         // Drawn at scale 1 in white with full alpha.
         if (int t = surface_tex(args); t >= 0)
             draw_texture_simple(t, real_arg(args, 1), real_arg(args, 2));
     },
     3},
    {"draw_surface_ext",
     [](HANDLER_PARAMETERS) {
         // Arguments are x, y, xscale, yscale, rotation, colour and alpha. Origin (0, 0) is passed
         // last.
         if (int t = surface_tex(args); t >= 0)
             draw_texture_transformed(t, int_arg(args, 6), real_arg(args, 7), real_arg(args, 1),
                                      real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
                                      real_arg(args, 5), 0, 0);
     },
     8},
    {"draw_surface_stretched",
     [](HANDLER_PARAMETERS) {
         // The target size becomes a scale. A 100-pixel-wide surface stretched to 250 gives an
         // xscale of 2.5. A width or height of 0 or less draws nothing, which also avoids a zero
         // scale.
         int t = surface_tex(args), id = int_arg(args, 0);
         double w = real_arg(args, 3), h = real_arg(args, 4);
         if (t >= 0 && w > 0 && h > 0)
             draw_texture_transformed(t, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2),
                                      w / surface_width(id), h / surface_height(id), 0, 0, 0);
     },
     5},
    {"draw_surface_stretched_ext",
     [](HANDLER_PARAMETERS) {
         int t = surface_tex(args), id = int_arg(args, 0);
         double w = real_arg(args, 3), h = real_arg(args, 4);
         // Like draw_surface_stretched, with colour and alpha taken from arguments 5 and 6.
         if (t >= 0 && w > 0 && h > 0)
             draw_texture_transformed(t, int_arg(args, 5), real_arg(args, 6), real_arg(args, 1),
                                      real_arg(args, 2), w / surface_width(id),
                                      h / surface_height(id), 0, 0, 0);
     },
     7},
    {"draw_surface_part",
     [](HANDLER_PARAMETERS) {
         // Arguments 1 to 6 are the part's left, top, width and height, then x and y. The part is
         // drawn in white at scale 1.
         if (int t = surface_tex(args); t >= 0)
             draw_texture_part(t, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2),
                               real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                               real_arg(args, 6), 1, 1, 0);
     },
     7},
    {"draw_surface_part_ext",
     [](HANDLER_PARAMETERS) {
         // Adds xscale and yscale at 7 and 8, and the colour and alpha at 9 and 10.
         if (int t = surface_tex(args); t >= 0)
             draw_texture_part(t, int_arg(args, 9), real_arg(args, 10), real_arg(args, 1),
                               real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
                               real_arg(args, 5), real_arg(args, 6), real_arg(args, 7),
                               real_arg(args, 8), 0);
     },
     11},
    {"draw_surface_general",
     [](HANDLER_PARAMETERS) {
         // The four corner colours are arguments 10 to 13, and the alpha is argument 14.
         if (int t = surface_tex(args); t >= 0)
             draw_texture_general(t, int_arg(args, 10), int_arg(args, 11), int_arg(args, 12),
                                  int_arg(args, 13), real_arg(args, 14), real_arg(args, 1),
                                  real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
                                  real_arg(args, 5), real_arg(args, 6), real_arg(args, 7),
                                  real_arg(args, 8), real_arg(args, 9));
     },
     15},
    {"draw_surface_tiled",
     [](HANDLER_PARAMETERS) {
         // Tiling repeats the surface in both directions, anchored at (x, y), across the room size
         // returned by draw_room_width and draw_room_height.
         if (int t = surface_tex(args); t >= 0)
             draw_texture_tiled(t, true, true, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2), 1,
                                1, 0, 0, 0, 0, draw_room_width(), draw_room_height());
     },
     3},
    {"draw_surface_tiled_ext",
     [](HANDLER_PARAMETERS) {
         if (int t = surface_tex(args); t >= 0)
             draw_texture_tiled(t, true, true, int_arg(args, 5), real_arg(args, 6),
                                real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                                real_arg(args, 4), 0, 0, 0, 0, draw_room_width(),
                                draw_room_height());
     },
     7},
};

} // namespace

void set_screen_redraw_hook(void (*hook)()) {
    // Replaces any earlier hook. A null pointer makes screen_redraw present without drawing the
    // room.
    g_redraw_hook = hook;
}

void register_graphics_functions() {
    // The three tables must be registered before scripts can call these built-ins by name.
    register_functions(kWindowFunctions);
    register_functions(kSurfaceFunctions);
    register_functions(kDrawFunctions);
}
