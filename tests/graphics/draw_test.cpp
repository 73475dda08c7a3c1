// Shapes, blend modes, alpha, primitive batches and the colour functions.
#include "tests/graphics/graphics_fixture.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/platform/device.h"
#include "runner/script/function_registry.h"

#include <cmath>
#include <vector>

namespace {

// Drops the top byte so a comparison checks only the 24 colour bits. Read-back puts red in bits
// 16..23, so a draw colour of 0x0000FF reads back as 0xFF0000.
uint32_t rgb(const CBitmap32& b, int x, int y) {
    return b.pixel(x, y) & 0xFFFFFF;
}

// Every TEST_F on this fixture first runs GraphicsTest::SetUp, so each test starts from default
// state on a black 640 × 480 back buffer.
class graphics_draw : public GraphicsTest {};

TEST_F(graphics_draw, RectangleOutlineCoversBothWholeNumberEdges) {
    // The 0.01 added to whole right and bottom edges makes 10..20 cover 11 pixels each way,
    // and reversed corners give the same outline.
    for (bool reversed : {false, true}) {
        draw_clear(0);
        draw_set_color(0xFFFFFF);
        // Both branches of the conditional must have one type, so each list is spelled as
        // std::initializer_list<double>. The last argument 1 asks for an outline; 0 gives a filled
        // shape.
        call("draw_rectangle", reversed ? std::initializer_list<double>{20, 20, 10, 10, 1}
                                        : std::initializer_list<double>{10, 10, 20, 20, 1});
        CBitmap32 b = grab(32, 32);
        for (int i = 10; i <= 20; ++i) {
            EXPECT_EQ(rgb(b, i, 10), 0xFFFFFFu) << "top " << i;
            EXPECT_EQ(rgb(b, i, 20), 0xFFFFFFu) << "bottom " << i;
            EXPECT_EQ(rgb(b, 10, i), 0xFFFFFFu) << "left " << i;
            EXPECT_EQ(rgb(b, 20, i), 0xFFFFFFu) << "right " << i;
        }
        // (9, 10) is just left of the left edge and (21, 20) just right of the right edge, so the
        // outline is exactly 11 pixels and no wider.
        EXPECT_EQ(rgb(b, 9, 10), 0u);
        EXPECT_EQ(rgb(b, 21, 20), 0u);
        EXPECT_EQ(rgb(b, 15, 15), 0u) << "outline only";
    }
}

// The filled rectangle includes both ends, 2..5 by 3..6, which is 4 × 4 pixels. The point takes
// its own colour argument, not the draw colour, and every pixel of the 12 × 10 grab is checked, so
// any stray pixel fails.
TEST_F(graphics_draw, FilledRectangleAndPointHitExactPixels) {
    draw_set_color(0x0000FF);
    call("draw_rectangle", {2, 3, 5, 6, 0});
    call("draw_point_color", {8, 1, 0x00FF00});
    CBitmap32 b = grab(12, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // The draw colours are in 0xBBGGRR order, so blue 0x0000FF reads back as 0xFF0000 and
            // green 0x00FF00 reads back unchanged.
            uint32_t want = x >= 2 && x <= 5 && y >= 3 && y <= 6 ? 0xFF0000u
                            : x == 8 && y == 1                   ? 0x00FF00u
                                                                 : 0u;
            EXPECT_EQ(rgb(b, x, y), want) << x << "," << y;
        }
}

TEST_F(graphics_draw, ZeroLengthWideLinesAndArrowsDrawNothing) {
    draw_set_color(0xFFFFFF);
    call("draw_line_width", {10, 10, 10, 10, 5});
    call("draw_line_width_color", {10, 10, 10, 10, 5, 0xFF, 0xFF00});
    call("draw_arrow", {10, 10, 10, 10, 4});
    CBitmap32 b = grab(20, 20);
    // 400 is the 20 × 20 pixels of the grab, read straight from the pixel array; each call above
    // had coincident end points.
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(b.pixels()[i] & 0xFFFFFF, 0u);
}

// Compared with the stored image using the default tolerance: 3 per channel, with at most 4 pixels
// off.
TEST_F(graphics_draw, ShapesGolden) {
    draw_clear(0x202020);
    draw_set_color(0xFFFFFF);
    call("draw_line", {2, 2, 60, 12});
    call("draw_line_color", {2, 14, 60, 4, 0x0000FF, 0xFF0000});
    call("draw_line_width_color", {4, 20, 60, 30, 4, 0x00FFFF, 0xFF00FF});
    call("draw_rectangle_color", {64, 2, 94, 30, 0xFF, 0xFF00, 0xFF0000, 0xFFFFFF, 0});
    call("draw_rectangle", {98, 2, 126, 30, 1});
    call("draw_triangle_color", {2, 60, 30, 34, 60, 60, 0xFF, 0xFF00, 0xFF0000, 0});
    call("draw_triangle", {64, 60, 80, 34, 94, 60, 1});
    call("draw_circle_color", {112, 47, 13, 0xFFFFFF, 0xFF0000, 0});
    call("draw_circle", {16, 80, 12, 1});
    call("draw_ellipse_color", {34, 68, 76, 92, 0x00FF00, 0x000080, 0});
    call("draw_ellipse", {80, 68, 126, 92, 1});
    // Precision is lowered to 8 for one filled circle and set back to 24, so every later rounded
    // shape is drawn at 24.
    call("draw_set_circle_precision", {8});
    call("draw_circle", {16, 110, 12, 0});
    call("draw_set_circle_precision", {24});
    call("draw_roundrect_color", {34, 98, 76, 124, 0xFFFF00, 0x0000FF, 0});
    call("draw_roundrect", {80, 98, 126, 124, 1});
    call("draw_arrow", {2, 140, 60, 130, 12});
    // Set through the built-in rather than the C++ function, so the grey for the buttons also goes
    // through argument conversion.
    call("draw_set_color", {0xC0C0C0});
    call("draw_button", {64, 128, 94, 152, 1});
    call("draw_button", {98, 128, 126, 152, 0});
    call("draw_healthbar", {2, 156, 60, 166, 30, 0x404040, 0x0000FF, 0x00FF00, 0, 1, 1});
    call("draw_healthbar", {64, 156, 126, 166, 80, 0x404040, 0x0000FF, 0x00FF00, 1, 0, 1});
    call("draw_healthbar", {2, 168, 12, 190, 50, 0x404040, 0x0000FF, 0x00FF00, 3, 1, 0});
    expect_golden(grab(128, 192), "shapes");
}

// Worked numbers for 50: red falls from 0xFF toward 0 and green rises from 0 toward 0xFF, so each
// sits near 0x80, giving 0x808000.
TEST_F(graphics_draw, HealthbarColourFollowsAmount) {
    // 150 is cut to 100: a full bar in the maximum colour; 50 shows the middle colour.
    // Colours below are 0xRRGGBB as read back: red minimum, green maximum.
    struct Case {
        double amount;
        uint32_t want;
    } cases[] = {{150, 0x00FF00}, {50, 0x808000}};
    for (const Case& c : cases) {
        draw_clear(0);
        // Pixel (2, 5) near the left end of the 10 × 10 bar is expected in the bar colour at both
        // amounts.
        draw_healthbar(0, 0, 9, 9, c.amount, 0, 0xFF, 0xFF00, 0, false, false);
        CBitmap32 b = grab(10, 10);
        EXPECT_EQ(rgb(b, 2, 5), c.want) << c.amount;
    }
}

// There are four rows of 16 pixels, one per blend mode 0..3. Each row holds four 24 × 12
// rectangles at alpha 0.75 over one grey.
TEST_F(graphics_draw, BlendModesGolden) {
    // Each mode draws the same translucent colours over a grey ramp.
    draw_clear(0);
    for (int i = 0; i < 4; ++i) {
        // The grey backing is drawn in mode 0 before switching to the row's mode, so only the
        // coloured rectangles are blended by the mode under test.
        draw_set_blend_mode(0);
        const int32_t greys[4] = {0x404040, 0x808080, 0x202020, 0xFFFFFF};
        uint32_t grey = vertex_color(greys[i], 1.0);
        draw_rectangle(0, i * 16, 127, i * 16 + 15, grey, grey, grey, grey, false);
        draw_set_blend_mode(i);
        for (int k = 0; k < 4; ++k) {
            uint32_t c = vertex_color(k == 0   ? 0x0000FF
                                      : k == 1 ? 0x00FF00
                                      : k == 2 ? 0xFF0000
                                               : 0xFFFFFF,
                                      0.75);
            draw_rectangle(k * 32 + 4, i * 16 + 2, k * 32 + 27, i * 16 + 13, c, c, c, c, false);
        }
    }
    draw_set_blend_mode(0);
    expect_golden(grab(128, 64), "blend_modes");
}

// Worked numbers for red in normal mode: 255 × 0.5 + 0x40 × 0.5 = 159.5, about 0xA0. Green is 0x60
// × 0.5 = 0x30 and blue is 0x80 × 0.5 = 0x40, giving 0x4030A0.
TEST_F(graphics_draw, BlendEquations) {
    // Destination 0x806040 (B=0x80, G=0x60, R=0x40); source red 0xFF at alpha 0.5.
    struct Case {
        int mode;
        int src, dst;
        uint32_t want;
    } cases[] = {
        {0, 0, 0, 0x4030A0},  // normal: src*a + dst*(1-a)
        {1, 0, 0, 0x8060C0},  // add: src*a + dst
        {2, 0, 0, 0x806080},  // max: src*a + dst*(1-src)
        {3, 0, 0, 0x806000},  // subtract: dst*(1-src)
        {-1, 2, 2, 0x8060FF}, // ext one, one: src + dst, red saturates
    };
    for (const Case& c : cases) {
        draw_clear(0x806040);
        // A mode of -1 in the table marks a case that sets the factor pair directly instead of a
        // numbered mode.
        if (c.mode >= 0)
            draw_set_blend_mode(c.mode);
        else
            draw_set_blend_factors(c.src, c.dst);
        uint32_t red = vertex_color(0x0000FF, 0.5);
        draw_rectangle(0, 0, 3, 3, red, red, red, red, false);
        CBitmap32 b = grab(4, 4);
        // Converting the read-back pixel gives the table's 0xBBGGRR order, so the loop's shifts 0,
        // 8 and 16 compare red, green and blue.
        uint32_t got = uint32_t(bgr_from_argb(b.pixel(1, 1)));
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int(got >> shift & 0xFF), int(c.want >> shift & 0xFF), 1)
                << "mode " << c.mode << " channel " << shift;
    }
    draw_set_blend_mode(0);
}

