// The shape tests: points, rectangles, ellipses and segments against boxes and masks, and
// instances against instances, under scale and rotation.
#include "tests/runtime/collision_fixture.h"

#include <cmath>
#include <limits>

using runtime_test::CollisionWorld;

namespace {

// Picks which of the four collide functions a case calls.
enum class Shape { point, rectangle, ellipse, line };

// A point reads only x1 and y1; rectangles and ellipses take two corners of their bounding
// rectangle, in either order, and lines take their two ends.
struct ShapeCase {
    const char* what;
    Shape shape;
    double x1, y1, x2, y2;
    bool precise;
    bool expected;
};

// Passes the case's coordinates and precise flag to the matching collide function; false is
// returned only for a value outside the four.
bool test_shape(const CInstance& inst, const ShapeCase& c) {
    switch (c.shape) {
    case Shape::point:
        return collide_point(inst, c.x1, c.y1, c.precise);
    case Shape::rectangle:
        return collide_rectangle(inst, c.x1, c.y1, c.x2, c.y2, c.precise);
    case Shape::ellipse:
        return collide_ellipse(inst, c.x1, c.y1, c.x2, c.y2, c.precise);
    case Shape::line:
        return collide_line(inst, c.x1, c.y1, c.x2, c.y2, c.precise);
    }
    return false;
}

// set_sprite is enough for the box to be read at once, unlike the sprite-less instances further
// down, which call compute_bbox.
CInstance placed(int sprite, double x, double y) {
    CInstance i(kFirstInstanceId, x, y, -1);
    i.set_sprite(sprite);
    return i;
}

// Set pixels at (k, k) for k = 0..3; the other twelve are clear.
const std::vector<std::string> kDiagonal = {"#...", ".#..", "..#.", "...#"};

} // namespace

class runtime_collision_shapes : public CollisionWorld {};

