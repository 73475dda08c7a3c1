/*
 * Drives the drawing device through the device layer. create_device and reset_device clamp the
 * region to the display mode and set the viewport, camera and render states. apply_render_state
 * turns the RRenderState record into device states, so the same record can be written again after
 * every reset. Drawing goes into the region part of a screen-sized back buffer, or into a
 * surface's texture. present_region copies the region into the window at the place
 * region_destination gives, scaled for the drawable, and swaps.
 */
#include "runner/graphics/graphics_device.h"

#include "runner/graphics/display_mode.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_state.h"
#include "runner/graphics/surfaces.h"
#include "runner/graphics/textures.h"
#include "runner/platform/device.h"
#include "runner/platform/ui.h"
#include "runner/platform/window.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void set_matrix(device::Transform which, const glm::dmat4& m) {
    // GLM's column-major matrices with column vectors have the memory layout of the D3DX
    // row-major matrices with row vectors, so the floats go over as they are.
    float f[16];
    // The 16 doubles lie contiguously column by column, and each is narrowed to float in that
    // order.
    const double* d = &m[0][0];
    for (int i = 0; i < 16; ++i)
        f[i] = float(d[i]);
    device::set_transform(which, f);
}

void present_region() {
    platform::Window* window = attached_window();
    // Without a window or a device nothing is presented and the frame is dropped.
    if (!window || !device::exists()) return;
    int client_w = 0, client_h = 0, draw_w = 0, draw_h = 0;
    window_client_size(client_w, client_h);
    window->get_drawable_size(&draw_w, &draw_h);
    // A zero client or drawable size, as with a minimised window, has nothing to show.
    if (client_w <= 0 || client_h <= 0 || draw_w <= 0 || draw_h <= 0) return;
    // The destination is worked out in client units; high-DPI drawables have more pixels.
    RRect d = region_destination();
    double fx = double(draw_w) / client_w, fy = double(draw_h) / client_h;
    // Example: client 800×600 with drawable 1600×1200 gives fx = fy = 2, so destination (100, 0,
    // 800, 600) becomes (200, 0, 1600, 1200).
    device::Rect dest{int(std::lround(d.x * fx)), int(std::lround(d.y * fy)),
                      int(std::lround(d.width * fx)), int(std::lround(d.height * fy))};
    // The source is the region's rectangle at the back buffer's origin; the window colour goes
    // from 0xBBGGRR to opaque ARGB for the bands.
    device::present({0, 0, graphics_state().device_width, graphics_state().device_height}, dest,
                    draw_w, draw_h, argb_from_bgr(window_state().color, 255));
    window->swap();
}
} // namespace

RRenderState& render_state() {
    return graphics_state().render;
}

void apply_render_state() {
    const RRenderState& r = graphics_state().render;
    device::set_blend(r.blend_source, r.blend_destination);
    device::set_filter(r.interpolation);
    device::set_texture_modulate(r.color_blending);
    // Hidden-surface removal also drops fully transparent pixels, so that they leave the depth
    // buffer alone and what lies behind them still draws.
    const bool hidden = r.mode_3d && r.hidden_surface_removal;
    device::set_depth_test(hidden);
    device::set_alpha_test(hidden);
    // The states of 3D drawing are kept while 2D mode is on, but act only in 3D mode: ending
    // 3D mode gives 2D drawing back exactly as it was.
    device::set_lighting(r.mode_3d && r.lighting);
    device::set_flat_shading(r.mode_3d && !r.smooth_shading);
    device::set_culling(r.mode_3d && r.culling);
    device::set_fog(r.mode_3d && r.fog, argb_from_bgr(r.fog_color, 255), float(r.fog_start),
                    float(r.fog_end));
}

bool create_device(int region_width, int region_height, bool synchronization) {
    graphics_state().render.synchronization = synchronization;
    RDisplayMode mode = display_mode();
    // The region never exceeds the display mode: region 1024×768 on an 800×600 screen gives
    // 800×600.
    graphics_state().device_width = std::min(region_width, mode.width);
    graphics_state().device_height = std::min(region_height, mode.height);
    // The colour depth is checked before anything is created, so a refusal leaves no device
    // behind.
    if (mode.bits_per_pixel != 16 && mode.bits_per_pixel != 32) {
        platform::ui().message(
            "This program requires 16-bit (High Color) or 32-bit (Full Color) "
            "mode. Please change this in your display properties and run again.");
        return false;
    }
    // The back buffer takes the display mode's size, not the region's, so a later region change
    // needs no new device.
    if (!attached_window() || !device::create(mode.width, mode.height)) {
        platform::ui().message(
            "Failed to initialize drawing surfaces. Please check that your graphics card meets the "
            "minimum requirements and that your drivers are up-to-date. If your graphics card has "
            "little memory, try switching your computer to a lower resolution.");
        return false;
    }
    // Interval 1 waits for the vertical blank at each swap; 0 swaps at once.
    attached_window()->set_swap_interval(synchronization ? 1 : 0);
    device::clear(0);
    // Default viewport and camera over the whole region, drawing in region pixels with the origin
    // at the top left.
    set_viewport(0, 0, graphics_state().device_width, graphics_state().device_height);
    set_view_projection(0, 0, graphics_state().device_width, graphics_state().device_height, 0);
    texture_clear_all();
    // Render states go last, onto the fresh device.
    apply_render_state();
    return true;
}

