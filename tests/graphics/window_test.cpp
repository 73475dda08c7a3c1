// The region in the window: destination rectangles, colour bands, and the point mappings
// between window, region and room through (rotated) views.
#include "tests/graphics/graphics_fixture.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/platform/device.h"
#include "runner/platform/window.h"

#include <SDL.h>

namespace {

class graphics_window : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        attached_window()->set_size(200, 100);
    }
    void TearDown() override { attached_window()->set_size(640, 480); }
    void region(int w, int h, double scale) { region_state() = RRegionState{w, h, scale}; }
};

TEST_F(graphics_window, DestinationAndWindowToRegionForEachScaleMode) {
    struct Case {
        int w, h;
        double scale;
        RRect dest;
        int wx, wy, rx, ry; // a window point and the region point it shows
    } cases[] = {
        {80, 60, 1, {60, 20, 80, 60}, 60, 20, 0, 0},
        {80, 60, 2, {20, -10, 160, 120}, 100, 50, 40, 30},
        {80, 60, 0, {0, 0, 200, 100}, 100, 50, 40, 30},      // stretched, distorted
        {80, 60, -1, {33, 0, 133, 100}, 33, 99, 0, 59},      // largest fit, bands left and right
        {400, 100, -1, {0, 25, 200, 50}, 200, 75, 400, 100}, // bands above and below
    };
    for (const Case& c : cases) {
        region(c.w, c.h, c.scale);
        RRect d = region_destination();
        EXPECT_EQ(d.x, c.dest.x) << c.scale;
        EXPECT_EQ(d.y, c.dest.y) << c.scale;
        EXPECT_EQ(d.width, c.dest.width) << c.scale;
        EXPECT_EQ(d.height, c.dest.height) << c.scale;
        int rx = 0, ry = 0;
        window_to_region(c.wx, c.wy, rx, ry);
        EXPECT_EQ(rx, c.rx) << c.scale;
        EXPECT_EQ(ry, c.ry) << c.scale;
    }
}

TEST_F(graphics_window, ScalingModesWithColourBandsGolden) {
    // The same 80 × 60 frame presented at scale 1, stretched and fitted, in a 200 × 100
    // window whose colour fills the bands.
    set_device_region_size(80, 60);
    set_viewport(0, 0, 80, 60);
    set_view_projection(0, 0, 80, 60, 0);
    draw_clear(0x404040);
    draw_rectangle(0, 0, 79, 59, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true);
    draw_ellipse(10, 10, 70, 50, 0xFF00FF00, 0xFF0000FF, false);
    window_state().color = 0x0080FF; // orange bands
    CBitmap32 all(200, 300);
    const double scales[3] = {1, 0, -1};
    for (int i = 0; i < 3; ++i) {
        region(80, 60, scales[i]);
        RRect d = region_destination();
        device::present({0, 0, 80, 60}, {d.x, d.y, d.width, d.height}, 200, 100,
                        argb_from_bgr(window_state().color, 255));
        ASSERT_TRUE(device::read_window_pixels(0, 0, 200, 100, 100, &all.pixel(0, i * 100)));
        attached_window()->swap();
    }
    window_state().color = 0;
    EXPECT_EQ(all.pixel(5, 50) & 0xFFFFFF, 0xFF8000u) << "band in the window colour";
    expect_golden(all, "region_scaling", 3, 40);
}

TEST_F(graphics_window, RoomToRegionThroughViews) {
    RViewMapping& scaled = view_mapping(0);
    scaled = {true, 0, 0, 320, 240, 0, 0, 640, 480, 0};
    RViewMapping& turned = view_mapping(1);
    turned = {true, 0, 0, 100, 100, 0, 0, 100, 100, 90};
    struct Case {
        int view;
        double x, y;
        int rx, ry;
    } cases[] = {
        {0, 10, 20, 20, 40}, {0, 320, 240, 640, 480},
        {1, 50, 0, 0, 50},   // top centre turns to the left centre
        {1, 50, 50, 50, 50}, // the centre stays
        {5, 3.5, 4.4, 4, 4}, // unused view: rounded only
    };
    for (const Case& c : cases) {
        int rx = 0, ry = 0;
        room_to_region(c.view, c.x, c.y, rx, ry);
        EXPECT_EQ(rx, c.rx) << c.view << ": " << c.x << "," << c.y;
        EXPECT_EQ(ry, c.ry) << c.view << ": " << c.x << "," << c.y;
        int x = 0, y = 0;
        region_to_room(c.view, rx, ry, x, y);
        EXPECT_EQ(x, int(std::nearbyint(c.x))) << "back through view " << c.view;
        EXPECT_EQ(y, int(std::nearbyint(c.y))) << "back through view " << c.view;
    }
}

