/*
 * Switches between 2D and 3D through the render state and a device reset, and passes the other 3D
 * switches to the render state. Scripts build a primitive with three_d_primitive_begin, then
 * vertices, then three_d_primitive_end, which hands the gathered vertices to the device in one
 * draw; the batch lives in the graphics state's 3D part. Matrices are built in double precision
 * with GLM and narrowed to the device's float matrices, and the world stack saves and restores the
 * device's current world transform. The camera and lights are also set straight on the device.
 */
#include "runner/graphics/three_d_mode.h"

#include "runner/graphics/bitmap.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/graphics_state.h"
#include "runner/graphics/textures.h"
#include "runner/platform/ui.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <numbers>

namespace {

ThreeDState& state() {
    return graphics_state().three_d;
}

// GLM's column-major matrices with column vectors have the memory layout of the device's
// row-major matrices with row vectors, so the numbers go over as they are.
RMatrix from_glm(const glm::dmat4& m) {
    // Each of the 16 doubles is narrowed to float in memory order.
    RMatrix out;
    const double* d = glm::value_ptr(m);
    for (int i = 0; i < 16; ++i)
        out[size_t(i)] = float(d[i]);
    return out;
}
glm::mat4 to_glm(const RMatrix& m) {
    return glm::make_mat4(m.data());
}

RMatrix world() {
    RMatrix m;
    // The world transform is read back from the device each time, so the device holds the only
    // current copy.
    device::get_transform(device::Transform::world, m.data());
    return m;
}

// A colour's channels as the light's diffuse colour.
void light_color(device::Light& light, int32_t color) {
    // The low byte is red: 0x0000FF gives red 1, green 0, blue 0.
    light.red = float(color & 0xFF) / 255.0f;
    light.green = float((color >> 8) & 0xFF) / 255.0f;
    light.blue = float((color >> 16) & 0xFF) / 255.0f;
}

} // namespace

bool three_d_set_mode(bool on) {
    RRenderState& r = render_state();
    // Asking for the current mode resets nothing and succeeds.
    if (r.mode_3d == on) return true;
    r.mode_3d = on;
    r.perspective = on;
    // Leaving 3D puts the drawing depth back to 0 before the reset.
    if (!on) draw_set_depth(0);
    apply_render_state();
    if (reset_device()) return true;
    // On failure 3D mode is switched off and the device is reset again.
    platform::ui().message("Failed to use 3D mode.");
    r.mode_3d = false;
    draw_set_depth(0);
    reset_device();
    return false;
}

void three_d_set_perspective(bool on) {
    render_state().perspective = on;
}

void three_d_set_hidden(bool on) {
    render_state().hidden_surface_removal = on;
    apply_render_state();
}

void three_d_set_lighting(bool on) {
    render_state().lighting = on;
    apply_render_state();
}

void three_d_set_shading(bool smooth) {
    render_state().smooth_shading = smooth;
    apply_render_state();
}

void three_d_set_culling(bool on) {
    render_state().culling = on;
    apply_render_state();
}

void three_d_set_fog(bool on, int32_t color, double start, double end) {
    RRenderState& r = render_state();
    r.fog = on;
    r.fog_color = color;
    r.fog_start = start;
    r.fog_end = end;
    apply_render_state();
}

void three_d_begin_view() {
    // In 2D the depth buffer is left alone.
    if (render_state().mode_3d) device::clear_depth();
}

// --- the batch ---

void three_d_primitive_begin(int kind, int texture) {
    // Starting a batch drops any vertices left from the last one.
    state().batch_kind = kind;
    state().batch_texture = texture;
    state().batch.clear();
}

void three_d_primitive_vertex(const device::Vertex3D& vertex) {
    // Vertices past kMaxBatchVertices are dropped without notice.
    if (int(state().batch.size()) < kMaxBatchVertices) state().batch.push_back(vertex);
}

void three_d_primitive_end() {
    // Kinds outside 1 to 6, including the 0 a model may clamp to, draw nothing. The batch is not
    // cleared here, so a second end draws the same vertices again.
    if (state().batch_kind < 1 || state().batch_kind > 6) return;
    // A texture of -1 or one that was freed is passed as handle 0.
    device::draw_3d(device::Primitive(state().batch_kind), state().batch.data(),
                    int(state().batch.size()), texture_handle(state().batch_texture),
                    render_state().repeat);
}

// --- the world transformation ---

RMatrix matrix_identity() {
    return from_glm(glm::dmat4(1.0));
}

