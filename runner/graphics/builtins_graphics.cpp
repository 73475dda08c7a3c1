#include "runner/graphics/builtins_graphics.h"

#include "runner/graphics/display_mode.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/surfaces.h"
#include "runner/graphics/textures.h"
#include "runner/platform/window.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <algorithm>
#include <string>

// Every handler has the one shape of the registry; these read its arguments.
#define HANDLER [](CInstance*, CInstance*, int, RValue& result, RValue* args)

namespace {

void (*g_redraw_hook)() = nullptr;

int int_arg(RValue* args, int i) {
    return round_to_int(args[i].real());
}
double real_arg(RValue* args, int i) {
    return args[i].real();
}
bool bool_arg(RValue* args, int i) {
    return args[i].real() >= 0.5;
}
// File names of games may use either separator.
std::string file_arg(RValue* args, int i) {
    std::string name = args[i].str();
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

platform::Window* window() {
    return attached_window();
}

// Window functions that change the geometry remember it, change their field, then apply it.
template <typename Change> void change_geometry(Change change) {
    remember_geometry();
    change(window_state());
    apply_geometry();
}

int mouse_x() {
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
    int rx = 0, ry = 0;
    window_to_region(mouse_x(), mouse_y(), rx, ry);
    region_to_room(view, rx, ry, x, y);
}
void views_mouse(int& x, int& y) {
    int rx = 0, ry = 0;
    window_to_region(mouse_x(), mouse_y(), rx, ry);
    region_to_room_through_views(rx, ry, x, y);
}
void set_view_mouse(int view, double x, double y) {
    int rx = 0, ry = 0, wx = 0, wy = 0;
    room_to_region(view, x, y, rx, ry);
    region_to_window(rx, ry, wx, wy);
    warp_mouse(wx, wy);
}

void display_set(RValue& result, RDisplayMode mode) {
    result = display_change(mode, false) ? 1.0 : 0.0;
}

void save_region(const std::string& name, int x, int y, int w, int h) {
    if (name.empty()) {
        action_error("Trying to save screen to empty image file name.", false);
        return;
    }
    CBitmap32 b = read_region_pixels(x, y, w, h);
    if (b.exists()) b.save_bmp(name);
}

// --- display, window and screen ---
const RFunctionEntry kWindowFunctions[] = {{"display_get_width", HANDLER{result = screen_width();
} // namespace
, 0
}
, {"display_get_height", HANDLER{result = screen_height();
}
, 0
}
, {"display_get_colordepth", HANDLER{result = display_mode().bits_per_pixel;
}
, 0
}
, {"display_get_frequency", HANDLER{result = display_mode().frequency;
}
, 0
}
, {"display_set_size", HANDLER{display_set(result, {int_arg(args, 0), int_arg(args, 1), 0, 0});
}
, 2
}
, {"display_set_colordepth", HANDLER{display_set(result, {0, 0, int_arg(args, 0), 0});
}
, 1
}
, {"display_set_frequency", HANDLER{display_set(result, {0, 0, 0, int_arg(args, 0)});
}
, 1
}
, {"display_set_all", HANDLER{display_set(result, {int_arg(args, 0), int_arg(args, 1),
                                                   int_arg(args, 3), int_arg(args, 2)});
}
, 4
}
, {"display_test_all",
   HANDLER{RDisplayMode m{int_arg(args, 0), int_arg(args, 1), int_arg(args, 3), int_arg(args, 2)};
result = display_change(m, true) ? 1.0 : 0.0;
}
, 4
}
, {"display_reset", HANDLER{display_restore();
}
, 0
}
, {"display_mouse_get_x", HANDLER{int x = 0, y = 0;
platform::get_global_mouse(&x, &y);
result = x;
}
, 0
}
, {"display_mouse_get_y", HANDLER{int x = 0, y = 0;
platform::get_global_mouse(&x, &y);
result = y;
}
, 0
}
, {"display_mouse_set", HANDLER{platform::warp_global_mouse(int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"window_set_visible", HANDLER{bool b = bool_arg(args, 0);
change_geometry([b](RWindowState& w) { w.visible = b; });
remember_geometry();
}
, 1
}
, {"window_get_visible", HANDLER{result = window_state().visible ? 1.0 : 0.0;
}
, 0
}
, {"window_set_fullscreen", HANDLER{bool b = bool_arg(args, 0);
if (b != window_state().fullscreen) change_geometry([b](RWindowState& w) { w.fullscreen = b; });
}
, 1
}
, {"window_get_fullscreen", HANDLER{result = window_state().fullscreen ? 1.0 : 0.0;
}
, 0
}
, {"window_set_showborder", HANDLER{bool b = bool_arg(args, 0);
change_geometry([b](RWindowState& w) { w.show_border = b; });
}
, 1
}
, {"window_get_showborder", HANDLER{result = window_state().show_border ? 1.0 : 0.0;
}
, 0
}
, {"window_set_showicons", HANDLER{bool b = bool_arg(args, 0);
change_geometry([b](RWindowState& w) { w.show_icons = b; });
}
, 1
}
, {"window_get_showicons", HANDLER{result = window_state().show_icons ? 1.0 : 0.0;
}
, 0
}
, {"window_set_stayontop", HANDLER{window_state().stay_on_top = bool_arg(args, 0);
if (window()) window()->set_always_on_top(window_state().stay_on_top);
}
, 1
}
, {"window_get_stayontop", HANDLER{result = window_state().stay_on_top ? 1.0 : 0.0;
}
, 0
}
, {"window_set_sizeable", HANDLER{bool b = bool_arg(args, 0);
change_geometry([b](RWindowState& w) { w.sizeable = b; });
}
, 1
}
, {"window_get_sizeable", HANDLER{result = window_state().sizeable ? 1.0 : 0.0;
}
, 0
}
, {"window_set_caption", HANDLER{if (window()) window()->set_caption(args[0].str());
}
, 1
}
, {"window_get_caption", HANDLER{result = window() ? window()->caption() : std::string();
}
, 0
}
, {"window_set_cursor", HANDLER{window_set_cursor(int_arg(args, 0));
}
, 1
}
, {"window_get_cursor", HANDLER{result = window_state().cursor;
}
, 0
}
, {"window_set_color", HANDLER{window_state().color = int_arg(args, 0);
window_paint();
}
, 1
}
, {"window_get_color", HANDLER{result = window_state().color;
}
, 0
}
, {"window_set_position", HANDLER{remember_geometry();
window_set_client_position(int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"window_set_size", HANDLER{remember_geometry();
window_set_client_size(int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"window_set_rectangle", HANDLER{remember_geometry();
window_set_client_position(int_arg(args, 0), int_arg(args, 1));
window_set_client_size(int_arg(args, 2), int_arg(args, 3));
}
, 4
}
, {"window_center", HANDLER{remember_geometry();
window_center_on_screen();
}
, 0
}
, {"window_default", HANDLER{remember_geometry();
window_set_default();
}
, 0
}
, {"window_get_x", HANDLER{int x = window_state().x, y = 0;
if (window()) window()->get_position(&x, &y);
result = x;
}
, 0
}
, {"window_get_y", HANDLER{int x = 0, y = window_state().y;
if (window()) window()->get_position(&x, &y);
result = y;
}
, 0
}
, {"window_get_width", HANDLER{int w = 0, h = 0;
window_client_size(w, h);
result = w;
}
, 0
}
, {"window_get_height", HANDLER{int w = 0, h = 0;
window_client_size(w, h);
result = h;
}
, 0
}
, {"window_set_region_size", HANDLER{remember_geometry();
window_set_region_size(int_arg(args, 0), int_arg(args, 1), bool_arg(args, 2));
}
, 3
}
, {"window_get_region_width", HANDLER{result = region_state().width;
}
, 0
}
, {"window_get_region_height", HANDLER{result = region_state().height;
}
, 0
}
, {"window_set_region_scale", HANDLER{remember_geometry();
window_set_region_scale(real_arg(args, 0), bool_arg(args, 1));
}
, 2
}
, {"window_get_region_scale", HANDLER{result = region_state().scale;
}
, 0
}
, {"window_mouse_get_x", HANDLER{result = mouse_x();
}
, 0
}
, {"window_mouse_get_y", HANDLER{result = mouse_y();
}
, 0
}
, {"window_mouse_set", HANDLER{warp_mouse(int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"window_view_mouse_get_x", HANDLER{int x = 0, y = 0;
view_mouse(int_arg(args, 0), x, y);
result = x;
}
, 1
}
, {"window_view_mouse_get_y", HANDLER{int x = 0, y = 0;
view_mouse(int_arg(args, 0), x, y);
result = y;
}
, 1
}
, {"window_view_mouse_set",
   HANDLER{set_view_mouse(int_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
}
, 3
}
, {"window_views_mouse_get_x", HANDLER{int x = 0, y = 0;
views_mouse(x, y);
result = x;
}
, 0
}
, {"window_views_mouse_get_y", HANDLER{int x = 0, y = 0;
views_mouse(x, y);
result = y;
}
, 0
}
, {"window_views_mouse_set", HANDLER{int view = -1;
for (int i = 0; i < kViewMappings && view < 0; ++i)
    if (view_mapping(i).used) view = i;
set_view_mouse(view, real_arg(args, 0), real_arg(args, 1));
}
, 2
}
, {"set_synchronization", HANDLER{set_synchronization(bool_arg(args, 0));
}
, 1
}
, {"set_automatic_draw", HANDLER{render_state().automatic_draw = bool_arg(args, 0);
}
, 1
}
, {"screen_redraw", HANDLER{if (g_redraw_hook) g_redraw_hook();
end_scene_and_present();
begin_scene();
}
, 0
}
, {"screen_refresh", HANDLER{repaint();
}
, 0
}
,
    // No portable vertical-blank wait exists under the window system; presenting with
    // synchronization on waits for it instead.
    {"screen_wait_vsync", HANDLER{}, 0},
    {"screen_save", HANDLER{save_region(file_arg(args, 0), 0, 0, device_width(), device_height());
}
, 1
}
, {"screen_save_part", HANDLER{save_region(file_arg(args, 0), int_arg(args, 1), int_arg(args, 2),
                                           int_arg(args, 3), int_arg(args, 4));
}
, 5
}
, {"draw_getpixel", HANDLER{int rx = 0, ry = 0;
room_to_region(drawing_view(), real_arg(args, 0), real_arg(args, 1), rx, ry);
result = read_region_pixel(rx, ry);
}
, 2
}
,
}
;

// --- textures and surfaces ---
bool surface_missing(int id) {
    if (surface_exists(id)) return false;
    action_error("Trying to use non-existing surface.", false);
    return true;
}

void save_surface(int id, const std::string& name, int x, int y, int w, int h) {
    if (surface_missing(id)) return;
    if (name.empty()) {
        action_error("Trying to save surface to empty image file name.", false);
        return;
    }
    CBitmap32 b = surface_read_pixels(id, x, y, w, h);
    if (b.exists()) b.save_bmp(name);
}

const RFunctionEntry kSurfaceFunctions[] = {
    {"texture_exists", HANDLER{result = texture_exists(int_arg(args, 0)) ? 1.0 : 0.0;
}
, 1
}
, {"texture_get_width", HANDLER{result = texture_width_fraction(int_arg(args, 0));
}
, 1
}
, {"texture_get_height", HANDLER{result = texture_height_fraction(int_arg(args, 0));
}
, 1
}
,
    // The GL driver keeps textures resident itself: preloading and priorities have no effect.
    {"texture_preload", HANDLER{}, 1}, {"texture_set_priority", HANDLER{}, 2},
    {"texture_set_interpolation", HANDLER{draw_set_interpolation(bool_arg(args, 0));
}
, 1
}
, {"texture_set_blending", HANDLER{draw_set_color_blending(bool_arg(args, 0));
}
, 1
}
, {"texture_set_repeat", HANDLER{draw_set_repeat(bool_arg(args, 0));
}
, 1
}
, {"surface_create", HANDLER{result = surface_create(int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"surface_free", HANDLER{surface_free(int_arg(args, 0));
}
, 1
}
, {"surface_exists", HANDLER{result = surface_exists(int_arg(args, 0)) ? 1.0 : 0.0;
}
, 1
}
, {"surface_get_width", HANDLER{result = surface_width(int_arg(args, 0));
}
, 1
}
, {"surface_get_height", HANDLER{result = surface_height(int_arg(args, 0));
}
, 1
}
, {"surface_get_texture", HANDLER{result = surface_texture(int_arg(args, 0));
}
, 1
}
, {"surface_set_target", HANDLER{result = surface_set_target(int_arg(args, 0)) ? 1.0 : 0.0;
}
, 1
}
, {"surface_reset_target", HANDLER{result = surface_reset_target() ? 1.0 : 0.0;
}
, 0
}
, {"surface_getpixel", HANDLER{int id = int_arg(args, 0);
if (surface_missing(id)) return;
CBitmap32 b = surface_read_pixels(id, int_arg(args, 1), int_arg(args, 2), 1, 1);
if (b.exists() && int_arg(args, 1) >= 0 && int_arg(args, 2) >= 0)
    result = bgr_from_argb(b.pixel(0, 0));
}
, 3
}
, {"surface_save", HANDLER{int id = int_arg(args, 0);
save_surface(id, file_arg(args, 1), 0, 0, surface_width(id), surface_height(id));
}
, 2
}
, {"surface_save_part", HANDLER{save_surface(int_arg(args, 0), file_arg(args, 1), int_arg(args, 2),
                                             int_arg(args, 3), int_arg(args, 4), int_arg(args, 5));
}
, 6
}
, {"surface_copy", HANDLER{int dest = int_arg(args, 0), src = int_arg(args, 3);
if (surface_missing(dest) || surface_missing(src)) return;
surface_copy_part(dest, int_arg(args, 1), int_arg(args, 2), src, 0, 0, surface_width(src),
                  surface_height(src));
}
, 4
}
, {"surface_copy_part", HANDLER{int dest = int_arg(args, 0), src = int_arg(args, 3);
if (surface_missing(dest) || surface_missing(src)) return;
surface_copy_part(dest, int_arg(args, 1), int_arg(args, 2), src, int_arg(args, 4), int_arg(args, 5),
                  int_arg(args, 6), int_arg(args, 7));
}
, 8
}
,
}
;

// --- drawing ---
uint32_t draw_color() {
    return draw_vertex_argb();
}
uint32_t color_arg(RValue* args, int i) {
    return vertex_color(int_arg(args, i), draw_get_alpha());
}

void ellipse(RValue* args, double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
             int outline_arg) {
    draw_ellipse(x1, y1, x2, y2, c1, c2, bool_arg(args, outline_arg));
}

void vertex_arg(RValue* args, double u, double v, uint32_t color) {
    draw_primitive_vertex(real_arg(args, 0), real_arg(args, 1), u, v, color);
}

// The surface's texture, or -1 after reporting a surface that does not exist.
int surface_tex(RValue* args) {
    int id = int_arg(args, 0);
    return surface_missing(id) ? -1 : surface_texture(id);
}

const RFunctionEntry kDrawFunctions[] = {
    {"draw_set_color", HANDLER{draw_set_color(int_arg(args, 0));
}
, 1
}
, {"draw_set_alpha", HANDLER{draw_set_alpha(real_arg(args, 0));
}
, 1
}
, {"draw_get_color", HANDLER{result = draw_get_color();
}
, 0
}
, {"draw_get_alpha", HANDLER{result = draw_get_alpha();
}
, 0
}
, {"make_color", HANDLER{result = double(int_arg(args, 0)) + int_arg(args, 1) * 256.0 +
                                  int_arg(args, 2) * 65536.0;
}
, 3
}
, {"make_color_rgb", HANDLER{result = double(int_arg(args, 0)) + int_arg(args, 1) * 256.0 +
                                      int_arg(args, 2) * 65536.0;
}
, 3
}
, {"make_color_hsv",
   HANDLER{result = make_color_hsv(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
}
, 3
}
, {"color_get_red", HANDLER{result = int_arg(args, 0) & 0xFF;
}
, 1
}
, {"color_get_green", HANDLER{result = (int_arg(args, 0) >> 8) & 0xFF;
}
, 1
}
, {"color_get_blue", HANDLER{result = (int_arg(args, 0) >> 16) & 0xFF;
}
, 1
}
, {"color_get_hue", HANDLER{result = color_get_hue(int_arg(args, 0));
}
, 1
}
, {"color_get_saturation", HANDLER{result = color_get_saturation(int_arg(args, 0));
}
, 1
}
, {"color_get_value", HANDLER{result = color_get_value(int_arg(args, 0));
}
, 1
}
, {"merge_color",
   HANDLER{result = merge_color(int_arg(args, 0), int_arg(args, 1), real_arg(args, 2));
}
, 3
}
, {"draw_set_blend_mode", HANDLER{draw_set_blend_mode(int_arg(args, 0));
}
, 1
}
, {"draw_set_blend_mode_ext", HANDLER{draw_set_blend_factors(int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"draw_clear", HANDLER{draw_clear(int_arg(args, 0));
}
, 1
}
, {"draw_clear_alpha", HANDLER{draw_clear_alpha(int_arg(args, 0), real_arg(args, 1));
}
, 2
}
, {"draw_point", HANDLER{draw_point(real_arg(args, 0), real_arg(args, 1), draw_color());
}
, 2
}
, {"draw_point_color", HANDLER{draw_point(real_arg(args, 0), real_arg(args, 1), color_arg(args, 2));
}
, 3
}
, {"draw_line", HANDLER{draw_line(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                  real_arg(args, 3), draw_color(), draw_color());
}
, 4
}
, {"draw_line_color", HANDLER{draw_line(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                        real_arg(args, 3), color_arg(args, 4), color_arg(args, 5));
}
, 6
}
, {"draw_line_width",
   HANDLER{draw_line_width(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                           real_arg(args, 3), real_arg(args, 4), draw_color(), draw_color());
}
, 5
}
, {"draw_line_width_color",
   HANDLER{draw_line_width(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                           real_arg(args, 3), real_arg(args, 4), color_arg(args, 5),
                           color_arg(args, 6));
}
, 7
}
, {"draw_rectangle", HANDLER{uint32_t c = draw_color();
draw_rectangle(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3), c, c, c,
               c, bool_arg(args, 4));
}
, 5
}
, {"draw_rectangle_color",
   HANDLER{draw_rectangle(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                          real_arg(args, 3), color_arg(args, 4), color_arg(args, 5),
                          color_arg(args, 6), color_arg(args, 7), bool_arg(args, 8));
}
, 9
}
, {"draw_roundrect",
   HANDLER{draw_roundrect(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                          real_arg(args, 3), draw_color(), draw_color(), bool_arg(args, 4));
}
, 5
}
, {"draw_roundrect_color",
   HANDLER{draw_roundrect(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                          real_arg(args, 3), color_arg(args, 4), color_arg(args, 5),
                          bool_arg(args, 6));
}
, 7
}
, {"draw_triangle", HANDLER{uint32_t c = draw_color();
draw_triangle(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
              real_arg(args, 4), real_arg(args, 5), c, c, c, bool_arg(args, 6));
}
, 7
}
, {"draw_triangle_color",
   HANDLER{draw_triangle(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                         real_arg(args, 4), real_arg(args, 5), color_arg(args, 6),
                         color_arg(args, 7), color_arg(args, 8), bool_arg(args, 9));
}
, 10
}
, {"draw_circle",
   HANDLER{double x = real_arg(args, 0), y = real_arg(args, 1), r = real_arg(args, 2);
ellipse(args, x - r, y - r, x + r, y + r, draw_color(), draw_color(), 3);
}
, 4
}
, {"draw_circle_color",
   HANDLER{double x = real_arg(args, 0), y = real_arg(args, 1), r = real_arg(args, 2);
ellipse(args, x - r, y - r, x + r, y + r, color_arg(args, 3), color_arg(args, 4), 5);
}
, 6
}
, {"draw_ellipse", HANDLER{ellipse(args, real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                   real_arg(args, 3), draw_color(), draw_color(), 4);
}
, 5
}
, {"draw_ellipse_color",
   HANDLER{ellipse(args, real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                   color_arg(args, 4), color_arg(args, 5), 6);
}
, 7
}
, {"draw_set_circle_precision", HANDLER{draw_set_circle_precision(int_arg(args, 0));
}
, 1
}
, {"draw_arrow", HANDLER{draw_arrow(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                    real_arg(args, 3), real_arg(args, 4));
}
, 5
}
, {"draw_button", HANDLER{draw_button(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                      real_arg(args, 3), bool_arg(args, 4));
}
, 5
}
, {"draw_healthbar", HANDLER{draw_healthbar(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                            real_arg(args, 3), real_arg(args, 4), int_arg(args, 5),
                                            int_arg(args, 6), int_arg(args, 7), int_arg(args, 8),
                                            bool_arg(args, 9), bool_arg(args, 10));
}
, 11
}
, {"draw_primitive_begin", HANDLER{draw_primitive_begin(int_arg(args, 0), -1);
}
, 1
}
, {"draw_primitive_begin_texture", HANDLER{draw_primitive_begin(int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"draw_vertex", HANDLER{vertex_arg(args, 0, 0, draw_color());
}
, 2
}
, {"draw_vertex_color",
   HANDLER{vertex_arg(args, 0, 0, vertex_color(int_arg(args, 2), real_arg(args, 3)));
}
, 4
}
, {"draw_vertex_texture",
   HANDLER{vertex_arg(args, real_arg(args, 2), real_arg(args, 3), draw_color());
}
, 4
}
, {"draw_vertex_texture_color",
   HANDLER{vertex_arg(args, real_arg(args, 2), real_arg(args, 3),
                      vertex_color(int_arg(args, 4), real_arg(args, 5)));
}
, 6
}
, {"draw_primitive_end", HANDLER{draw_primitive_end();
}
, 0
}
,
    // Surfaces draw as backgrounds do: origin (0, 0), the surface's own size.
    {"draw_surface", HANDLER{if (int t = surface_tex(args); t >= 0)
                                 draw_texture_simple(t, real_arg(args, 1), real_arg(args, 2));
}
, 3
}
, {"draw_surface_ext",
   HANDLER{if (int t = surface_tex(args); t >= 0) draw_texture_transformed(
       t, int_arg(args, 6), real_arg(args, 7), real_arg(args, 1), real_arg(args, 2),
       real_arg(args, 3), real_arg(args, 4), real_arg(args, 5), 0, 0);
}
, 8
}
, {"draw_surface_stretched", HANDLER{int t = surface_tex(args), id = int_arg(args, 0);
double w = real_arg(args, 3), h = real_arg(args, 4);
if (t >= 0 && w > 0 && h > 0)
    draw_texture_transformed(t, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2),
                             w / surface_width(id), h / surface_height(id), 0, 0, 0);
}
, 5
}
, {"draw_surface_stretched_ext", HANDLER{int t = surface_tex(args), id = int_arg(args, 0);
double w = real_arg(args, 3), h = real_arg(args, 4);
if (t >= 0 && w > 0 && h > 0)
    draw_texture_transformed(t, int_arg(args, 5), real_arg(args, 6), real_arg(args, 1),
                             real_arg(args, 2), w / surface_width(id), h / surface_height(id), 0, 0,
                             0);
}
, 7
}
, {"draw_surface_part", HANDLER{if (int t = surface_tex(args); t >= 0) draw_texture_part(
                            t, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                            real_arg(args, 4), real_arg(args, 5), real_arg(args, 6), 1, 1, 0);
}
, 7
}
, {"draw_surface_part_ext",
   HANDLER{if (int t = surface_tex(args); t >= 0) draw_texture_part(
       t, int_arg(args, 9), real_arg(args, 10), real_arg(args, 1), real_arg(args, 2),
       real_arg(args, 3), real_arg(args, 4), real_arg(args, 5), real_arg(args, 6),
       real_arg(args, 7), real_arg(args, 8), 0);
}
, 11
}
, {"draw_surface_general",
   HANDLER{if (int t = surface_tex(args); t >= 0) draw_texture_general(
       t, int_arg(args, 10), int_arg(args, 11), int_arg(args, 12), int_arg(args, 13),
       real_arg(args, 14), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
       real_arg(args, 4), real_arg(args, 5), real_arg(args, 6), real_arg(args, 7),
       real_arg(args, 8), real_arg(args, 9));
}
, 15
}
, {"draw_surface_tiled", HANDLER{if (int t = surface_tex(args); t >= 0) draw_texture_tiled(
                             t, true, true, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2), 1, 1,
                             0, 0, 0, 0, draw_room_width(), draw_room_height());
}
, 3
}
, {"draw_surface_tiled_ext",
   HANDLER{if (int t = surface_tex(args); t >= 0) draw_texture_tiled(
       t, true, true, int_arg(args, 5), real_arg(args, 6), real_arg(args, 1), real_arg(args, 2),
       real_arg(args, 3), real_arg(args, 4), 0, 0, 0, 0, draw_room_width(), draw_room_height());
}
, 7
}
,
}
;

} // namespace

void set_screen_redraw_hook(void (*hook)()) {
    g_redraw_hook = hook;
}

void register_graphics_functions() {
    register_functions(kWindowFunctions);
    register_functions(kSurfaceFunctions);
    register_functions(kDrawFunctions);
}
