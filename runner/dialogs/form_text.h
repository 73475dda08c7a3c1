#pragma once
// Text on the program's forms in the forms' one face, with the styles a game's fonts ask for.
// The face has no bold or italic cut of its own: bold is the face drawn twice one pixel apart,
// italic is the face sheared to lean right. Rich text, the message boxes and the high-score
// table draw their styled text through here, so the styles look the same on every form.
#include "runner/platform/ui_imgui.h"

#include <string_view>

// How far an italic glyph leans right per pixel of height above the bottom of its line
// (about 11 degrees, as an italic face's letters lean).
constexpr float kItalicSlant = 0.2f;

struct RFormTextStyle {
    bool bold = false, italic = false;
};

// The style of a game's font style number: 0 normal, 1 bold, 2 italic, 3 bold italic.
inline RFormTextStyle form_text_style(int font_style) {
    return {(font_style & 1) != 0, (font_style & 2) != 0};
}

// Draws `text` from `at` (its top left) in lines `pixels` high, broken at `wrap` pixels when
// that is positive.
void draw_form_text(ImDrawList* draw, float pixels, ImVec2 at, ImU32 colour, std::string_view text,
                    RFormTextStyle style, float wrap = 0);

// Leans the glyphs drawn into `draw` since vertex `first_vertex` (text that ImGui's own widgets
// drew): the text's lines are `line_height` pixels from `top`, and each glyph leans about the
// bottom of its own line. Solid shapes drawn meanwhile (a frame, a selection) stay upright.
void lean_glyphs(ImDrawList* draw, int first_vertex, float top, float line_height);
