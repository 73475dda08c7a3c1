// 3D mode drawn through the real device: solids, lights, fog, culling, hidden surfaces, the
// world transformation and its stack, models drawn back after a save, and 2D drawing after 3D
// mode ends.
#include "tests/graphics/graphics_fixture.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/textures.h"
#include "runner/graphics/three_d_mode.h"
#include "runner/platform/device.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Every frame is grabbed at this size. The cameras use kWidth / kHeight as the aspect ratio so the
// picture is not stretched, and probes at (kWidth / 2, kHeight / 2) = (80, 60) read the centre of
// the view.
constexpr int kWidth = 160, kHeight = 120;

// Each test starts in 3D mode with a full-size viewport cleared to black. It ends with 3D mode off
// and the device reset, so lights, fog and transforms set by one test do not carry into the next.
class graphics_three_d : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no check is made against a
        // device that never entered 3D mode.
        ASSERT_EQ(call("d3d_start", {}).real(), 1);
        set_viewport(0, 0, kWidth, kHeight);
        draw_clear(0);
    }
    void TearDown() override {
        // The device forgets the world matrix and the lights only when it is reset.
        three_d_set_mode(false);
        reset_device();
    }
    // A perspective camera with z up.
    static void camera(double fx, double fy, double fz, double tx, double ty, double tz) {
        // The camera looks from (fx, fy, fz) towards (tx, ty, tz) with up (0, 0, 1), a 60 degree
        // field of view, the viewport's aspect ratio and depth limits of 1 to 1000.
        call("d3d_set_projection_ext",
             {fx, fy, fz, tx, ty, tz, 0, 0, 1, 60, double(kWidth) / kHeight, 1, 1000});
    }
    // Looking straight down at the plane z = 0 from height 100, x to the right and y down the
    // screen as in 2D.
    static void camera_above() {
        // The up vector (0, -1, 0) is what turns world y down the screen, and the plane z = 0 lies
        // exactly 100 units from the eye, the distance the fog cases rely on.
        call("d3d_set_projection_ext",
             {0, 0, 100, 0, 0, 0, 0, -1, 0, 60, double(kWidth) / kHeight, 1, 1000});
    }
    static int texture() { return texture_from_bitmap(quadrants(32, 32)); }
    static CBitmap32 frame() { return grab(kWidth, kHeight); }
};

// Drops the top byte of the pixel and keeps the three colour channels, so the checks do not depend
// on the alpha the device writes.
uint32_t rgb(const CBitmap32& b, int x, int y) {
    return b.pixel(x, y) & 0xFFFFFF;
}

// Each 8-bit channel is checked on its own, so 0x7F8082 passes against 0x808080 with tolerance 2
// while one channel off by 3 fails; each failing channel reports both full values in hex.
void expect_near_rgb(uint32_t got, uint32_t want, int tolerance, const std::string& what) {
    for (int shift = 0; shift < 24; shift += 8) {
        int g = int(got >> shift & 0xFF), w = int(want >> shift & 0xFF);
        EXPECT_LE(std::abs(g - w), tolerance)
            << what << ": got " << std::hex << got << ", want " << want;
    }
}

