// Fonts made while a game runs: glyph sheets rasterised from system fonts (matching, layout,
// coverage), sprite fonts, and the font_add / font_replace functions with their errors.
#include "runner/graphics/textures.h"
#include "runner/platform/system_font.h"
#include "runner/script/error_reporting.h"
#include "tests/graphics/text_fixture.h"

#include <string>
#include <vector>

namespace {

// Turns a brace list into the argument vector that call_values takes, so the case tables can mix
// reals and strings inline.
std::vector<RValue> values(std::initializer_list<RValue> list) {
    return list;
}

// Stores a sprite of `images` sub-images, each width × height and transparent except one opaque
// white pixel in row 0. The font tests use that pixel's column to predict glyph boxes, advances
// and offsets.
void install_sprite(int index, int images, int width, int height) {
    auto sprite = std::make_unique<CSprite>();
    for (int k = 0; k < images; ++k) {
        CBitmap32 image(width, height);
        // Sub-image k puts its pixel at column k mod width, so the column stays inside the image
        // even with more sub-images than columns.
        image.pixel(k % width, 0) = 0xFFFFFFFF;
        sprite->add_image(std::move(image));
    }
    sprites().set(index, std::move(sprite), "spr_" + std::to_string(index));
}

} // namespace

TEST(text_system_font, WindowsFamilyNamesFindTheirStandIns) {
    struct Case {
        const char* name;
        bool bold, italic;
        const char* file;
    };
    const Case cases[] = {
        {"Arial", false, false, "LiberationSans-Regular"},
        {"Arial", true, true, "LiberationSans-BoldItalic"},
        {"Courier New", false, false, "LiberationMono-Regular"},
        {"Times New Roman", true, false, "LiberationSerif-Bold"},
        // Characters that fontconfig's own name syntax would read as properties stay a name.
        {"Arial:bold", false, false, ""},
    };
    for (const Case& c : cases) {
        const std::string file = platform::match_font_file(c.name, c.bold, c.italic);
        // *c.file is false only for the empty stem. That case checks that the ':bold' inside the
        // name is not taken as a weight, so no bold file may be returned.
        if (*c.file)
            EXPECT_NE(file.find(c.file), std::string::npos) << c.name << ": " << file;
        else
            EXPECT_EQ(file.find("Bold"), std::string::npos) << file;
    }
}