TEST_F(graphics_draw, AlphaIsClampedAndFollowsTheDrawColour) {
    // Alpha is clamped to 0..1: 2 reads back as 1 and -1 as 0.
    draw_set_alpha(2);
    EXPECT_EQ(draw_get_alpha(), 1.0);
    draw_set_alpha(-1);
    EXPECT_EQ(draw_get_alpha(), 0.0);
    draw_set_color(0x123456);
    // The vertex colour is ARGB, so BGR 0x123456 (B 0x12, G 0x34, R 0x56) becomes 0x563412. Its
    // top byte is 0 because alpha is still 0 from the clamp above.
    EXPECT_EQ(draw_vertex_argb(), 0x00563412u);
    draw_set_alpha(0.5);
    EXPECT_EQ(draw_vertex_argb(), 0x80563412u); // 127.5 rounds to the even 128
    // The getter returns the colour as set, still in 0xBBGGRR order and not converted.
    EXPECT_EQ(call("draw_get_color", {}).real(), double(0x123456));
}

TEST_F(graphics_draw, PrimitiveBatchesGolden) {
    draw_clear(0x101010);
    call("draw_primitive_begin", {6}); // fan
    call("draw_vertex_color", {32, 32, 0xFFFFFF, 1});
    // k runs 0..6, so seven rim points are made. The last lies at angle 2π, on top of the first,
    // which closes the six-sided fan. 0xFF is red and 0xFF0000 is blue in the alternating colours.
    for (int k = 0; k <= 6; ++k) {
        double a = k * 3.14159265358979 * 2 / 6;
        call("draw_vertex_color", {32 + 28 * std::cos(a), 32 + 28 * std::sin(a),
                                   k % 2 ? double(0xFF) : double(0xFF0000), 1});
    }
    call("draw_primitive_end", {});
    call("draw_set_color", {0x00FF00});
    call("draw_primitive_begin", {5}); // strip
    // Eight vertices zig-zagging between y = 24 and y = 40 make six triangles in a strip.
    for (int k = 0; k < 8; ++k)
        call("draw_vertex", {68.0 + k * 8, k % 2 ? 40.0 : 24.0});
    call("draw_primitive_end", {});
    call("draw_primitive_begin", {3}); // line strip
    // Six vertices make five joined segments.
    for (int k = 0; k < 6; ++k)
        call("draw_vertex", {68.0 + k * 10, k % 2 ? 60.0 : 46.0});
    call("draw_primitive_end", {});
    call("draw_primitive_begin", {1}); // points
    for (int k = 0; k < 8; ++k)
        call("draw_vertex", {68.0 + k * 4, 4});
    call("draw_primitive_end", {});
    call("draw_primitive_begin", {2}); // line list of 3 vertices: one line
    call("draw_vertex", {68, 10});
    call("draw_vertex", {120, 10});
    call("draw_vertex", {120, 20});
    call("draw_primitive_end", {});
    call("draw_primitive_begin", {4}); // triangle list
    // The half-alpha triangle overlaps the fan, so the golden image also records blending over
    // earlier primitives.
    call("draw_vertex_color", {2, 62, 0xFF00FF, 0.5});
    call("draw_vertex_color", {62, 62, 0xFF00FF, 0.5});
    call("draw_vertex_color", {32, 40, 0xFF00FF, 0.5});
    call("draw_primitive_end", {});
    expect_golden(grab(128, 64), "primitives");
}