bool reset_device() {
    RDisplayMode mode = display_mode();
    if (!device::exists() || mode.width <= 0 || mode.height <= 0) return false;
    // Surfaces are freed before the device is remade, and the surface target with them.
    surface_free_all();
    if (!device::reset(mode.width, mode.height)) return false;
    // The region only shrinks to fit a smaller mode; it does not grow back on a larger one.
    graphics_state().device_width = std::min(graphics_state().device_width, mode.width);
    graphics_state().device_height = std::min(graphics_state().device_height, mode.height);
    set_viewport(0, 0, graphics_state().device_width, graphics_state().device_height);
    set_view_projection(0, 0, graphics_state().device_width, graphics_state().device_height, 0);
    apply_render_state();
    return true;
}

void release_device() {
    surface_free_all();
    device::release();
    texture_clear_all();
}

bool device_exists() {
    return device::exists();
}

void set_device_region_size(int width, int height) {
    RDisplayMode mode = display_mode();
    width = std::min(width, mode.width);
    height = std::min(height, mode.height);
    // An unchanged size returns early, leaving the viewport and camera as they are.
    if (width == graphics_state().device_width && height == graphics_state().device_height) return;
    graphics_state().device_width = width;
    graphics_state().device_height = height;
    set_viewport(0, 0, width, height);
    set_view_projection(0, 0, width, height, 0);
}

int device_width() {
    return graphics_state().device_width;
}
int device_height() {
    return graphics_state().device_height;
}

void set_view_projection(double x, double y, double width, double height, double angle) {
    set_view_projection(x, y, width, height, angle,
                        graphics_state().render.mode_3d && graphics_state().render.perspective);
}

void set_view_projection(double x, double y, double width, double height, double angle,
                         bool perspective) {
    // The up vector is turned by the negated angle; angle 0 gives (0, 1, 0).
    double a = -angle * std::numbers::pi / 180.0;
    glm::dvec3 up(std::sin(a), std::cos(a), 0.0);
    glm::dvec3 target(x + width / 2, y + height / 2, 0.0);
    glm::dmat4 view, projection;
    if (perspective) {
        // The eye sits width units in front of the centre. The frustum is 1 wide at near plane 1,
        // so at distance width it spans exactly width × height, and the plane z = 0 shows the same
        // rectangle as the flat camera.
        glm::dvec3 eye(target.x, target.y, -width);
        view = glm::lookAtLH(eye, target, up);
        double h = height / width;
        projection = glm::frustumLH_ZO(-0.5, 0.5, -h / 2, h / 2, 1.0, 32000.0);
    } else {
        // Far enough back that depths from −15999 to 16000 lie between the near plane 1 and the
        // far plane 32000.
        glm::dvec3 eye(target.x, target.y, -16000.0);
        view = glm::lookAtLH(eye, target, up);
        // The negative height turns the y axis downwards: room y grows down the screen.
        projection = glm::orthoLH_ZO(-width / 2, width / 2, height / 2, -height / 2, 1.0, 32000.0);
    }
    set_matrix(device::Transform::view, view);
    set_matrix(device::Transform::projection, projection);
}

void set_viewport(int x, int y, int width, int height) {
    device::set_viewport(x, y, width, height);
}

// The GL device has no scene brackets; a frame is whatever was drawn between presents.
void begin_scene() {}

void end_scene_and_present() {
    present_region();
}

void repaint() {
    present_region();
}

void set_synchronization(bool on) {
    graphics_state().render.synchronization = on;
    // Remembered in the record even without a window; the window's interval is set when there is
    // one.
    if (platform::Window* window = attached_window()) window->set_swap_interval(on ? 1 : 0);
}

CBitmap32 read_region_pixels(int x, int y, int width, int height) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    // The rectangle is clipped to the region, so nothing outside it is read.
    width = std::min(width, graphics_state().device_width - x);
    height = std::min(height, graphics_state().device_height - y);
    if (width <= 0 || height <= 0 || !device::exists()) return {};
    CBitmap32 b(width, height);
    // Handle 0 is the one surface_reset_target passes to draw to the screen again.
    if (!device::read_pixels(0, x, y, width, height, b.pixels())) return {};
    // The back buffer keeps no alpha of its own (X8R8G8B8): the picture is opaque.
    for (int i = 0; i < width * height; ++i)
        b.pixels()[i] |= 0xFF000000u;
    return b;
}

CBitmap32 read_whole_region() {
    return read_region_pixels(0, 0, graphics_state().device_width, graphics_state().device_height);
}

int32_t read_region_pixel(int x, int y) {
    // Negative coordinates are refused here, since read_region_pixels would move them to pixel 0.
    if (x < 0 || y < 0) return 0;
    CBitmap32 b = read_region_pixels(x, y, 1, 1);
    return b.exists() ? bgr_from_argb(b.pixel(0, 0)) : 0;
}
