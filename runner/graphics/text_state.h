#pragma once
// The text part of the graphics state: the chosen font and alignment, and the default font once
// it was made.
#include "runner/graphics/text.h"

class TextFont;

struct TextState {
    int font = -1; // -1: the default font
    int halign = kAlignLeft;
    int valign = kAlignTop;
    // Made on first need and freed by the graphics state's reset, never at exit: its texture
    // would go back to a texture list that may be gone by then.
    TextFont* default_font = nullptr;
};
