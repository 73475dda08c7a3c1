#include "runner/dialogs/form_text.h"

#include <algorithm>
#include <cmath>

void draw_form_text(ImDrawList* draw, float pixels, ImVec2 at, ImU32 colour, std::string_view text,
                    RFormTextStyle style, float wrap) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const int first_vertex = draw->VtxBuffer.Size;
    draw->AddText(ImGui::GetFont(), pixels, at, colour, begin, end, wrap);
    if (style.bold)
        draw->AddText(ImGui::GetFont(), pixels, {at.x + 1, at.y}, colour, begin, end, wrap);
    if (style.italic) lean_glyphs(draw, first_vertex, at.y, pixels);
}

void lean_glyphs(ImDrawList* draw, int first_vertex, float top, float line_height) {
    if (!(line_height > 0)) return;
    // Solid shapes are drawn with the font atlas's white pixel; glyphs never are.
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    ImDrawVert* vertices = draw->VtxBuffer.Data;
    const int count = draw->VtxBuffer.Size;
    for (int i = std::max(first_vertex, 0); i < count;) {
        if (vertices[i].uv.x == white.x && vertices[i].uv.y == white.y) {
            ++i;
            continue;
        }
        // ImGui draws each glyph as a quad of four vertices. Its middle lies inside its line
        // however the glyph sits in it, which tells the line apart from the one below.
        const int quad_end = std::min(i + 4, count);
        float highest = vertices[i].pos.y, lowest = highest;
        for (int j = i; j < quad_end; ++j) {
            highest = std::min(highest, vertices[j].pos.y);
            lowest = std::max(lowest, vertices[j].pos.y);
        }
        const float line = std::floor(((highest + lowest) / 2 - top) / line_height);
        const float bottom = top + (line + 1) * line_height;
        for (int j = i; j < quad_end; ++j)
            vertices[j].pos.x += (bottom - vertices[j].pos.y) * kItalicSlant;
        i = quad_end;
    }
}