TEST_F(graphics_window, ThroughTheViewsTheHighestContainingViewWins) {
    view_mapping(0) = {true, 0, 0, 100, 100, 0, 0, 200, 200, 0};
    view_mapping(1) = {true, 1000, 1000, 100, 100, 0, 0, 100, 100, 0};
    struct Case {
        double rx, ry;
        int x, y;
    } cases[] = {
        {50, 50, 1050, 1050}, // covered by both: the higher-numbered view
        {150, 150, 75, 75},   // only view 0 contains it
        {300, 300, 150, 150}, // none: the lowest used view's answer stands
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        region_to_room_through_views(c.rx, c.ry, x, y);
        EXPECT_EQ(x, c.x) << c.rx;
        EXPECT_EQ(y, c.y) << c.rx;
    }
    clear_view_mappings();
    int x = 0, y = 0;
    region_to_room_through_views(12.4, 7.6, x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 8);
}

TEST_F(graphics_window, GetpixelReadsThroughTheViewBeingDrawn) {
    draw_point(20, 20, 0xFFFF0000);
    draw_point(110, 110, 0xFF00FF00);
    EXPECT_EQ(call("draw_getpixel", {110, 110}).real(), double(0x00FF00));
    view_mapping(0) = {true, 100, 100, 50, 50, 0, 0, 100, 100, 0};
    drawing_view() = 0;
    EXPECT_EQ(call("draw_getpixel", {110, 110}).real(), double(0x0000FF));
    EXPECT_EQ(call("draw_getpixel", {-500, 0}).real(), 0) << "outside: 0";
}

// Every shape is kept as given; only cr_none hides the cursor, and the next shape shows it
// again. Values that are no cursor constant (or far out of range) show the arrow.
TEST_F(graphics_window, CursorShapesShowOrHideTheSystemCursor) {
    const struct {
        double shape;
        bool shown;
    } cases[] = {{-1, false},   {-3, true},   {-1, false}, {0, true},   {-22, true},
                 {-11, true},   {-5, true},   {-23, true}, {7, true},   {-1, false},
                 {-2e12, true}, {2e12, true}, {-1, false}, {-21, true}, {0, true}};
    for (const auto& c : cases) {
        call("window_set_cursor", {c.shape});
        EXPECT_EQ(call("window_get_cursor", {}).real(), double(round_to_int(c.shape))) << c.shape;
        EXPECT_EQ(window_state().cursor_shown, c.shown) << c.shape;
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, c.shown) << c.shape;
    }
    // Applying the geometry puts the recorded cursor back.
    call("window_set_cursor", {-1});
    SDL_ShowCursor(SDL_ENABLE);
    apply_geometry();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    call("window_set_cursor", {0});
}

TEST_F(graphics_window, RegionAndWindowFunctions) {
    call("window_set_region_scale", {1, 0});
    call("window_set_region_size", {120, 90, 1});
    call("window_set_region_size", {0, 70, 0});
    EXPECT_EQ(call("window_get_region_width", {}).real(), 120) << "0 keeps the width";
    EXPECT_EQ(call("window_get_region_height", {}).real(), 70);
    EXPECT_EQ(device_width(), 120);
    call("window_set_color", {0x123456});
    EXPECT_EQ(call("window_get_color", {}).real(), double(0x123456));
    call_values("window_set_caption", {RValue("Game")});
    EXPECT_EQ(call("window_get_caption", {}).str(), "Game");
    call("window_set_region_scale", {-1, 0});
    EXPECT_EQ(call("window_get_region_scale", {}).real(), -1);
    // A region larger than the screen: the device part is clamped, the region is not.
    call("window_set_region_size", {5000, 90, 0});
    EXPECT_EQ(call("window_get_region_width", {}).real(), 5000);
    EXPECT_EQ(device_width(), call("display_get_width", {}).real());
    EXPECT_EQ(call("display_get_colordepth", {}).real(), 32);
    EXPECT_EQ(call("display_set_size", {123, 45}).real(), 0) << "no such mode: refused";
    EXPECT_EQ(call("display_test_all", {123, 45, 0, 0}).real(), 0);
}

} // namespace