TEST_F(graphics_draw, BatchKeepsAtMost1001VerticesAndIgnoresOtherKinds) {
    draw_set_color(0xFFFFFF);
    // Kind 1 is used here as a point list, matching the points batch above.
    draw_primitive_begin(1, -1);
    for (int i = 0; i < 1001; ++i)
        draw_primitive_vertex(500, 400, 0, 0, 0xFF0000FF);
    // The cap keeps the first 1001 vertices, all at (500, 400). The extra vertex at (5, 5) must
    // leave the top-left corner black.
    draw_primitive_vertex(5, 5, 0, 0, 0xFFFFFFFF); // the 1002nd: ignored
    draw_primitive_end();
    EXPECT_EQ(rgb(grab(10, 10), 5, 5), 0u);
    EXPECT_EQ(read_region_pixel(500, 400), 0xFF0000);
    // Kind 7 is not one of the batch kinds used above, so its vertex draws nothing.
    draw_primitive_begin(7, -1);
    draw_primitive_vertex(5, 5, 0, 0, 0xFFFFFFFF);
    draw_primitive_end();
    EXPECT_EQ(rgb(grab(10, 10), 5, 5), 0u);
    // The batch stays open: ending it again draws it again.
    draw_primitive_begin(1, -1);
    draw_primitive_vertex(6, 6, 0, 0, 0xFFFFFFFF);
    draw_primitive_end();
    // The clear wipes the first drawing; (6, 6) is lit afterwards only because the second end
    // draws the same vertices again.
    draw_clear(0);
    draw_primitive_end();
    EXPECT_EQ(rgb(grab(10, 10), 6, 6), 0xFFFFFFu);
}

