#pragma once
// The 3D part of the graphics state: the primitive batch scripts build vertex by vertex, the
// stack of world transformations and the game's models. The render states of 3D mode live in
// the render-state record (graphics_device.h), the world matrix and the lights on the device.
#include "runner/graphics/three_d_models.h"
#include "runner/platform/device.h"

#include <array>
#include <memory>
#include <vector>

// A 4 × 4 matrix in the row-vector layout of the device.
using RMatrix = std::array<float, 16>;

struct ThreeDState {
    int batch_kind = 0;
    int batch_texture = -1;
    std::vector<device::Vertex3D> batch;
    std::vector<RMatrix> transform_stack;
    std::vector<std::unique_ptr<C3DModel>> models; // null: a free slot
};