TEST(text_system_font, SheetLayoutAndCoverage) {
    platform::GlyphSheet sheet;
    std::string error;
    ASSERT_TRUE(platform::build_glyph_sheet({"Arial", 12, false, false, 32, 127}, sheet, &error))
        << error;
    // The space's cell height is used as the line height for the checks below; at 12 points it
    // must fall between 16 and 20 pixels.
    const int line = sheet.glyphs[32].height;
    EXPECT_GE(line, 16);
    EXPECT_LE(line, 20);
    // The width starts at 128 and doubles while narrower than the height.
    EXPECT_GE(sheet.width, 128);
    // width & (width − 1) is 0 only for a power of two. For example, 256 & 255 = 0 but 192 & 191 =
    // 128.
    EXPECT_EQ(sheet.width & (sheet.width - 1), 0);
    EXPECT_GE(sheet.width, sheet.height);
    // Asserted rather than expected, so the ink sums below cannot read past the buffer.
    ASSERT_EQ(sheet.alpha.size(), size_t(sheet.width) * size_t(sheet.height));
    int last_bottom = 0;
    for (int c = 0; c < 256; ++c) {
        const platform::SheetGlyph& g = sheet.glyphs[size_t(c)];
        if (c < 32 || c > 127) {
            EXPECT_EQ(g.width, 0) << c; // outside the range: untouched
            continue;
        }
        EXPECT_EQ(g.height, line) << c;
        EXPECT_GE(g.width, 1) << c;
        EXPECT_GE(g.x, 0);
        EXPECT_LE(g.x + g.width, sheet.width) << c;
        last_bottom = std::max(last_bottom, g.y + g.height);
        // Character 32 is the first in the range and has no predecessor, so the packing check
        // starts at 33.
        if (c > 32) {
            // Left to right, one pixel apart, or at the start of a row line height + 1 lower.
            const platform::SheetGlyph& p = sheet.glyphs[size_t(c - 1)];
            if (g.y == p.y)
                EXPECT_EQ(g.x, p.x + p.width + 1) << c;
            else
                EXPECT_TRUE(g.x == 0 && g.y == p.y + line + 1) << c;
        }
    }
    EXPECT_EQ(sheet.height, last_bottom + 1);
    // Proportional: 'i' is narrower than 'W'; 'W' has ink in its cell, the space none.
    EXPECT_LT(sheet.glyphs['i'].advance, sheet.glyphs['W'].advance);
    EXPECT_GT(sheet.glyphs[' '].advance, 0);
    // Sums the alpha of every pixel in a glyph's cell. 255 * 10 equals ten fully covered pixels,
    // so 'W' must carry more ink than that.
    const auto ink = [&](int c) {
        const platform::SheetGlyph& g = sheet.glyphs[size_t(c)];
        int sum = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x)
                sum += sheet.alpha[size_t(y * sheet.width + x)];
        return sum;
    };
    EXPECT_GT(ink('W'), 255 * 10);
    EXPECT_EQ(ink(' '), 0);
    // Bold makes wider glyphs, a larger size a taller line.
    platform::GlyphSheet bold, large;
    ASSERT_TRUE(platform::build_glyph_sheet({"Arial", 12, true, false, 32, 127}, bold, nullptr));
    ASSERT_TRUE(platform::build_glyph_sheet({"Arial", 24, false, false, 32, 127}, large, nullptr));
    EXPECT_GT(bold.glyphs['m'].advance, sheet.glyphs['m'].advance);
    // Doubling the point size must make the line more than 1.5 times the 12-point line.
    EXPECT_GT(large.glyphs['A'].height, line * 3 / 2);
}

TEST(text_system_font, SizesAreClamped) {
    platform::GlyphSheet tiny, huge, largest;
    // A negative size still gives a glyph at least one pixel tall. A size above kMaxFontPointSize
    // gives the same cell as kMaxFontPointSize itself.
    ASSERT_TRUE(platform::build_glyph_sheet({"Arial", -5, false, false, 65, 66}, tiny, nullptr));
    EXPECT_GE(tiny.glyphs['A'].height, 1);
    ASSERT_TRUE(
        platform::build_glyph_sheet({"Arial", 100000, false, false, 65, 65}, huge, nullptr));
    ASSERT_TRUE(platform::build_glyph_sheet(
        {"Arial", platform::kMaxFontPointSize, false, false, 65, 65}, largest, nullptr));
    EXPECT_EQ(huge.glyphs['A'].height, largest.glyphs['A'].height);
}

TEST_F(TextTest, FontAddBuildsTheClampedRangeWithATexture) {
    const int index =
        int(call_values("font_add", values({"Arial", 12.0, 1.0, 0.0, -3.0, 300.0})).real());
    EXPECT_EQ(index, 0);
    EXPECT_EQ(font_name(0), "__newfont0");
    const CFont* font = font_get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_first, 0);
    EXPECT_EQ(font->m_last, 255);
    // Characters 0 and 255 both got cells, so the whole clamped range was rasterised.
    EXPECT_GT(font->m_glyphs[0].width, 0);
    EXPECT_GT(font->m_glyphs[255].width, 0);
    EXPECT_TRUE(texture_exists(font->m_texture));
    EXPECT_EQ(call("font_get_first", {0}).real(), 0);
    EXPECT_EQ(call("font_get_bold", {0}).real(), 1);
    // font_get_fontname gives the face name, not the generated slot name.
    EXPECT_EQ(call_values("font_get_fontname", values({0.0})).str(), "Arial");
}

