#pragma once
// Everything the graphics keep while a game runs, in one record with one reset: the render
// states and the device's region size, the window's remembered geometry, the region and the
// view mappings, the drawing state, the surface and texture lists, the text state and the 3D
// batch, transformation stack and models.
//
// Wiring installed once by higher layers stays outside it, since a reset must not undo it: the
// window the graphics draw into (attach_window), the screen-redraw hook and the text font
// source.
#include "runner/graphics/draw_state.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/surfaces.h"
#include "runner/graphics/text_state.h"
#include "runner/graphics/textures.h"
#include "runner/graphics/three_d_state.h"

#include <vector>

struct GraphicsState {
    RRenderState render;
    int device_width = 640, device_height = 480;
    RWindowState window;
    RRegionState region;
    RViewMapping views[kViewMappings];
    int drawing_view = -1; // the view being drawn, -1 outside the drawing of views
    RDrawState draw;
    std::vector<RSurface> surfaces;
    int surface_target = -1; // -1: the screen
    std::vector<RTexture> textures;
    TextState text;
    ThreeDState three_d;

    // Frees the default font and every texture and surface on the device, then puts every
    // field back to its value at start-up. The render states are not written to the device.
    void reset();
};

// Drawing is a hot path: the record is a plain global, reached without a call.
extern GraphicsState g_graphics;
inline GraphicsState& graphics_state() {
    return g_graphics;
}