TEST_F(graphics_draw, ConsecutiveShapesWithOneStateGoOutInOneDrawCall) {
    // Flushing first sends any pending drawing, so the count taken next covers only the 50
    // rectangles.
    device::flush();
    int before = device::draw_calls();
    for (int i = 0; i < 50; ++i)
        draw_rectangle(i, 0, i + 1, 5, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false);
    device::flush();
    EXPECT_EQ(device::draw_calls() - before, 1);
}

// Three flushes are expected to give exactly three draw calls. The pixels then check that each
// shape landed where it was drawn and not on another shape's vertices.
TEST_F(graphics_draw, QuadsMixedWithOtherTrianglesInOneBatchEachDrawWhereTheyAre) {
    // Quads alone draw through indices kept from batch to batch; other triangles joining the
    // batch, before or after them, and a larger batch of quads afterwards, must not upset them.
    const uint32_t white = 0xFFFFFFFF;
    device::flush();
    const int before = device::draw_calls();
    draw_rectangle(0, 0, 3, 3, white, white, white, white, false);
    draw_rectangle(10, 0, 13, 3, white, white, white, white, false);
    draw_triangle(20, 0, 26, 0, 20, 6, white, white, white, false);
    draw_rectangle(30, 0, 33, 3, white, white, white, white, false);
    device::flush();
    draw_triangle(0, 10, 6, 10, 0, 16, white, white, white, false);
    draw_rectangle(10, 10, 13, 13, white, white, white, white, false);
    device::flush();
    // These rectangles have equal left and right x, yet the edge rule still gives each a 1-pixel
    // column. So x = 38 is lit and the gap at 39 stays dark.
    for (int i = 0; i < 20; ++i)
        draw_rectangle(i * 2, 20, i * 2, 23, white, white, white, white, false);
    device::flush();
    EXPECT_EQ(device::draw_calls() - before, 3);
    const CBitmap32 b = grab(40, 24);
    for (auto [x, y] : {std::pair{1, 1}, {11, 1}, {21, 1}, {31, 1}, {1, 11}, {11, 11}, {38, 22}})
        EXPECT_EQ(b.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    // The dark points lie just right of each shape, between the rows at y = 18, and between the
    // narrow bars. A shape drawn out of place would light one of them.
    for (auto [x, y] : {std::pair{5, 1}, {15, 1}, {35, 1}, {15, 11}, {1, 18}, {39, 22}})
        EXPECT_EQ(b.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
}

// Worked cases: 30 rounds down to 28, 2 rises to the minimum 4, 100 falls to the maximum 64, 24
// stays and 7 becomes 4.
TEST(graphics_circle, PrecisionIsAMultipleOfFourInRange) {
    struct Case {
        int in, out;
    } cases[] = {{30, 28}, {2, 4}, {100, 64}, {24, 24}, {7, 4}};
    for (const Case& c : cases) {
        draw_set_circle_precision(c.in);
        EXPECT_EQ(draw_get_circle_precision(), c.out) << c.in;
    }
    // A plain TEST runs no fixture SetUp, so the usual precision of 24 is put back by hand for the
    // tests that follow.
    draw_set_circle_precision(24);
}

// Hue runs 0..255, so green and blue sit a third and two thirds round, at 85 and 170. In
// merge_color at 0.25, red 255 × 0.75 rounds to 0xBF and blue 255 × 0.25 rounds to 0x40, giving
// 0x4000BF.
TEST(graphics_colour, Functions) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double want;
    } cases[] = {
        {"color_get_hue", {0x0000FF}, 0},
        {"color_get_hue", {0x00FF00}, 85},
        {"color_get_hue", {0xFF0000}, 170},
        {"color_get_saturation", {0xFFFFFF}, 0},
        {"color_get_value", {0xFFFFFF}, 255},
        {"color_get_value", {0x808080}, 127},
        {"color_get_value", {0x010101}, 0},
        {"color_get_red", {0x123456}, 0x56},
        {"color_get_green", {0x123456}, 0x34},
        {"color_get_blue", {0x123456}, 0x12},
        {"merge_color", {0, 0xFFFFFF, 0.5}, 0x808080},
        {"merge_color", {0x0000FF, 0xFF0000, 0.25}, 0x4000BF},
        {"make_color_rgb", {1, 2, 3}, 0x030201},
        {"make_color", {300, 0, 0}, 300},
        {"make_color_hsv", {0, 255, 255}, 0x0000FF},
        {"make_color_hsv", {85, 255, 255}, 0x00FF00},
        {"make_color_hsv", {0, 0, 128}, 0x7F7F7F},
        {"make_color_hsv", {255, 0, 255}, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args(c.args.begin(), c.args.end());
        int index = function_index(c.name);
        // ASSERT stops the test at an unknown name instead of indexing the registry with -1.
        ASSERT_GE(index, 0) << c.name;
        RValue argv[16], result;
        for (size_t i = 0; i < args.size(); ++i)
            argv[i] = args[i];
        // The handler is called directly with the argument count and a 16-slot array, the same way
        // call_values calls it.
        function_entry(index).handler(nullptr, nullptr, int(args.size()), result, argv);
        EXPECT_EQ(result.real(), c.want) << c.name << "(" << c.args[0] << ")";
    }
}

} // namespace
