// The two back buffers of the device: the offscreen one, copied into the window when the
// region is scaled or placed, and the window's own drawable, drawn in directly while the region
// covers the window 1:1. Every pixel and every read-back must be the same in both.
#include "tests/graphics/graphics_fixture.h"

#include "runner/graphics/bitmap.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/textures.h"
#include "runner/platform/device.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
const device::Rect kWhole{0, 0, kWidth, kHeight};

class graphics_back_buffer : public GraphicsTest {
  protected:
    void TearDown() override { leave_window(); }
    // A present that does not cover the window puts the offscreen back buffer in use again.
    static void leave_window() {
        device::present({0, 0, 10, 10}, {5, 5, 10, 10}, kWidth, kHeight, 0xFF000000u);
        ASSERT_FALSE(device::drawing_in_window());
    }
    static void enter_window() {
        device::present(kWhole, kWhole, kWidth, kHeight, 0xFF000000u);
        ASSERT_TRUE(device::drawing_in_window())
            << "the headless window is single-buffered: drawing goes straight into it";
    }
};

// Shapes whose edges fall exactly on pixel centres (the rasteriser's edge rules decide them),
// lines, points, a sprite drawn between whole pixels, a view in part of the region, culled
// triangles of both windings and depth-tested triangles.
void draw_scene() {
    static int texture = -1;
    if (!texture_exists(texture)) texture = texture_from_bitmap(quadrants(8, 8));
    set_viewport(0, 0, kWidth, kHeight);
    set_view_projection(0, 0, kWidth, kHeight, 0);
    draw_clear(0x203040);
    draw_rectangle(10, 10, 41, 41, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, false);
    draw_rectangle(50, 10, 81, 41, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, true);
    draw_triangle(100, 10, 140, 10, 100, 50, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, false);
    draw_line(150, 10, 190, 47, 0xFFFFFFFF, 0xFFFF00FF);
    draw_line(150, 60, 190, 60, 0xFFFFFFFF, 0xFFFFFFFF);
    for (int i = 0; i < 10; ++i)
        draw_point(200 + i * 3, 10 + i, 0xFFFFFFFF);
    draw_ellipse(10, 60, 70, 100, 0xFFFF8000, 0xFF0080FF, false);
    draw_texture_transformed(texture, 0xFFFFFF, 0.75, 240.5, 10.5, 3, 2, 30, 4, 4);
    // A view of a 100 × 50 room area in the region's lower right part.
    set_viewport(400, 300, 200, 150);
    set_view_projection(0, 0, 100, 50, 10);
    draw_rectangle(0, 0, 99, 49, 0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080, false);
    draw_triangle(10, 10, 90, 10, 50, 45, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, false);
    set_viewport(0, 0, kWidth, kHeight);
    set_view_projection(0, 0, kWidth, kHeight, 0);
    // Culling keeps only the triangles turning clockwise on the screen.
    device::set_culling(true);
    draw_triangle(300, 100, 340, 100, 300, 140, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false);
    draw_triangle(350, 100, 350, 140, 390, 100, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false);
    device::set_culling(false);
    // The nearer square, drawn first, hides the farther one.
    device::set_depth_test(true);
    device::clear_depth();
    auto square = [](float x, float z, uint32_t argb) {
        const device::Vertex v[4] = {{x, 100, z, argb, 0, 0},
                                     {x + 50, 100, z, argb, 0, 0},
                                     {x + 50, 150, z, argb, 0, 0},
                                     {x, 150, z, argb, 0, 0}};
        device::draw(device::Primitive::triangle_fan, v, 4, 0, false);
    };
    square(400, 100, 0xFFFF0000);
    square(420, 200, 0xFF00FF00);
    device::flush();
    device::set_depth_test(false);
}

// The region as read back, and each of its pixels compared with another picture.
void expect_same(const CBitmap32& got, const CBitmap32& want, const char* what) {
    ASSERT_TRUE(got.exists()) << what;
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (got.pixel(x, y) != want.pixel(x, y) && differing++ < 5)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                              << got.pixel(x, y) << " instead of " << want.pixel(x, y);
    EXPECT_EQ(differing, 0) << what;
}

