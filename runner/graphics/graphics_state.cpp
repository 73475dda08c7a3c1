#include "runner/graphics/graphics_state.h"

#include "runner/graphics/text_font.h"
#include "runner/platform/device.h"

GraphicsState g_graphics;

void GraphicsState::reset() {
    // The surface that is the target goes first, so that drawing goes to the screen again.
    surface_free_all();
    // The default font frees its own texture through the list, which must still hold it.
    delete text.default_font;
    text.default_font = nullptr;
    for (const RTexture& t : textures)
        if (t.exists) device::free_texture(t.texture);
    *this = GraphicsState{};
}
