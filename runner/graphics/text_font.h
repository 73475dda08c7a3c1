#pragma once
// What text drawing asks of a font, and how a line of text is painted. The fonts themselves are
// resources, a layer above graphics: the font record implements TextFont, and the resources
// install a TextFontSource at start-up through which text drawing finds the game's fonts.
#include <cstdint>
#include <memory>
#include <string_view>

// How a line of text is painted: one colour, or a gradient across each line (c1 top-left,
// c2 top-right, c3 bottom-right, c4 bottom-left), with one alpha for all.
struct RTextPaint {
    int32_t c1 = 0xFFFFFF, c2 = 0xFFFFFF, c3 = 0xFFFFFF, c4 = 0xFFFFFF;
    double alpha = 1;
    bool gradient = false;
};

class TextFont {
  public:
    virtual ~TextFont() = default;
    // Makes the glyph texture when the device exists and the font has none yet: fonts loaded
    // before the device existed get theirs on first use.
    virtual void ensure_texture() = 0;
    virtual int line_height() const = 0;
    virtual int line_width(std::string_view line) const = 0;
    // Draws a line of text with the pen starting at (x, y), moving along the angle (degrees,
    // anticlockwise) with the glyphs scaled.
    virtual void draw_line(std::string_view line, double x, double y, double xscale, double yscale,
                           double angle, const RTextPaint& paint) const = 0;
};

// Where text drawing finds its fonts. Wiring installed once by the resources, not state: a
// state reset leaves it in place.
struct TextFontSource {
    // The font in a slot of the game's font list; null when the slot holds none.
    TextFont* (*font)(int index) = nullptr;
    // A new default font, used while no font of the game is chosen.
    std::unique_ptr<TextFont> (*make_default)() = nullptr;
};
void set_text_font_source(const TextFontSource& source);
