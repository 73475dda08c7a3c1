// Drawing text: where lines land (alignment, '#', line distance, wrapping, scaling, rotation,
// characters outside the range) checked to the pixel with the block font, and golden images of
// the real system fonts, gradients and sprite fonts.
#include "runner/graphics/drawing.h"
#include "runner/resources/sprite.h"
#include "tests/graphics/text_fixture.h"

#include <string>
#include <vector>

namespace {

// The colours are in 0xBBGGRR order, as the draw functions take them, so red is 0x0000FF.
constexpr double kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF,
                 kGreen = 0x00FF00;

// The box of every pixel whose red, green or blue exceeds half, or {-1, -1, -1, -1}.
RBoundingBox lit_box(const CBitmap32& image) {
    RBoundingBox box{-1, -1, -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = image.pixel(x, y);
            // A channel counts as lit only above 128, so faint anti-aliased edges and half-alpha
            // pixels do not widen the box.
            if (((p >> 16) & 0xFF) <= 128 && ((p >> 8) & 0xFF) <= 128 && (p & 0xFF) <= 128)
                continue;
            // The first lit pixel starts the box at itself; without this, the -1 start would
            // always win the minimums.
            if (box.left < 0) box = {x, y, x, y};
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// Lets a case table mix doubles and strings in one braced list and still hold a
// std::vector<RValue>.
std::vector<RValue> values(std::initializer_list<RValue> list) {
    return list;
}

// A sprite whose sub-image k (k = 0, 1, 2) is 8 × 12, transparent but for an opaque bar in
// columns 1 .. 2 + 2k of the colour; sub-image 3 is blank (a space).
void install_glyph_sprite(int32_t color) {
    auto sprite = std::make_unique<CSprite>();
    for (int k = 0; k < 4; ++k) {
        CBitmap32 image(8, 12);
        // Sub-image k is opaque in rows 1..10 and columns 1..2 + 2k, so its bars are 2, 4 and 6
        // pixels wide. Sub-image 3 stays fully transparent.
        if (k < 3)
            for (int y = 1; y < 11; ++y)
                for (int x = 1; x <= 2 + 2 * k; ++x)
                    image.pixel(x, y) = 0xFF000000u | uint32_t(color & 0xFF) << 16 |
                                        uint32_t(color & 0xFF00) | uint32_t(color >> 16 & 0xFF);
        sprite->add_image(std::move(image));
    }
    // Stored in sprite slot 0, which every font_add_sprite call below names as its first argument.
    sprites().set(0, std::move(sprite), "spr_glyphs");
}

} // namespace

TEST_F(TextTest, LinesLandWhereTheAlignmentPutsThem) {
    struct Case {
        const char* what;
        int halign, valign;
        const char* function;
        std::vector<RValue> args;
        RBoundingBox box;
    };
    // Worked numbers for "middle": two 10-row lines are 20 tall, so centring on y = 50 puts them
    // at 40..59, and bottom alignment puts them at 30..49. Scaling by 2 × 3 turns one 4 × 10 glyph
    // into 8 × 30.
    const Case cases[] = {
        {"two lines", 0, 0, "draw_text", values({10.0, 10.0, "A#B"}), {10, 10, 13, 29}},
        {"escaped #", 0, 0, "draw_text", values({10.0, 10.0, "A\\#"}), {10, 10, 18, 19}},
        {"odd width centred: 3 left of x",
         1,
         0,
         "draw_text",
         values({20.0, 10.0, "Ai"}),
         {17, 10, 22, 19}},
        {"right", 2, 0, "draw_text", values({40.0, 10.0, "AB"}), {30, 10, 38, 19}},
        {"middle", 0, 1, "draw_text", values({10.0, 50.0, "A#B"}), {10, 40, 13, 59}},
        {"bottom", 0, 2, "draw_text", values({10.0, 50.0, "A#B"}), {10, 30, 13, 49}},
        {"outside the range: nothing drawn, the pen moves",
         0,
         0,
         "draw_text",
         values({10.0, 10.0,
                 "\xC8"
                 "A"}),
         {15, 10, 18, 19}},
        {"line distance",
         0,
         0,
         "draw_text_ext",
         values({10.0, 10.0, "A#B", 15.0, -1.0}),
         {10, 10, 13, 34}},
        {"wrapped",
         0,
         0,
         "draw_text_ext",
         values({10.0, 10.0, "aa bb", -1.0, 15.0}),
         {10, 10, 18, 29}},
        {"not wrapped",
         0,
         0,
         "draw_text_ext",
         values({10.0, 10.0, "aa bb", -1.0, -1.0}),
         {10, 10, 33, 19}},
        {"scaled",
         0,
         0,
         "draw_text_transformed",
         values({10.0, 10.0, "A", 2.0, 3.0, 0.0}),
         {10, 10, 17, 39}},
        {"scaled, centred",
         1,
         0,
         "draw_text_transformed",
         values({40.0, 10.0, "AB", 2.0, 1.0, 0.0}),
         {30, 10, 47, 19}},
        {"scaled lines, bottom",
         0,
         2,
         "draw_text_ext_transformed",
         values({10.0, 60.0, "A#B", -1.0, -1.0, 1.0, 2.0, 0.0}),
         {10, 20, 13, 59}},
        {"quarter turn: the pen moves up",
         0,
         0,
         "draw_text_transformed",
         values({50.0, 50.0, "AB", 1.0, 1.0, 90.0}),
         {50, 42, 59, 50}},
        {"quarter turn, second line to the right",
         0,
         0,
         "draw_text_transformed",
         values({50.0, 50.0, "A#B", 1.0, 1.0, 90.0}),
         {50, 47, 69, 50}},
        {"gradient text",
         0,
         0,
         "draw_text_color",
         values({10.0, 10.0, "A#B", kWhite, kWhite, kWhite, kWhite, 1.0}),
         {10, 10, 13, 29}},
    };
    // The font and colour are set once; each case then clears the screen and sets its own
    // alignment, so no case depends on the one before.
    use_block_font();
    draw_set_color(0xFFFFFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        draw_clear(0);
        text_set_halign(c.halign);
        text_set_valign(c.valign);
        call_values(c.function, c.args);
        // The whole lit area of the top-left 100 × 100 pixels must match the expected box, so
        // stray drawing anywhere in it fails the case.
        const RBoundingBox box = lit_box(grab(100, 100));
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
    }
}

TEST_F(TextTest, GradientsRunAcrossEachLine) {
    use_block_font();
    // Red on the left, blue on the right; the bottom corners green to yellow.
    call_values("draw_text_ext_color",
                values({10.0, 10.0, "AAAA#A", -1.0, -1.0, kRed, kBlue, kYellow, kGreen, 1.0}));
    const CBitmap32 image = grab(40, 30);
    // The read-back pixel has red in bits 16..23 and blue in bits 0..7.
    const auto red = [&](int x, int y) { return int(image.pixel(x, y) >> 16 & 0xFF); };
    const auto blue = [&](int x, int y) { return int(image.pixel(x, y) & 0xFF); };
    EXPECT_GT(red(10, 10), 200);
    EXPECT_LT(blue(10, 10), 50);
    // Column 28 is inside the fourth character, near the line's right end, where blue dominates.
    EXPECT_GT(blue(28, 10), 150); // the fourth character ends near the right colour
    EXPECT_LT(red(28, 10), 100);
    EXPECT_GT(red(10, 15), blue(10, 15));
    // The second line is a line of its own: one character spans the whole gradient.
    EXPECT_GT(red(10, 20), 200);
    // The one-character second line already reaches blue at x = 13, showing the gradient is
    // stretched over that line's own width.
    EXPECT_GT(blue(13, 20), 100);
    // One alpha for all corners.
    draw_clear(0);
    call_values("draw_text_color", values({10.0, 10.0, "A", kWhite, kWhite, kWhite, kWhite, 0.5}));
    // White at alpha 0.5 over black gives about 128 in each channel; blue is checked, within 3.
    EXPECT_NEAR(int(grab(20, 20).pixel(11, 12) & 0xFF), 128, 3);
}

TEST_F(TextTest, SpriteFontsPlaceTheSubImages) {
    install_glyph_sprite(0xFFFFFF);
    draw_set_color(0xFFFFFF);
    struct Case {
        const char* what;
        std::vector<RValue> font_args; // sprite, first, proportional, separation
        const char* text;
        RBoundingBox box;
    };
    // Worked numbers for "proportional": A's box spans columns 1..2, so it is drawn 1 to the left
    // and lights 10..11. It advances 2 - 1 + 1 = 2, so B lights 12..15. In "fixed", C starts 8 + 2
    // = 10 after A, so its 6-pixel bar ends at 26.
    const Case cases[] = {
        // Fixed width: each glyph advances by the sprite width plus the separation.
        {"fixed", values({0.0, 65.0, 0.0, 2.0}), "AC", {11, 11, 16 + 10, 20}},
        // Proportional: by the opaque width (box right - left) plus the separation, shifted
        // left by the box's left edge.
        {"proportional", values({0.0, 65.0, 1.0, 1.0}), "AB", {10, 11, 15, 20}},
        // A blank sub-image advances like a fixed-width glyph.
        {"proportional with a blank", values({0.0, 65.0, 1.0, 1.0}), "DA", {19, 11, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        draw_clear(0);
        // A new font is added for each case from the same sprite; only the proportional flag and
        // the separation change.
        const int font = int(call_values("font_add_sprite", c.font_args).real());
        text_set_font(font);
        call_values("draw_text", values({10.0, 10.0, c.text}));
        const RBoundingBox box = lit_box(grab(100, 100));
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
    }
}

TEST_F(TextTest, GoldenLayout) {
    // The nine alignments about small grey crosses, then wrapping at a width (the outline) and
    // '#' lines with a line distance, all in the default font.
    const uint32_t grey = 0xFF808080;
    // The nine reference crosses sit at x = 60, 160, 260 and y = 20, 100, 180, one for each pair
    // of horizontal and vertical alignments.
    for (int halign = 0; halign < 3; ++halign)
        for (int valign = 0; valign < 3; ++valign) {
            const double x = 60 + 100 * halign, y = 20 + 80 * valign;
            draw_line(x - 4, y, x + 4, y, grey, grey);
            draw_line(x, y - 4, x, y + 4, grey, grey);
            text_set_halign(halign);
            text_set_valign(valign);
            draw_set_color(0xFFFFFF);
            call_values("draw_text", values({x, y, "Ag#Wy"}));
        }
    // The alignment goes back to top-left so that the wrapping outline's corner (10, 200) is also
    // where the text starts.
    text_set_halign(0);
    text_set_valign(0);
    // The outline marks the wrap width: 100 pixels, from 10 to 110.
    draw_rectangle(10, 200, 110, 270, grey, grey, grey, grey, true);
    call_values("draw_text_ext",
                values({10.0, 200.0, "Words wrap at a width; a-hyphen-breaks too.", -1.0, 100.0}));
    call_values("draw_text_ext",
                values({140.0, 200.0, "Sep 24 \\# kept#second#third", 24.0, -1.0}));
    expect_golden(grab(320, 280), "text_layout");
}

TEST_F(TextTest, GoldenTransformedAndGradients) {
    draw_set_color(0xFFFFFF);
    // Both lines of each transformed string are centred on their point, so scaling and turning
    // happen about the text's middle.
    text_set_halign(1);
    text_set_valign(1);
    call_values("draw_text_transformed", values({80.0, 60.0, "Scaled#2 x 3", 2.0, 3.0, 0.0}));
    call_values("draw_text_transformed", values({240.0, 60.0, "Turned#thirty", 1.0, 1.0, 30.0}));
    text_set_halign(0);
    text_set_valign(0);
    call_values("draw_text_color", values({10.0, 130.0, "Gradient across the line#short", kRed,
                                           kBlue, kYellow, kGreen, 1.0}));
    call_values("draw_text_transformed_color", values({180.0, 200.0, "Up and coloured", 1.5, 1.5,
                                                       45.0, kGreen, kRed, kBlue, kYellow, 0.7}));
    call_values("draw_text_ext_transformed_color",
                values({10.0, 170.0, "wrapped and scaled text", 20.0, 80.0, 1.0, 1.2, 0.0, kWhite,
                        kYellow, kRed, kRed, 1.0}));
    expect_golden(grab(320, 240), "text_transformed");
}

TEST_F(TextTest, GoldenSpriteFont) {
    install_glyph_sprite(0x40C0FF);
    // The character 'A' is passed as 65, so sub-image 0 is A, 1 is B, 2 is C and 3 is the blank D.
    // The separation is 1 for the fixed font and 2 for the proportional one.
    const int fixed = int(call("font_add_sprite", {0, 'A', 0, 1}).real());
    const int prop = int(call("font_add_sprite", {0, 'A', 1, 2}).real());
    draw_set_color(0xFFFFFF);
    text_set_font(fixed);
    call_values("draw_text", values({10.0, 10.0, "ABCDCBA#CAB"}));
    text_set_font(prop);
    call_values("draw_text", values({10.0, 50.0, "ABCDCBA#CAB"}));
    call_values("draw_text_color",
                values({110.0, 10.0, "ABCCBA", kRed, kBlue, kBlue, kGreen, 1.0}));
    call_values("draw_text_transformed", values({120.0, 80.0, "ABCABC", 2.0, 2.0, 20.0}));
    expect_golden(grab(220, 120), "text_sprite_font");
}

TEST_F(TextTest, GoldenSystemFonts) {
    struct Face {
        const char* name;
        double size, bold, italic;
    };
    const Face faces[] = {
        {"Arial", 10, 0, 0},       {"Arial", 16, 1, 0},           {"Times New Roman", 18, 0, 1},
        {"Courier New", 14, 1, 1}, {"Times New Roman", 28, 1, 0},
    };
    draw_set_color(0xFFFFFF);
    double y = 4;
    for (const Face& f : faces) {
        const int font =
            int(call_values("font_add", values({f.name, f.size, f.bold, f.italic, 32.0, 255.0}))
                    .real());
        text_set_font(font);
        call_values("draw_text", values({4.0, y, std::string(f.name) + " jump\xE9 \x80 {}"}));
        // Each face's line starts below the one before it by the height of "A" in that face plus
        // 4, so faces of different sizes do not overlap.
        y += text_height("A", -1, -1) + 4;
    }
    expect_golden(grab(320, 180), "text_system_fonts");
}