// Every pixel must match exactly, alpha included, and bitmaps of different sizes never match.
bool same_pixels(const CBitmap32& a, const CBitmap32& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// One golden frame covers all six solids, placed apart from each other; the quadrant texture makes
// the orientation of the texture on each face visible.
TEST_F(graphics_three_d, EachSolidWithItsTexture) {
    camera(0, -150, 330, 0, 30, 0);
    const int tex = texture();
    draw_set_color(0xFFFFFF);
    call("d3d_draw_block", {-110, -40, 0, -50, 20, 50, double(tex), 1, 1});
    call("d3d_draw_cylinder", {-20, -40, 0, 30, 10, 60, double(tex), 2, 1, 1, 16});
    call("d3d_draw_cone", {60, -40, 0, 110, 10, 60, double(tex), 2, 1, 1, 16});
    call("d3d_draw_ellipsoid", {-110, 40, 0, -50, 100, 60, double(tex), 2, 2, 16});
    call("d3d_draw_wall", {-20, 70, 0, 40, 40, 50, double(tex), 2, 1});
    call("d3d_draw_floor", {60, 40, 0, 120, 100, 30, double(tex), 3, 3});
    expect_golden(frame(), "three_d_solids", 3, 30);
}

TEST_F(graphics_three_d, RoundSolidStepsAreHeldWithinBounds) {
    // Fewer than 3 steps draw as 3, more than 128 as 128.
    struct Case {
        // steps is the value under test and same_as the count it must be held to; the two draws
        // differ only in that one argument.
        double steps, same_as;
    } cases[] = {{2, 3}, {-5, 3}, {1000, 128}};
    camera(0, -200, 120, 0, 0, 0);
    for (const Case& c : cases)
        for (const char* solid : {"d3d_draw_cylinder", "d3d_draw_cone"}) {
            CBitmap32 frames[2];
            for (int i = 0; i < 2; ++i) {
                // Clearing before each draw keeps the two frames independent, so any difference
                // can only come from the step count.
                draw_clear(0);
                call(solid, {-60, -60, 0, 60, 60, 80, -1, 1, 1, 1, i == 0 ? c.steps : c.same_as});
                frames[i] = frame();
            }
            // Equality is exact: 1000 steps must give the very same pixels as 128, not merely a
            // similar outline.
            EXPECT_TRUE(same_pixels(frames[0], frames[1])) << solid << " steps " << c.steps;
        }
}

TEST_F(graphics_three_d, DirectionalAndPointLightsOnAFloor) {
    // A white floor seen from above, lit by one light: colour × light × N·L × attenuation.
    // Lighting is worked out at the vertices: for the point light 50 above the centre, at the
    // four corners, which all get the same share.
    const double corner = std::sqrt(20.0 * 20 + 20 * 20 + 50 * 50);
    // The corner distance is √3300 ≈ 57.45, so N·L = 50 / 57.45 ≈ 0.870 and the attenuation
    // divides by 1 + 4 × 57.45 / 1000 ≈ 1.230. That gives 255 × 0.870 / 1.230 ≈ 180.5, rounded to
    // 180 in each channel of the white light.
    const uint32_t point_share =
        uint32_t(std::lround(255 * (50 / corner) / (1 + 4 * corner / 1000)));
    // Directions are the way the light travels: (0, 0, -1) falls straight onto the upward floor,
    // and the 60 degree case gives N·L = 0.5, so 127.5 is near 0x80. The colour 0x0000FF is red in
    // 0xBBGGRR and reads back as 0xFF0000. Range 40 is below the 57.45 corner distance, so no
    // vertex is lit.
    struct Case {
        const char* what;
        bool point;
        double a, b, c, range; // direction, or position and range
        int32_t color;         // 0xBBGGRR
        uint32_t want;         // 0xRRGGBB at the centre
    } cases[] = {
        {"facing the light", false, 0, 0, -1, 0, 0xFFFFFF, 0xFFFFFF},
        {"light from below", false, 0, 0, 1, 0, 0xFFFFFF, 0x000000},
        {"channels of the light colour", false, 0, 0, -1, 0, 0x0000FF, 0xFF0000},
        {"at 60 degrees", false, 0, -std::sqrt(3.0) / 2, -0.5, 0, 0xFFFFFF, 0x808080},
        {"unnormalised direction", false, 0, 0, -7, 0, 0xFFFFFF, 0xFFFFFF},
        {"point light in range", true, 0, 0, 50, 1000, 0xFFFFFF, point_share * 0x010101u},
        {"point light out of range", true, 0, 0, 50, 40, 0xFFFFFF, 0x000000},
    };
    camera_above();
    call("d3d_set_lighting", {1});
    draw_set_color(0xFFFFFF);
    // Each case redefines light 0, so its earlier definition is replaced, not added to.
    for (const Case& c : cases) {
        draw_clear(0);
        if (c.point)
            call("d3d_light_define_point", {0, c.a, c.b, c.c, c.range, double(c.color)});
        else
            call("d3d_light_define_direction", {0, c.a, c.b, c.c, double(c.color)});
        call("d3d_light_enable", {0, 1});
        call("d3d_draw_floor", {-20, -20, 0, 20, 20, 0, -1, 1, 1});
        // The centre pixel is interpolated from four corners that share one lit value, so
        // tolerance 2 only absorbs rounding.
        expect_near_rgb(rgb(frame(), kWidth / 2, kHeight / 2), c.want, 2, c.what);
    }
    // No enabled light: black; and a light left disabled adds nothing.
    call("d3d_light_enable", {0, 0});
    // Lighting stays on with light 0 disabled. The centre reads black rather than the green clear
    // colour, which shows the floor was drawn and received no light.
    draw_clear(0x00FF00);
    call("d3d_draw_floor", {-200, -200, 0, 200, 200, 0, -1, 1, 1});
    EXPECT_EQ(rgb(frame(), kWidth / 2, kHeight / 2), 0u);
}

// Lights 1 and 3 cover indices that are not adjacent and both light kinds lit together; the golden
// frame holds the result.
TEST_F(graphics_three_d, LightsOfBothKindsOnAnEllipsoid) {
    camera(0, -150, 60, 0, 0, 0);
    call("d3d_set_lighting", {1});
    call("d3d_light_define_direction", {1, 1, 1, -0.5, 0xFF8040});
    call("d3d_light_enable", {1, 1});
    call("d3d_light_define_point", {3, -60, -60, 40, 150, 0x40FFFF});
    call("d3d_light_enable", {3, 1});
    draw_set_color(0xFFFFFF);
    call("d3d_draw_ellipsoid", {-50, -50, -50, 50, 50, 50, -1, 1, 1, 24});
    expect_golden(frame(), "three_d_lights", 3, 30);
}

TEST_F(graphics_three_d, FogMixesByEyeDepth) {
    // The floor lies 100 units in front of the camera; blue fog.
    struct Case {
        double start, end;
        uint32_t want;
    } cases[] = {
        {50, 150, 0x8080FF}, {0, 100, 0x0000FF}, {200, 300, 0xFFFFFF}, {100, 100, 0x0000FF}};
    camera_above();
    draw_set_color(0xFFFFFF);
    for (const Case& c : cases) {
        draw_clear(0);
        call("d3d_set_fog", {1, 0xFF0000, c.start, c.end});
        call("d3d_draw_floor", {-200, -200, 0, 200, 200, 0, -1, 1, 1});
        expect_near_rgb(rgb(frame(), kWidth / 2, kHeight / 2), c.want, 2,
                        "fog " + std::to_string(c.start) + ".." + std::to_string(c.end));
    }
    draw_clear(0);
    // A slanted camera makes depth vary across the floor, so the golden frame shows the fog
    // gradient between 100 and 400 rather than one value.
    camera(0, -200, 40, 0, 200, 0);
    call("d3d_set_fog", {1, 0x808080, 100, 400});
    call("d3d_draw_floor", {-400, -200, 0, 400, 600, 0, double(texture()), 8, 8});
    expect_golden(frame(), "three_d_fog", 3, 30);
}

TEST_F(graphics_three_d, CullingDropsTheFacesTurnedAway) {
    // Back faces culled instead of hidden by depth give the same picture, so the front faces
    // of a solid are the ones kept.
    camera(120, -200, 150, 0, 0, 0);
    // Each call clears, draws the same cube and grabs the frame; the render states set between the
    // calls carry into the next one.
    auto draw_block = [] {
        draw_clear(0);
        draw_set_color(0xFFFFFF);
        call("d3d_draw_block", {-50, -50, -50, 50, 50, 50, double(texture()), 1, 1});
        return frame();
    };
    CBitmap32 hidden = draw_block();
    // With depth testing off and no culling, back faces drawn later can cover the front ones.
    call("d3d_set_hidden", {0});
    CBitmap32 neither = draw_block();
    // Hidden surfaces are still off here, so this frame shows culling alone.
    call("d3d_set_culling", {1});
    CBitmap32 culled = draw_block();
    EXPECT_TRUE(same_pixels(hidden, culled));
    EXPECT_FALSE(same_pixels(hidden, neither)) << "without both, back faces show through";
}

// The quad at z = 20 is nearer the eye at z = 100 and is drawn first. For the floor drawn
// afterwards to show through the left half, the transparent texels must not have hidden it by
// depth.
TEST_F(graphics_three_d, HiddenSurfacesAndTransparentPixels) {
    camera_above();
    // A near quad, transparent on its left half, drawn before a red floor behind it.
    CBitmap32 half(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            half.pixel(x, y) = x < 4 ? 0x00000000u : 0xFF00FF00u;
    const int tex = texture_from_bitmap(half);
    draw_set_color(0xFFFFFF);
    call("d3d_draw_floor", {-30, -30, 20, 30, 30, 20, double(tex), 1, 1});
    // 0x0000FF is red in the draw colour's 0xBBGGRR order and reads back as 0xFF0000.
    draw_set_color(0x0000FF);
    call("d3d_draw_floor", {-200, -200, 0, 200, 200, 0, -1, 1, 1});
    CBitmap32 b = frame();
    const int cx = kWidth / 2, cy = kHeight / 2;
    EXPECT_EQ(rgb(b, cx - 15, cy), 0xFF0000u) << "seen through the transparent half";
    EXPECT_EQ(rgb(b, cx + 15, cy), 0x00FF00u) << "the near half hides the floor";
    EXPECT_EQ(rgb(b, cx, cy + 50), 0xFF0000u) << "the floor around it";
}

// Depth is held to ±16000, and d3d_end returns 1 and resets it to 0. Outside 3D mode,
// d3d_set_depth changes nothing.
TEST_F(graphics_three_d, DrawingDepthIsHeldInThreeDModeAndZeroOutside) {
    call("d3d_set_depth", {20000});
    EXPECT_EQ(draw_get_depth(), 16000);
    call("d3d_set_depth", {-20000});
    EXPECT_EQ(draw_get_depth(), -16000);
    call("d3d_set_depth", {50});
    EXPECT_EQ(call("d3d_end", {}).real(), 1);
    EXPECT_EQ(draw_get_depth(), 0) << "ending 3D mode";
    call("d3d_set_depth", {50});
    EXPECT_EQ(draw_get_depth(), 0);
}

// The world matrix applied to a point, as the device holds it (row vectors).
void world_point(double x, double y, double z, double out[3]) {
    float m[16];
    device::get_transform(device::Transform::world, m);
    for (int c = 0; c < 3; ++c)
        out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
}

// The tolerance of 1e-4 allows for the float precision of the device's matrix.
void expect_world_maps(double x, double y, double z, double wx, double wy, double wz,
                       const std::string& what) {
    double p[3];
    world_point(x, y, z, p);
    EXPECT_NEAR(p[0], wx, 1e-4) << what;
    EXPECT_NEAR(p[1], wy, 1e-4) << what;
    EXPECT_NEAR(p[2], wz, 1e-4) << what;
}

// set_ calls replace the world matrix and add_ calls apply after it. Translating (1, 1, 1) by 10
// in x gives (11, 1, 1), then scaling by (2, 3, 4) gives (22, 3, 4); scaling first would have
// given (12, 3, 4).
TEST_F(graphics_three_d, TransformsComposeInTheOrderCalled) {
    call("d3d_transform_set_translation", {10, 0, 0});
    call("d3d_transform_add_scaling", {2, 3, 4});
    expect_world_maps(1, 1, 1, 22, 3, 4, "translation, then scaling");
    // A positive angle turns counter-clockwise on the screen, where y runs down.
    call("d3d_transform_set_rotation_z", {90});
    expect_world_maps(1, 0, 0, 0, -1, 0, "rotation about z");
    call("d3d_transform_set_rotation_axis", {0, 0, 5, 90});
    expect_world_maps(1, 0, 0, 0, -1, 0, "the same about an unnormalised axis");
    call("d3d_transform_set_rotation_x", {90});
    expect_world_maps(0, 1, 0, 0, 0, -1, "rotation about x");
    // The y rotation is added after the x rotation: (0, 1, 0) first goes to (0, 0, −1), which the
    // y rotation then turns to (1, 0, 0).
    call("d3d_transform_add_rotation_y", {90});
    expect_world_maps(0, 1, 0, 1, 0, 0, "then about y");
    call("d3d_transform_set_rotation_axis", {0, 0, 0, 45});
    expect_world_maps(1, 2, 3, 1, 2, 3, "a zero axis turns nothing");
    call("d3d_transform_set_identity", {});
    expect_world_maps(1, 2, 3, 1, 2, 3, "identity");
}

// With nothing pushed, pop, top and discard each return 0 and leave the translation of 5 in place.
TEST_F(graphics_three_d, TransformStackLimitsAndEmptyStack) {
    call("d3d_transform_set_translation", {5, 0, 0});
    EXPECT_EQ(call("d3d_transform_stack_empty", {}).real(), 1);
    EXPECT_EQ(call("d3d_transform_stack_pop", {}).real(), 0);
    EXPECT_EQ(call("d3d_transform_stack_top", {}).real(), 0);
    EXPECT_EQ(call("d3d_transform_stack_discard", {}).real(), 0);
    expect_world_maps(0, 0, 0, 5, 0, 0, "an empty stack leaves the world");

    // Exactly kTransformStackSize pushes succeed, and the push after that returns 0.
    for (int i = 0; i < kTransformStackSize; ++i)
        ASSERT_EQ(call("d3d_transform_stack_push", {}).real(), 1) << i;
    EXPECT_EQ(call("d3d_transform_stack_push", {}).real(), 0) << "the 1002nd push";
    call("d3d_transform_stack_clear", {});
    EXPECT_EQ(call("d3d_transform_stack_empty", {}).real(), 1);

    // The stack ends as translation (5, 0, 0) below translation (0, 7, 0). top copies the upper
    // entry into the world without removing it, discard removes it without touching the world, and
    // pop then restores (5, 0, 0) and empties the stack.
    call("d3d_transform_stack_push", {});
    call("d3d_transform_set_translation", {0, 7, 0});
    call("d3d_transform_stack_push", {});
    call("d3d_transform_set_identity", {});
    EXPECT_EQ(call("d3d_transform_stack_top", {}).real(), 1);
    expect_world_maps(0, 0, 0, 0, 7, 0, "top keeps the matrix on the stack");
    EXPECT_EQ(call("d3d_transform_stack_discard", {}).real(), 1);
    EXPECT_EQ(call("d3d_transform_stack_pop", {}).real(), 1);
    expect_world_maps(0, 0, 0, 5, 0, 0, "the first matrix pushed");
    EXPECT_EQ(call("d3d_transform_stack_empty", {}).real(), 1);
}

// The 30 degree rotation is pushed as a base. In each pass the translation is added before the
// push, so it builds up to 40, 80 and 120 in x, while the z scaling of 1, 2 and 3 is popped off
// after its block is drawn. The last pop brings back the bare rotation for the cylinder at the
// origin.
TEST_F(graphics_three_d, TransformStackDrawsNestedParts) {
    camera(0, -220, 160, 0, 0, 0);
    draw_set_color(0xFFFFFF);
    const int tex = texture();
    call("d3d_transform_set_rotation_z", {30});
    call("d3d_transform_stack_push", {});
    for (int i = 0; i < 3; ++i) {
        call("d3d_transform_add_translation", {40, 0, 0});
        call("d3d_transform_stack_push", {});
        call("d3d_transform_add_scaling", {1, 1, double(1 + i)});
        call("d3d_draw_block", {-10, -10, 0, 10, 10, 20, double(tex), 1, 1});
        call("d3d_transform_stack_pop", {});
    }
    call("d3d_transform_stack_pop", {});
    call("d3d_draw_cylinder", {-20, -20, 0, 20, 20, 40, double(tex), 1, 1, 1, 12});
    call("d3d_transform_set_identity", {});
    expect_golden(frame(), "three_d_transform_stack", 3, 30);
}

// Three vertices take the draw colour, and only the last, given through d3d_vertex_color, takes
// 0xFF0000, which is blue in 0xBBGGRR.
TEST_F(graphics_three_d, ThreeDBatchTakesTheDrawColourUnlessGiven) {
    camera_above();
    draw_set_color(0x00FF00);
    call("d3d_primitive_begin", {5});
    call("d3d_vertex", {-100, -100, 0});
    call("d3d_vertex", {-100, 100, 0});
    call("d3d_vertex", {0, -100, 0});
    call("d3d_vertex_color", {0, 100, 0, 0xFF0000, 1});
    call("d3d_primitive_end", {});
    CBitmap32 b = frame();
    // Column 20 maps to about x = −58, y = 0 on the plane, inside the triangle of the first three
    // vertices, so no blue from the fourth vertex blends in. Column kWidth / 2 + 20 lies right of
    // the strip's edge at x = 0 and keeps the black clear colour.
    EXPECT_EQ(rgb(b, 20, kHeight / 2), 0x00FF00u);
    EXPECT_EQ(rgb(b, 20, kHeight / 2) & 0xFF, 0u);
    EXPECT_EQ(rgb(b, kWidth / 2 + 20, kHeight / 2), 0u) << "right of the strip";
}

// The model mixes a hand-built primitive with the six solid kinds. The primitive uses each vertex
// form, with normals, texture coordinates, colours and an alpha of 0.5, so save and load must
// carry every record kind added here.
TEST_F(graphics_three_d, ModelSavedAndLoadedDrawsTheSameFrame) {
    const int tex = texture();
    const double model = call("d3d_model_create", {}).real();
    call("d3d_model_primitive_begin", {model, 4});
    call("d3d_model_vertex_normal_texture_color", {model, -80, -60, 0, 0, 0, 1, 0, 0, 0xFF, 1});
    call("d3d_model_vertex_texture", {model, -20, -60, 0, 1, 0});
    call("d3d_model_vertex_normal_color", {model, -80, 0, 0, 0, 0, 1, 0xFF00, 0.5});
    call("d3d_model_primitive_end", {model});
    call("d3d_model_block", {model, 0, 0, 0, 30, 30, 30, 1, 1});
    call("d3d_model_cylinder", {model, -60, 20, 0, -30, 50, 40, 2, 1, 1, 10});
    call("d3d_model_cone", {model, 40, -50, 0, 70, -20, 40, 1, 1, 0, 8});
    call("d3d_model_ellipsoid", {model, 40, 20, 0, 70, 50, 30, 1, 1, 12});
    call("d3d_model_wall", {model, -80, 70, 0, 80, 70, 30, 4, 1});
    call("d3d_model_floor", {model, -90, -90, -5, 90, 90, -5, 4, 4});
    camera(0, -200, 180, 0, 0, 0);
    draw_set_color(0xFFFFFF);
    call("d3d_model_draw", {model, 5, 5, 0, double(tex)});
    CBitmap32 drawn = frame();

    const std::string path =
        (std::filesystem::temp_directory_path() / "three_d_model_test.txt").string();
    // call_values is needed because the path is a string argument; save returns 1 on success.
    EXPECT_EQ(call_values("d3d_model_save", {RValue(model), RValue(path)}).real(), 1);
    const double loaded = call("d3d_model_create", {}).real();
    EXPECT_EQ(call_values("d3d_model_load", {RValue(loaded), RValue(path)}).real(), 1);
    // The file is removed before the loaded model is drawn, so the redraw uses only what load read
    // into memory.
    std::filesystem::remove(path);
    draw_clear(0);
    call("d3d_model_draw", {loaded, 5, 5, 0, double(tex)});
    // The redraw must match the first frame pixel for pixel, so rounding in the saved text must
    // not change what is drawn.
    EXPECT_TRUE(same_pixels(drawn, frame()));
    expect_golden(drawn, "three_d_model", 3, 30);
}

TEST_F(graphics_three_d, EndingThreeDModeGivesBackTwoDDrawingExactly) {
    // The same 2D picture before 3D mode and after it, with every 3D state left switched on.
    const int tex = texture();
    // The viewport and 2D view projection are set on each call because the camera call below sets
    // its own projection.
    auto draw_2d = [tex] {
        set_viewport(0, 0, kWidth, kHeight);
        set_view_projection(0, 0, kWidth, kHeight, 0);
        draw_clear(0x202020);
        draw_set_color(0x00FFFF);
        call("draw_rectangle", {10, 10, 60, 40, 0});
        call("draw_circle_color", {100, 60, 30, 0xFF0000, 0x00FF00, 0});
        draw_texture_transformed(tex, 0xFFFFFF, 0.7, 40, 70, 1.5, 1, 20, 0, 0);
        call("draw_triangle", {120, 100, 150, 110, 130, 80, 0});
        return frame();
    };
    // SetUp left 3D mode on, so it is turned off first to draw the reference picture.
    three_d_set_mode(false);
    CBitmap32 before = draw_2d();
    ASSERT_EQ(call("d3d_start", {}).real(), 1);
    // Lighting, fog, culling and flat shading are all still on when d3d_end runs, and none of them
    // may show in the second 2D picture.
    call("d3d_set_lighting", {1});
    call("d3d_set_fog", {1, 0xFF, 0, 10});
    call("d3d_set_culling", {1});
    call("d3d_set_shading", {0});
    camera(0, -200, 100, 0, 0, 0);
    call("d3d_draw_block", {-50, -50, 0, 50, 50, 50, double(tex), 1, 1});
    ASSERT_EQ(call("d3d_end", {}).real(), 1);
    EXPECT_TRUE(same_pixels(before, draw_2d()));
}

// Ids come from the lowest free slot. After a and b are destroyed, the next creates return a, then
// b, and only then c + 1, since c is still in use.
TEST_F(graphics_three_d, ModelListReusesTheLowestFreeSlot) {
    const double a = call("d3d_model_create", {}).real();
    const double b = call("d3d_model_create", {}).real();
    const double c = call("d3d_model_create", {}).real();
    EXPECT_EQ(b, a + 1);
    call("d3d_model_destroy", {a});
    call("d3d_model_destroy", {b});
    EXPECT_EQ(call("d3d_model_create", {}).real(), a);
    EXPECT_EQ(call("d3d_model_create", {}).real(), b);
    EXPECT_EQ(call("d3d_model_create", {}).real(), c + 1);
    // Ids that are not models are ignored by every model function.
    for (double id : {-1.0, 99.0}) {
        call("d3d_model_block", {id, 0, 0, 0, 1, 1, 1, 1, 1});
        call("d3d_model_draw", {id, 0, 0, 0, -1});
        call("d3d_model_clear", {id});
        // Saving an id that is not a model returns 0.
        EXPECT_EQ(call_values("d3d_model_save", {RValue(id), RValue("/tmp/x")}).real(), 0);
    }
}

} // namespace