TEST_F(TextTest, ReplacingAndSpriteFontErrors) {
    // Sprite 0 has five 6 × 9 sub-images, one opaque pixel each.
    install_sprite(0, 5, 6, 9);
    struct Case {
        const char* function;
        std::vector<RValue> args;
        double result;
        const char* error; // "" when none
    };
    const Case cases[] = {
        {"font_add_sprite", values({3.0, 65.0, 0.0, 0.0}), -1,
         "Trying to create font from non-existing sprite."},
        {"font_add_sprite", values({0.0, 250.0, 0.0, 1.0}), 0, ""},
        {"font_replace", values({4.0, "Arial", 10.0, 0.0, 0.0, 32.0, 127.0}), 0,
         "Trying to replace non-existing font."},
        {"font_replace_sprite", values({4.0, 0.0, 65.0, 0.0, 0.0}), 0,
         "Trying to replace non-existing font."},
        {"font_replace_sprite", values({0.0, 7.0, 65.0, 0.0, 0.0}), 0,
         "Trying to replace font from non-existing sprite."},
        {"font_replace", values({0.0, "Courier New", 10.0, 0.0, 1.0, 40.0, 50.0}), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        error_occurred() = false;
        error_last().clear();
        EXPECT_EQ(call_values(c.function, c.args).real(), c.result);
        const std::string& last = error_last();
        // Messages follow a heading that locates the error, so only the text after the last
        // newline is compared. With no newline, rfind gives npos and npos + 1 wraps to 0, so an
        // empty log compares whole against "".
        EXPECT_EQ(last.substr(last.rfind('\n') + 1), c.error); // after the located heading
        // The error flag must be raised exactly when a message is expected.
        EXPECT_EQ(error_occurred(), *c.error != 0);
    }
    // The sprite font: range 250 .. min(255, 250 + 5 - 1), heights the sprite's, fixed advance.
    // It was then replaced by a system font in place, keeping its slot name.
    EXPECT_EQ(font_count(), 1);
    // The slot keeps the name given when the sprite font was added, while m_name now holds the
    // system face.
    EXPECT_EQ(font_name(0), "__newfont0");
    const CFont* font = font_get(0);
    EXPECT_EQ(font->m_name, "Courier New");
    EXPECT_EQ(font->m_first, 40);
    EXPECT_EQ(font->m_last, 50);
    EXPECT_TRUE(font->m_italic);
    EXPECT_EQ(font->m_sprite, -1);

    ASSERT_EQ(call("font_replace_sprite", {0, 0, 250, 1, 3}).real(), 1);
    font = font_get(0);
    EXPECT_EQ(font->m_sprite, 0);
    EXPECT_EQ(font->m_first, 250);
    // last = min(255, 250 + 5 − 1) = 254, one character per sub-image.
    EXPECT_EQ(font->m_last, 254);
    EXPECT_EQ(font->m_texture, -1);
    // The line height is the sprite's height, 9.
    EXPECT_EQ(font->line_height(), 9);
    // Sub-image k has one opaque pixel at column k: box right = left = k.
    EXPECT_EQ(font->m_glyphs[252].advance, 3);
    // Glyph 252 is sub-image 2, whose box has left = right = 2. The expected advance 3 is the
    // separation 3 plus right − left = 0, and offset −2 brings the ink at column 2 back to the
    // glyph's origin.
    EXPECT_EQ(font->m_glyphs[252].offset, -2);
    font_set(0, nullptr, {});
    // Emptying slot 0 does not make the next font reuse it; the new one lands at index 1. First
    // −20 is clamped to 0, so five sub-images cover 0..4, and with the third argument 0 every
    // advance is fixed at width 6 plus 2 = 8.
    ASSERT_EQ(call("font_add_sprite", {0, -20, 0, 2}).real(), 1);
    EXPECT_EQ(font_get(1)->m_first, 0);
    EXPECT_EQ(font_get(1)->m_last, 4);
    EXPECT_EQ(font_get(1)->m_glyphs[3].advance, 8);
}