TEST_F(graphics_back_buffer, WindowDrawingMatchesOffscreenPixelForPixel) {
    draw_scene();
    const CBitmap32 offscreen = read_whole_region();
    EXPECT_EQ(offscreen.pixel(12, 12), 0xFFFF0000u) << "the scene is drawn the right way up";
    EXPECT_EQ(offscreen.pixel(302, 102), 0xFFFFFFFFu) << "clockwise triangle drawn";
    EXPECT_EQ(offscreen.pixel(351, 102), 0xFF403020u) << "counter-clockwise triangle culled";
    EXPECT_EQ(offscreen.pixel(440, 120), 0xFFFF0000u) << "nearer square in front";
    EXPECT_EQ(offscreen.pixel(460, 140), 0xFF00FF00u) << "farther square beside it";
    enter_window();
    expect_same(read_whole_region(), offscreen, "the presented picture stays the back buffer's");
    draw_clear(0);
    draw_scene();
    expect_same(read_whole_region(), offscreen, "drawn in the window");
    CBitmap32 shown(kWidth, kHeight);
    device::present(kWhole, kWhole, kWidth, kHeight, 0xFF000000u);
    ASSERT_TRUE(device::read_window_pixels(0, 0, kWidth, kHeight, kHeight, shown.pixels()));
    for (int i = 0; i < kWidth * kHeight; ++i)
        shown.pixels()[i] |= 0xFF000000u;
    expect_same(shown, offscreen, "the window shows it without a copy");
}

TEST_F(graphics_back_buffer, PicturesPartsAndPixelsReadTheSameFromTheWindow) {
    draw_scene();
    const CBitmap32 part = read_region_pixels(95, 5, 50, 50);
    const int32_t pixel = read_region_pixel(120, 20);
    enter_window();
    const CBitmap32 again = read_region_pixels(95, 5, 50, 50);
    ASSERT_TRUE(again.exists());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(again.pixel(x, y), part.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(read_region_pixel(120, 20), pixel);
}

TEST_F(graphics_back_buffer, LeavingTheWindowKeepsThePictureAndAFrameHalfDrawn) {
    enter_window();
    draw_scene();
    const CBitmap32 in_window = read_whole_region();
    // A form about to draw over the window takes the half-drawn frame out first.
    device::stop_drawing_in_window();
    EXPECT_FALSE(device::drawing_in_window());
    expect_same(read_whole_region(), in_window, "moved out of the window");
    // And a frame left undrawn in the window keeps its picture when the region stops
    // covering the window.
    enter_window();
    draw_rectangle(0, 0, 3, 3, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false);
    const CBitmap32 before = read_whole_region();
    leave_window();
    expect_same(read_whole_region(), before, "after a scaled present");
}

TEST_F(graphics_back_buffer, SurfacesDrawnWhileInTheWindowAreTheSame) {
    // A render target bound while the back buffer is the window draws top first like any.
    const int surface = texture_create(64, 64, true);
    ASSERT_GE(surface, 0);
    auto draw_into_surface = [surface] {
        EXPECT_TRUE(device::set_render_target(texture_handle(surface)));
        set_viewport(0, 0, 64, 64);
        set_view_projection(0, 0, 64, 64, 0);
        draw_clear_alpha(0, 0);
        draw_triangle(0, 0, 63, 0, 0, 40, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, false);
        CBitmap32 b(64, 64);
        device::read_pixels(texture_handle(surface), 0, 0, 64, 64, b.pixels());
        device::set_render_target(0);
        set_viewport(0, 0, kWidth, kHeight);
        set_view_projection(0, 0, kWidth, kHeight, 0);
        return b;
    };
    const CBitmap32 offscreen = draw_into_surface();
    enter_window();
    const CBitmap32 in_window = draw_into_surface();
    EXPECT_TRUE(device::drawing_in_window()) << "the back buffer is bound again after it";
    for (int i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(in_window.pixels()[i], offscreen.pixels()[i]) << i;
    texture_free(surface);
}

} // namespace