// Pixels act as unit squares here: 29.5 still lies in column 29, but 30 and 19.9 do not, and a
// rectangle meets the box when it reaches any part of it.
TEST_F(runtime_collision_shapes, ShapesAgainstABox) {
    // A 10 x 10 sprite without mask data at (20, 30): box 20..29 x 30..39.
    CInstance box = placed(add_sprite(10, 10, 0, 0, 0, 0, 9, 9), 20, 30);
    ASSERT_EQ(box.bbox().right, 29);
    // The ellipse from (28, 38) to (48, 58) has centre (38, 48) and radius 10, and the corner (30,
    // 40) lies about 11.3 from it. The line through (0, 45) and (100, −55) is y = 45 − x, at rows
    // 15..25 over columns 20..30, above rows 30..39.
    const ShapeCase cases[] = {
        {"point on the right edge", Shape::point, 29, 35, 0, 0, false, true},
        {"point half a pixel past the right edge", Shape::point, 29.5, 35, 0, 0, false, true},
        {"point one pixel past the right edge", Shape::point, 30, 35, 0, 0, false, false},
        {"point left of the box", Shape::point, 19.9, 35, 0, 0, false, false},
        {"point in a precise test without mask data", Shape::point, 25, 35, 0, 0, true, true},
        {"rectangle starting past the right edge", Shape::rectangle, 30, 30, 40, 40, false, false},
        {"rectangle ending on the top edge", Shape::rectangle, 29.5, 0, 100, 30, false, true},
        {"rectangle with corners reversed", Shape::rectangle, 40, 40, 25, 35, false, true},
        {"ellipse whose rectangle meets only the corner", Shape::ellipse, 28, 38, 48, 58, false,
         false},
        {"ellipse reaching the corner", Shape::ellipse, 27, 37, 33, 43, false, true},
        {"ellipse centred on the box's columns", Shape::ellipse, 22, 38, 26, 50, false, true},
        {"flat ellipse is its rectangle", Shape::ellipse, 25, 0, 25.2, 50, false, true},
        {"horizontal line through", Shape::line, 0, 35, 100, 35, false, true},
        {"line crossing the box's columns above it", Shape::line, 0, 45, 100, -55, false, false},
        {"the same with its ends reversed", Shape::line, 100, -55, 0, 45, false, false},
        {"vertical line through", Shape::line, 25, 0, 25, 100, false, true},
        {"vertical line just right of the box", Shape::line, 30, 0, 30, 100, false, false},
        {"steep line crossing a corner", Shape::line, 15, 20, 25, 45, false, true},
        {"line crossing the box's columns below it", Shape::line, 0, 20, 100, 140, false, false},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(test_shape(box, c), c.expected) << c.what;
    // Once destroyed, the box answers no shape at all.
    box.m_destroyed = true;
    for (const ShapeCase& c : cases)
        EXPECT_FALSE(test_shape(box, c)) << "destroyed: " << c.what;
}

TEST_F(runtime_collision_shapes, ShapesAgainstAPreciseMask) {
    // The diagonal of a 4 x 4 sprite, placed at (10, 10), plain, doubled and mirrored.
    int diagonal = add_mask_sprite(kDiagonal);
    CInstance plain = placed(diagonal, 10, 10);
    CInstance doubled = placed(diagonal, 10, 10);
    // Doubled, each sprite pixel covers 2 x 2 room pixels, so room (12, 10) maps back to (1, 0),
    // which is clear, and (13, 12) maps to (1, 1), which is set.
    doubled.set_xscale(2);
    doubled.set_yscale(2);
    CInstance mirrored = placed(diagonal, 10, 10);
    mirrored.set_xscale(-1);
    // (12, 10) is sprite pixel (2, 0), clear but inside the box when not precise; the rectangle
    // 12..13 x 10..12 takes in the set pixel (12, 12), which 12..13 x 10..11 misses, and the
    // vertical line at 13 reaches the set (13, 13) only if it runs to row 13.
    const ShapeCase plain_cases[] = {
        {"point on the diagonal", Shape::point, 11, 11, 0, 0, true, true},
        {"point off the diagonal", Shape::point, 12, 10, 0, 0, true, false},
        {"the same point without precise checking", Shape::point, 12, 10, 0, 0, false, true},
        {"point rounded onto the diagonal", Shape::point, 11.4, 10.6, 0, 0, true, true},
        {"rectangle holding no set pixel", Shape::rectangle, 12, 10, 13, 11, true, false},
        {"rectangle holding one set pixel", Shape::rectangle, 12, 10, 13, 12, true, true},
        {"ellipse inside the empty corner", Shape::ellipse, 11.6, 9, 14, 11.4, true, false},
        {"ellipse over the diagonal", Shape::ellipse, 10, 10, 14, 14, true, true},
        {"line along the empty upper corner", Shape::line, 11, 10, 13.9, 12.9, true, false},
        {"line crossing the diagonal on a pixel", Shape::line, 10, 12, 12, 10, true, true},
        {"line crossing the diagonal between pixels", Shape::line, 10, 13, 13, 10, true, false},
        {"vertical line beside the set pixel", Shape::line, 13, 10, 13, 12, true, false},
        {"vertical line onto the set pixel", Shape::line, 13, 10, 13, 13, true, true},
    };
    for (const ShapeCase& c : plain_cases)
        EXPECT_EQ(test_shape(plain, c), c.expected) << c.what;

    // Doubling 4 columns gives 8, from 10 to 17.
    EXPECT_EQ((std::vector<int>{doubled.bbox().left, doubled.bbox().right}),
              (std::vector<int>{10, 17}));
    const ShapeCase doubled_cases[] = {
        {"doubled: pixel of the first sprite pixel", Shape::point, 11, 11, 0, 0, true, true},
        {"doubled: pixel mapping to (1, 0)", Shape::point, 12, 10, 0, 0, true, false},
        {"doubled: pixel mapping to (1, 1)", Shape::point, 13, 12, 0, 0, true, true},
    };
    for (const ShapeCase& c : doubled_cases)
        EXPECT_EQ(test_shape(doubled, c), c.expected) << c.what;

    // Mirrored about x: the box lies left of the position and the diagonal runs the other way.
    EXPECT_EQ(mirrored.bbox().left, 5);
    EXPECT_EQ(mirrored.bbox().right, 10);
    // Mirrored, sprite column 1 lands on room column 9, so (9, 11) is the set pixel (1, 1) and (9,
    // 10) is the clear (1, 0).
    const ShapeCase mirrored_cases[] = {
        {"mirrored: sprite pixel (1, 1)", Shape::point, 9, 11, 0, 0, true, true},
        {"mirrored: sprite pixel (1, 0)", Shape::point, 9, 10, 0, 0, true, false},
    };
    for (const ShapeCase& c : mirrored_cases)
        EXPECT_EQ(test_shape(mirrored, c), c.expected) << c.what;
}

TEST_F(runtime_collision_shapes, RotatedSpriteCollidesOnlyWhereItsPixelsAre) {
    // A bar 8 wide and 3 high, origin at the middle of its left end, turned 45 degrees up.
    int bar = add_mask_sprite({"########", "########", "########"}, 0, 1);
    // (24, 16) is 4 right and 4 up of (20, 20), about 5.7 pixels along the 8-pixel bar on its
    // centre line; (19, 14) lies about 5 pixels to the side of that line, outside the bar though
    // inside the box.
    CInstance turned = placed(bar, 20, 20);
    turned.set_angle(45);
    // The box is the box of the turned rectangle.
    EXPECT_EQ((std::vector<int>{turned.bbox().left, turned.bbox().top, turned.bbox().right,
                                turned.bbox().bottom}),
              (std::vector<int>{19, 14, 26, 21}));
    const ShapeCase cases[] = {
        {"point on the bar", Shape::point, 24, 16, 0, 0, true, true},
        {"empty top-left corner of the box", Shape::point, 19, 14, 0, 0, true, false},
        {"the corner without precise checking", Shape::point, 19, 14, 0, 0, false, true},
        {"empty lower-right corner", Shape::rectangle, 25, 20, 26, 21, true, false},
        {"line along the empty corner", Shape::line, 19, 17, 22, 14, true, false},
        {"line across the bar", Shape::line, 19, 14, 26, 21, true, true},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(test_shape(turned, c), c.expected) << c.what;
}

TEST_F(runtime_collision_shapes, SubImageFollowsImageIndexWrapped) {
    // Two 2 x 2 frames: frame 0 sets (0, 0) and frame 1 sets (1, 1).
    int frames = add_mask_frames({{"#.", ".."}, {"..", ".#"}});
    CInstance inst = placed(frames, 0, 0);
    // Frame 0 sets (0, 0), frame 1 sets (1, 1); the box covers both.
    const std::pair<double, bool> cases[] = {{0, true}, {1, false},  {1.9, false},
                                             {2, true}, {-1, false}, {-2, true}};
    // The frame is the index rounded down and wrapped into 0..1: 1.9 → 1, 2 → 0, −1 → 1, −2 → 0,
    // so the two points always give opposite answers.
    for (auto [index, frame0] : cases) {
        inst.m_image_index = index;
        EXPECT_EQ(collide_point(inst, 0, 0, true), frame0) << index;
        EXPECT_EQ(collide_point(inst, 1, 1, true), !frame0) << index;
    }
}

TEST_F(runtime_collision_shapes, InstanceAgainstInstance) {
    int square = add_sprite(10, 10, 0, 0, 0, 0, 9, 9);
    int diagonal = add_mask_sprite(kDiagonal);
    int anti = add_mask_sprite({"...#", "..#.", ".#..", "#..."});
    int dot = add_mask_sprite({"#"});
    // Not precise, its box larger than its image: a precise test sees only the 10 x 10 image.
    int wide = add_sprite(10, 10, 0, 0, 0, 0, 19, 19);
    sprite_get(wide)->m_precise = false;
    struct Case {
        const char* what;
        int sprite_a;
        double ax, ay;
        int sprite_b;
        double bx, by;
        bool precise, expected;
    };
    // Crossing diagonals (k, k) and (3 − k, k) never share a pixel, but with the anti-diagonal
    // shifted one right, its (4 − k, k) meets (2, 2).
    const Case cases[] = {
        {"boxes touching at an edge pixel", square, 0, 0, square, 9, 0, false, true},
        {"boxes side by side", square, 0, 0, square, 10, 0, false, false},
        {"boxes touching at a corner pixel", square, 0, 0, square, 9, 9, true, true},
        {"diagonals crossing between pixels", diagonal, 0, 0, anti, 0, 0, true, false},
        {"parallel diagonals one apart", diagonal, 0, 0, diagonal, 1, 0, true, false},
        {"the same without precise checking", diagonal, 0, 0, diagonal, 1, 0, false, true},
        {"anti-diagonal shifted past the crossing", diagonal, 0, 0, anti, 1, 0, true, true},
        {"dot in the empty corner of a mask", diagonal, 0, 0, dot, 3, 0, true, false},
        {"dot inside a sprite without mask data", square, 0, 0, dot, 3, 0, true, true},
        {"dot in the box but outside the image", wide, 0, 0, dot, 15, 15, true, false},
        {"dot in the box, not precise", wide, 0, 0, dot, 15, 15, false, true},
    };
    // Each case runs in both orders, so the answer must not depend on which instance comes first.
    for (const Case& c : cases) {
        CInstance a = placed(c.sprite_a, c.ax, c.ay), b = placed(c.sprite_b, c.bx, c.by);
        EXPECT_EQ(collide_instance(a, b, c.precise), c.expected) << c.what;
        EXPECT_EQ(collide_instance(b, a, c.precise), c.expected) << c.what << " (swapped)";
    }

    // An instance never meets itself, nor a destroyed one.
    CInstance a = placed(square, 0, 0), b = placed(square, 5, 5);
    EXPECT_FALSE(collide_instance(a, a, false));
    b.m_destroyed = true;
    EXPECT_FALSE(collide_instance(a, b, false));
    // Without sprites the boxes are all -100000 and meet, precise or not.
    CInstance none1(kFirstInstanceId, 0, 0, -1), none2(kFirstInstanceId + 1, 500, 500, -1);
    // With no sprite, set_sprite is never called, so the boxes are computed by hand.
    none1.compute_bbox(), none2.compute_bbox();
    EXPECT_TRUE(collide_instance(none1, none2, true));
}

// The same points as in the rotated test: (24, 16) lies on the bar, and (19, 14) lies only in its
// box.
TEST_F(runtime_collision_shapes, RotatedAgainstUnrotated) {
    int bar = add_mask_sprite({"########", "########", "########"}, 0, 1);
    int dot = add_mask_sprite({"#"});
    CInstance turned = placed(bar, 20, 20);
    turned.set_angle(45);
    EXPECT_TRUE(collide_instance(turned, placed(dot, 24, 16), true));
    EXPECT_FALSE(collide_instance(turned, placed(dot, 19, 14), true));
    EXPECT_TRUE(collide_instance(turned, placed(dot, 19, 14), false));
}

// NaN inputs give false, while the infinite rectangle and the long line do cross the mask.
TEST_F(runtime_collision_shapes, OutlandishArgumentsEndQuickly) {
    CInstance box = placed(add_mask_sprite(kDiagonal), 0, 0);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const ShapeCase cases[] = {
        {"point NaN", Shape::point, nan, 0, 0, 0, true, false},
        {"rectangle to infinity", Shape::rectangle, -inf, -inf, inf, inf, true, true},
        {"rectangle NaN", Shape::rectangle, nan, 0, 3, 3, true, false},
        {"long line", Shape::line, -1e6, -1e6, 1e6, 1e6, true, true},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(test_shape(box, c), c.expected) << c.what;
    // Infinite and overflowing shapes only have to end without reading outside the mask.
    const ShapeCase endless[] = {
        {"ellipse to infinity", Shape::ellipse, -inf, -inf, inf, inf, true, false},
        {"line to infinity", Shape::line, -inf, 0, inf, 0, true, false},
        {"overflowing line", Shape::line, -1e300, -1e300, 1e300, 1e300, true, false},
        {"NaN line", Shape::line, nan, nan, 3, 3, true, false},
    };
    // Only the ending matters; the results are dropped.
    for (const ShapeCase& c : endless)
        test_shape(box, c);
}

TEST_F(runtime_collision_shapes, HugelyScaledSpritesCostTheirOwnSize) {
    // The diagonal scaled up 100000 times covers a box of 400000 x 400000 room pixels; the
    // precise tests must still answer at once.
    int diagonal = add_mask_sprite(kDiagonal);
    int dot = add_mask_sprite({"#"});
    CInstance huge = placed(diagonal, 0, 0);
    huge.set_xscale(100000);
    huge.set_yscale(100000);
    // 4 sprite pixels times 100000 give 400000 columns, the last at 399999.
    ASSERT_EQ(huge.bbox().right, 399999);
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        bool expected;
    };
    // Sprite pixel (1, 1) covers 100000..199999 both ways, so 150000 lands on it; 250000 is in
    // column 2 of row 1, which is clear. The upper-corner rectangle spans columns 100000..399999
    // of row 0 only, and those are clear.
    const Case cases[] = {
        {"inside sprite pixel (1, 1)", 150000, 150000, 150000, 150000, true},
        {"inside sprite pixel (2, 1)", 250000, 150000, 250000, 150000, false},
        {"across the clear upper corner", 100000, 0, 399999, 99999, false},
        {"across the whole box", 0, 0, 399999, 399999, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collide_rectangle(huge, c.x1, c.y1, c.x2, c.y2, true), c.expected) << c.what;
        // The dot scaled to the rectangle's width and height plus 1 covers the same room pixels,
        // so the instance test must agree; for a point the scale is 1.
        CInstance other = placed(dot, c.x1, c.y1);
        other.set_xscale(c.x2 - c.x1 + 1);
        other.set_yscale(c.y2 - c.y1 + 1);
        EXPECT_EQ(collide_instance(huge, other, true), c.expected) << c.what << " (instance)";
    }
}
