#pragma once
// The drawing part of the graphics state: colour, alpha, depth, the room size, the circle
// tables of the current precision and the vertices of the primitive being built.
#include "runner/graphics/drawing.h"

#include <cstdint>
#include <vector>

struct RDrawState {
    // Precision 24, room for a full primitive batch.
    RDrawState();
    // Fills the circle tables with `segments` (4..64) points around the unit circle.
    void set_circle_precision(int segments);

    uint32_t color = 0xFF000000;
    double alpha = 1.0;
    double depth = 0.0;
    int room_width = 640, room_height = 480;
    int precision = 0;
    double cosines[65] = {};
    double sines[65] = {};
    int batch_kind = 0;
    int batch_texture = -1;
    std::vector<device::Vertex> batch;
};
