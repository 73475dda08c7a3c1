// Frames of the built-in room transitions: where the old picture (red) and the new one (blue)
// show at chosen fractions of each kind, and stored frames of the rotating and interlaced kinds.
#include "tests/graphics/graphics_fixture.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/surfaces.h"
#include "runner/graphics/transitions.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int32_t kOld = 0x0000FF, kNew = 0xFF0000, kBackground = 0x808080, kBlack = 0;

class graphics_transitions : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        a = filled_surface(kOld);
        b = filled_surface(kNew);
    }
    void TearDown() override {
        surface_free(a);
        surface_free(b);
    }
    static int filled_surface(int32_t color) {
        int s = surface_create(kW, kH);
        surface_set_target(s);
        draw_clear(color);
        surface_reset_target();
        return s;
    }
    void frame(int kind, double t, int steps = 80) {
        draw_clear(kBackground);
        draw_transition_frame(kind, a, b, kW, kH, t, steps);
    }
    int a = -1, b = -1;
};

struct Probe {
    int kind;
    double t;
    int steps;
    int x, y;
    int32_t expected;
};

TEST_F(graphics_transitions, EachKindShowsTheRightPictureAtTheProbe) {
    const Probe probes[] = {
        // wipes: the new room uncovered from one side
        {1, 0.5, 80, 319, 240, kNew},
        {1, 0.5, 80, 320, 240, kOld},
        {2, 0.5, 80, 319, 240, kOld},
        {2, 0.5, 80, 320, 240, kNew},
        {3, 0.5, 80, 320, 239, kNew},
        {3, 0.5, 80, 320, 240, kOld},
        {4, 0.5, 80, 320, 239, kOld},
        {4, 0.5, 80, 320, 240, kNew},
        {5, 0.5, 80, 320, 240, kNew},
        {5, 0.5, 80, 159, 240, kOld},
        {5, 0.5, 80, 160, 120, kNew},
        // slides over the old picture
        {6, 0.5, 80, 319, 240, kNew},
        {6, 0.5, 80, 320, 240, kOld},
        {7, 0.5, 80, 319, 240, kOld},
        {7, 0.5, 80, 320, 240, kNew},
        {8, 0.25, 80, 320, 119, kNew},
        {8, 0.25, 80, 320, 120, kOld},
        {9, 0.25, 80, 320, 359, kOld},
        {9, 0.25, 80, 320, 360, kNew},
        // pushes: the old picture moves out where the new one comes in
        {14, 0.25, 80, 159, 240, kNew},
        {14, 0.25, 80, 160, 240, kOld},
        {15, 0.25, 80, 479, 240, kOld},
        {15, 0.25, 80, 480, 240, kNew},
        {16, 0.5, 80, 320, 239, kNew},
        {17, 0.5, 80, 320, 240, kNew},
        {17, 0.5, 80, 320, 239, kOld},
        // interlaced, 8 steps: strips of 80 (or 60) pixels every 160 (or 120)
        {10, 0.125, 8, 40, 240, kNew},
        {10, 0.125, 8, 200, 240, kNew},
        {10, 0.125, 8, 120, 240, kOld},
        {10, 0.125, 8, 360, 240, kOld},
        {11, 0.125, 8, 520, 240, kNew},
        {11, 0.125, 8, 40, 240, kOld},
        {12, 0.125, 8, 320, 30, kNew},
        {12, 0.125, 8, 320, 90, kOld},
        {13, 0.125, 8, 320, 400, kNew},
        {13, 0.125, 8, 320, 30, kOld},
        {10, 0.75, 8, 300, 240, kNew}, // the wipe half done, every strip shown
        {10, 0.75, 8, 520, 240, kNew},
        {10, 0.75, 8, 440, 240, kOld},
        {10, 1.0, 8, 440, 240, kNew},
        // rotation: nothing of the new room at 0, all of it at 1, its centre in between
        {18, 0.0, 80, 320, 240, kOld},
        {18, 0.25, 80, 320, 240, kNew},
        {18, 0.25, 80, 5, 5, kOld},
        {18, 1.0, 80, 5, 5, kNew},
        {19, 1.0, 80, 634, 474, kNew},
        // fades
        {20, 0.0, 80, 320, 240, kOld},
        {20, 1.0, 80, 320, 240, kNew},
        {21, 0.5, 80, 320, 240, kBlack},
        {21, 0.0, 80, 320, 240, kOld},
        {21, 1.0, 80, 320, 240, kNew},
        // no such kind: nothing drawn
        {0, 0.5, 80, 320, 240, kBackground},
        {22, 0.5, 80, 320, 240, kBackground},
    };
    for (const Probe& p : probes) {
        frame(p.kind, p.t, p.steps);
        EXPECT_EQ(read_region_pixel(p.x, p.y), p.expected)
            << "kind " << p.kind << " t " << p.t << " at " << p.x << "," << p.y;
    }
}

TEST_F(graphics_transitions, FadesBlendThePictures) {
    frame(20, 0.5);
    const int32_t cross = read_region_pixel(320, 240);
    EXPECT_NEAR(cross & 0xFF, 128, 3);         // red of the old picture, half
    EXPECT_NEAR((cross >> 16) & 0xFF, 128, 3); // blue of the new one, half
    frame(21, 0.25);
    EXPECT_NEAR(read_region_pixel(320, 240) & 0xFF, 128, 3); // the old picture half faded out
}

TEST_F(graphics_transitions, RotationAndStripsMatchTheStoredFrames) {
    // A new picture with four quadrants shows how far it has turned.
    surface_free(b);
    b = surface_create(kW, kH);
    surface_set_target(b);
    const int32_t colors[4] = {0xFF0000, 0x00FF00, 0x00FFFF, 0xFFFFFF};
    for (int q = 0; q < 4; ++q) {
        const uint32_t c = vertex_color(colors[q], 1);
        const double x = (q % 2) * kW / 2.0, y = (q / 2) * kH / 2.0;
        draw_rectangle(x, y, x + kW / 2.0 - 1, y + kH / 2.0 - 1, c, c, c, c, false);
    }
    surface_reset_target();
    frame(18, 0.3);
    expect_golden(grab(kW, kH), "transition_rotate_0_3", 8, 400);
    frame(19, 0.6);
    expect_golden(grab(kW, kH), "transition_rotate_back_0_6", 8, 400);
    frame(11, 0.6, 20);
    expect_golden(grab(kW, kH), "transition_strips_0_6", 8, 40);
}

} // namespace
