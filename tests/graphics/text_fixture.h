#pragma once
// Shared set-up of the text tests: the text and font functions registered and the font list
// handed to text drawing once, the graphics state and font list emptied before each test, and a
// "block" font whose glyphs are solid rectangles of known sizes, so positions and measures can
// be checked to the pixel.
#include "runner/graphics/builtins_text.h"
#include "runner/graphics/graphics_state.h"
#include "runner/graphics/text.h"
#include "runner/resources/font.h"
#include "runner/resources/sprite_list.h"
#include "tests/graphics/graphics_fixture.h"

#include <memory>

class TextTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        static const bool registered = [] {
            register_text_functions();
            register_font_functions();
            install_font_loader();
            return true;
        }();
        (void)registered;
        font_list_clear();
        sprite_clear_all();
    }
    void TearDown() override {
        font_list_clear();
        sprite_clear_all();
        graphics_state().reset();
    }
};

// Line height 10; characters 32..127 advance 5 with a 4 × 10 solid cell, except 'i' (advance 2,
// cell 1 wide), 'W' (advance 9, cell 8 wide) and the space (advance 5, no cell).
inline std::unique_ptr<CFont> block_font(int first = 32, int last = 127) {
    auto font = std::make_unique<CFont>();
    font->m_name = "block"; // a stored font gets a texture only when it has a name
    font->m_first = first;
    font->m_last = last;
    font->m_sheet_width = 8;
    font->m_sheet_height = 10;
    font->m_alpha.assign(80, 255);
    for (RGlyph& g : font->m_glyphs)
        g = RGlyph{0, 0, 4, 10, 5, 0};
    font->m_glyphs['i'] = RGlyph{0, 0, 1, 10, 2, 0};
    font->m_glyphs['W'] = RGlyph{0, 0, 8, 10, 9, 0};
    font->m_glyphs[' '] = RGlyph{0, 0, 0, 10, 5, 0};
    return font;
}

// Installs the block font as font 0 and makes it current.
inline void use_block_font(int first = 32, int last = 127) {
    font_set(0, block_font(first, last), "fnt_block");
    text_set_font(0);
}
