#pragma once
// Three-dimensional mode: switching it on and off, its render states, the 3D primitive batch
// scripts build vertex by vertex, the world transformation and its stack, the camera and the
// lights. Angles are in degrees; colours 0xBBGGRR.
#include "runner/graphics/three_d_state.h"

#include <cstdint>

// Switches 3D mode; the device is reset (dropping surfaces) when the mode changes. False, after
// showing a message and going back to 2D, when the device cannot be reset.
bool three_d_set_mode(bool on);
void three_d_set_perspective(bool on);
void three_d_set_hidden(bool on);
void three_d_set_lighting(bool on);
void three_d_set_shading(bool smooth);
void three_d_set_culling(bool on);
void three_d_set_fog(bool on, int32_t color, double start, double end);
// In 3D mode, each view starts with an empty depth buffer (its viewport's part).
void three_d_begin_view();

// --- the batch: up to kMaxBatchVertices vertices, later ones are ignored ---
void three_d_primitive_begin(int kind, int texture); // texture -1: none
void three_d_primitive_vertex(const device::Vertex3D& vertex);
void three_d_primitive_end();

// --- the world transformation ---
RMatrix matrix_identity();
RMatrix matrix_translation(double x, double y, double z);
RMatrix matrix_scaling(double x, double y, double z);
// A positive angle turns counter-clockwise as seen on the screen. A zero axis turns nothing.
RMatrix matrix_rotation(double xa, double ya, double za, double angle);
void world_set(const RMatrix& m);
// world = world × m: m applies after what the world did already.
void world_add(const RMatrix& m);
// The stack holds up to kTransformStackSize matrices; each gives false when it cannot act.
constexpr int kTransformStackSize = 1001;
bool world_stack_push();
bool world_stack_pop();
bool world_stack_top();
bool world_stack_discard();
void world_stack_clear();
bool world_stack_empty();

// --- the camera ---
void three_d_look_at(const double from[3], const double to[3], const double up[3]);
// Field of view in degrees; the projection as the left-handed perspective of the device.
void three_d_set_perspective_projection(double angle, double aspect, double znear, double zfar);

// --- lights ---
void three_d_light_direction(int index, double dx, double dy, double dz, int32_t color);
void three_d_light_point(int index, double x, double y, double z, double range, int32_t color);
void three_d_light_enable(int index, bool on);