RMatrix matrix_translation(double x, double y, double z) {
    return from_glm(glm::translate(glm::dmat4(1.0), glm::dvec3(x, y, z)));
}

RMatrix matrix_scaling(double x, double y, double z) {
    return from_glm(glm::scale(glm::dmat4(1.0), glm::dvec3(x, y, z)));
}

RMatrix matrix_rotation(double xa, double ya, double za, double angle) {
    glm::dvec3 axis(xa, ya, za);
    // A zero axis has no direction to turn about (normalising it would give NaN everywhere).
    if (glm::length(axis) == 0.0) return matrix_identity();
    // The screen's y axis runs down: turning the other way makes positive angles turn
    // counter-clockwise as seen.
    return from_glm(glm::rotate(glm::dmat4(1.0), -angle * std::numbers::pi / 180.0, axis));
}

void world_set(const RMatrix& m) {
    device::set_transform(device::Transform::world, m.data());
}

void world_add(const RMatrix& m) {
    // Row vectors: world × m applies the world first. In GLM's column form that is m · world.
    glm::mat4 product = to_glm(m) * to_glm(world());
    device::set_transform(device::Transform::world, glm::value_ptr(product));
}

bool world_stack_push() {
    // Saves a copy of the current world matrix; at 1001 entries further pushes fail.
    if (int(state().transform_stack.size()) >= kTransformStackSize) return false;
    state().transform_stack.push_back(world());
    return true;
}

bool world_stack_pop() {
    // Pop restores the saved matrix through world_stack_top, then removes it; on an empty stack
    // the world is left as it is.
    if (!world_stack_top()) return false;
    state().transform_stack.pop_back();
    return true;
}

bool world_stack_top() {
    if (state().transform_stack.empty()) return false;
    world_set(state().transform_stack.back());
    return true;
}

bool world_stack_discard() {
    // Removes the top without changing the world transform.
    if (state().transform_stack.empty()) return false;
    state().transform_stack.pop_back();
    return true;
}

void world_stack_clear() {
    state().transform_stack.clear();
}

bool world_stack_empty() {
    return state().transform_stack.empty();
}

// --- the camera ---

void three_d_look_at(const double from[3], const double to[3], const double up[3]) {
    glm::dmat4 view =
        glm::lookAtLH(glm::dvec3(from[0], from[1], from[2]), glm::dvec3(to[0], to[1], to[2]),
                      glm::dvec3(up[0], up[1], up[2]));
    device::set_transform(device::Transform::view, from_glm(view).data());
}

void three_d_set_perspective_projection(double angle, double aspect, double znear, double zfar) {
    // The left-handed perspective with depth 0 at znear and 1 at zfar, written out: a zero
    // aspect or depth range gives infinities that draw nothing rather than stopping the game.
    const double y_scale = 1.0 / std::tan(angle * std::numbers::pi / 180.0 / 2.0);
    glm::dmat4 p(0.0);
    // GLM indexes [column][row]. With znear 1 and zfar 101, p[2][2] is 1.01 and p[3][2] is −1.01,
    // so depth 1 maps to 0 and depth 101 maps to (101 × 1.01 − 1.01) / 101 = 1.
    p[0][0] = y_scale / aspect;
    p[1][1] = y_scale;
    p[2][2] = zfar / (zfar - znear);
    // Copies the view depth into w, so the divide by w gives the perspective.
    p[2][3] = 1.0;
    p[3][2] = -znear * zfar / (zfar - znear);
    device::set_transform(device::Transform::projection, from_glm(p).data());
}

// --- lights ---

void three_d_light_direction(int index, double dx, double dy, double dz, int32_t color) {
    // Fields not set here keep device::Light's own defaults.
    device::Light light;
    light_color(light, color);
    light.x = float(dx);
    light.y = float(dy);
    light.z = float(dz);
    device::set_light(index, light);
}

void three_d_light_point(int index, double x, double y, double z, double range, int32_t color) {
    device::Light light;
    light.point = true;
    light_color(light, color);
    light.x = float(x);
    light.y = float(y);
    light.z = float(z);
    light.range = float(range);
    light.attenuation0 = 1.0f;
    // Range 200 gives an attenuation1 of 0.02; a range of 0 or less leaves it at its default.
    if (range > 0) light.attenuation1 = float(4.0 / range);
    device::set_light(index, light);
}

void three_d_light_enable(int index, bool on) {
    device::enable_light(index, on);
}
