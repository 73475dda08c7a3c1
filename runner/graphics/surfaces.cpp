/*
 * Keeps the game's surfaces as slots in graphics_state().surfaces, each a texture from the texture
 * list together with its size. An index is a slot number, and freed slots stay in the list as
 * empty entries for reuse, so other indices never move. Every accessor looks its slot up through
 * entry(). surface_set_target and surface_reset_target switch drawing between a surface's texture
 * and the screen, setting the viewport and camera to the target's size, while surface_target
 * records which one is current.
 */
#include "runner/graphics/surfaces.h"

#include "runner/graphics/graphics_device.h"
#include "runner/graphics/graphics_state.h"
#include "runner/graphics/textures.h"
#include "runner/platform/device.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<RSurface>& surfaces() {
    return graphics_state().surfaces;
}

RSurface* entry(int index) {
    // Out-of-range or freed slots give null, so each accessor reports -1 or false instead of
    // touching an empty entry.
    if (index < 0 || index >= int(surfaces().size()) || !surfaces()[size_t(index)].exists)
        return nullptr;
    return &surfaces()[size_t(index)];
}
} // namespace

int surface_create(int width, int height) {
    size_t slot = 0;
    // The first free slot, else one past the end.
    while (slot < surfaces().size() && surfaces()[slot].exists)
        ++slot;
    int texture = texture_create(width, height, true);
    // The texture is made first, so a failure leaves the list unchanged.
    if (texture < 0) return -1;
    if (slot == surfaces().size()) surfaces().emplace_back();
    surfaces()[slot] = RSurface{texture, width, height, true};
    return int(slot);
}

void surface_free(int index) {
    RSurface* s = entry(index);
    if (!s) return;
    // Drawing returns to the screen before the target's texture goes away.
    if (index == graphics_state().surface_target) surface_reset_target();
    texture_free(s->texture);
    *s = RSurface{};
}

void surface_free_all() {
    for (int i = 0; i < int(surfaces().size()); ++i)
        surface_free(i);
}

bool surface_exists(int index) {
    return entry(index) != nullptr;
}
int surface_width(int index) {
    return entry(index) ? entry(index)->width : -1;
}
int surface_height(int index) {
    return entry(index) ? entry(index)->height : -1;
}
int surface_texture(int index) {
    return entry(index) ? entry(index)->texture : -1;
}
int surface_current_target() {
    return graphics_state().surface_target;
}

bool surface_set_target(int index) {
    RSurface* s = entry(index);
    if (!device::exists() || !s) return false;
    // Setting the current target again changes nothing.
    if (index == graphics_state().surface_target) return true;
    // A surface that is already the target is released first, which restores the screen's viewport
    // and camera.
    if (graphics_state().surface_target >= 0) surface_reset_target();
    if (!device::set_render_target(texture_handle(s->texture))) return false;
    set_viewport(0, 0, s->width, s->height);
    // The camera covers the surface in its own pixels, with the origin at the top left.
    set_view_projection(0, 0, s->width, s->height, 0);
    graphics_state().surface_target = index;
    return true;
}

bool surface_reset_target() {
    // False when drawing already goes to the screen.
    if (!device::exists() || graphics_state().surface_target < 0) return false;
    device::set_render_target(0);
    set_viewport(0, 0, device_width(), device_height());
    set_view_projection(0, 0, device_width(), device_height(), 0);
    graphics_state().surface_target = -1;
    return true;
}

CBitmap32 surface_read_pixels(int index, int x, int y, int width, int height) {
    RSurface* s = entry(index);
    if (!s) return {};
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(width, s->width - x);
    height = std::min(height, s->height - y);
    if (width <= 0 || height <= 0) return {};
    CBitmap32 b(width, height);
    if (!device::read_pixels(texture_handle(s->texture), x, y, width, height, b.pixels()))
        return {};
    return b;
}

void surface_copy_part(int destination, int x, int y, int source, int xs, int ys, int ws, int hs) {
    RSurface* to = entry(destination);
    RSurface* from = entry(source);
    if (!to || !from) return;
    // Source clipping: a negative source origin shortens the copy and moves the destination along,
    // e.g. xs = −3, ws = 10, x = 5 becomes xs = 0, ws = 7, x = 8.
    if (xs < 0) {
        ws += xs;
        x -= xs;
        xs = 0;
    }
    if (ys < 0) {
        hs += ys;
        y -= ys;
        ys = 0;
    }
    ws = std::min(ws, from->width - xs);
    hs = std::min(hs, from->height - ys);
    // The same for a negative destination origin, after the copy has been cut to the source's far
    // edges; the destination's far edges come last.
    if (x < 0) {
        xs -= x;
        ws += x;
        x = 0;
    }
    if (y < 0) {
        ys -= y;
        hs += y;
        y = 0;
    }
    ws = std::min(ws, to->width - x);
    hs = std::min(hs, to->height - y);
    // Nothing left after clipping means nothing is copied.
    if (ws <= 0 || hs <= 0) return;
    device::copy_texture_rect(texture_handle(from->texture), xs, ys, ws, hs,
                              texture_handle(to->texture), x, y);
}
