// Bitmaps, the texture list, textured quads with filtering and repeat, and surfaces.
#include "tests/graphics/graphics_fixture.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/graphics_state.h"
#include "runner/graphics/surfaces.h"
#include "runner/graphics/textures.h"
#include "runner/loading/stream.h"
#include "runner/script/error_reporting.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>

namespace {

TEST(graphics_bitmap32, StoredFormRoundTripsAndRejectsOtherVersions) {
    CBitmap32 b = quadrants(6, 4);
    CStream s;
    b.write(s);
    s.seek(0);
    // Both reads rewind with seek(0) first; the written stream must give back the same 6 × 4
    // pixels.
    CBitmap32 back = CBitmap32::read(s);
    ASSERT_TRUE(back.exists());
    EXPECT_EQ(back.width(), 6);
    EXPECT_EQ(std::vector<uint32_t>(back.pixels(), back.pixels() + 24),
              std::vector<uint32_t>(b.pixels(), b.pixels() + 24));

    CStream wrong;
    wrong.write_int(541);
    wrong.write_int(1);
    wrong.seek(0);
    // The reader checks the leading int as a version and returns an empty bitmap on a mismatch.
    // Position 4 shows it stops right after that one int.
    EXPECT_FALSE(CBitmap32::read(wrong).exists());
    EXPECT_EQ(wrong.position(), 4u) << "nothing after the version is read";

    // Pixels shorter than the size claims: an error, not a read outside the data.
    CStream shortened;
    shortened.write_int(kBitmap32Version);
    shortened.write_int(1);
    // The header claims 100 × 100 pixels, but the compressed block holds only 16 bytes.
    shortened.write_int(100);
    shortened.write_int(100);
    std::vector<uint8_t> few(16, 0);
    shortened.write_compressed(few);
    shortened.seek(0);
    EXPECT_THROW(CBitmap32::read(shortened), StreamError);
}

TEST(graphics_bitmap32, TransparencyBleedsNeighbourColoursAndSmoothing) {
    // A 4x3 picture; magenta (the lower-left colour) becomes the hole.
    const uint32_t M = 0xFFFF00FF, R = 0xFFFF0000, G = 0xFF00FF00;
    // Rows are R M G G / R R M G / M R G G, so the lower-left pixel px[8] is M.
    const uint32_t px[12] = {R, M, G, G, R, R, M, G, M, R, G, G};
    CBitmap32 t = CBitmap32::from_pixels(4, 3, px, true, false, true);
    // Each keyed-out pixel gets alpha 0 and takes its left neighbour's RGB. At the left edge it
    // takes the right neighbour's RGB instead, as (0,2) shows.
    EXPECT_EQ(t.pixel(1, 0), 0x00FF0000u) << "left neighbour's colour, alpha 0";
    EXPECT_EQ(t.pixel(2, 1), 0x00FF0000u);
    EXPECT_EQ(t.pixel(0, 2), 0x00FF0000u) << "no left neighbour: the right one";
    EXPECT_EQ(t.pixel(0, 0), R);
    // With smoothing, each opaque pixel loses 32 alpha per neighbouring hole, diagonals included.
    // (1,1) touches (1,0), (2,1) and, diagonally, (0,2), giving 255 − 96 = 159. (3,0) touches only
    // (2,1), giving 223.
    CBitmap32 s = CBitmap32::from_pixels(4, 3, px, true, true, true);
    // (1,1) touches all three holes: 255 - 3 * 32.
    EXPECT_EQ(s.pixel(1, 1) >> 24, 255u - 96u);
    EXPECT_EQ(s.pixel(3, 0) >> 24, 255u - 32u);
    EXPECT_EQ(s.pixel(1, 0) >> 24, 0u) << "holes stay at 0";
}

TEST(graphics_bitmap32, ResizePartBoxAndGradients) {
    CBitmap32 q = quadrants(4, 4);
    CBitmap32 r = q;
    // Halving the 4 × 4 picture leaves one pixel per quadrant: red top-left, white bottom-right.
    r.resize(2, 2);
    EXPECT_EQ(r.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(r.pixel(1, 1), 0xFFFFFFFFu);
    // A part reaching past the 4 × 4 edge yields no bitmap rather than a clipped one.
    EXPECT_FALSE(q.part(3, 3, 2, 2).exists());
    EXPECT_EQ(q.part(2, 0, 2, 2).pixel(0, 0), 0xFF00FF00u);

    CBitmap32 holes(5, 5);
    holes.pixel(1, 2) = 0xFF000000;
    holes.pixel(3, 4) = 0x01000000;
    // Any nonzero alpha counts as ink, even 0x01, and the box is inclusive: (1,2) to (3,4).
    RBoundingBox box = holes.bounding_box();
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(box.bottom, 4);
    RBoundingBox none = CBitmap32(3, 2).bounding_box();
    // With no ink, left 2 stays above right 0, so the box is inverted and empty.
    EXPECT_EQ(none.left, 2);
    EXPECT_EQ(none.right, 0);

    CBitmap32 h = CBitmap32::gradient(4, 2, 0x000000, 0xFFFFFF, 0);
    EXPECT_EQ(h.pixel(0, 0), 0xFF000000u);
    // Column x gets x / width of the way: 255 · 2 / 4 = 127.5, which becomes 0x80.
    EXPECT_EQ(h.pixel(2, 1), 0xFF808080u); // 127.5 rounds to 128
    CBitmap32 ring = CBitmap32::gradient(6, 6, 0x0000FF, 0xFF0000, 2);
    EXPECT_EQ(ring.pixel(0, 0), 0xFFFF0000u) << "colour 1 outside";
    // The innermost ring that has pixels is l = 2 of m = 3: two thirds towards colour 2.
    EXPECT_EQ(ring.pixel(3, 3), 0xFF5500AAu);
    // With kind 9, the centre is opaque black even though both colours are 0xFF.
    EXPECT_EQ(CBitmap32::gradient(3, 3, 0xFF, 0xFF, 9).pixel(1, 1), 0xFF000000u);
}

TEST(graphics_bitmap32, ImageFilesDecodeAndBitmapFilesReadBack) {
    CBitmap32 q = quadrants(8, 6);
    std::string path = std::string(TEST_BINARY_DIR) + "/graphics_quadrants.bmp";
    ASSERT_TRUE(q.save_bmp(path));
    // Both alpha modes must read the corners back as opaque red and white.
    for (bool keep_alpha : {false, true}) {
        CBitmap32 back = CBitmap32::from_file(path, false, false, keep_alpha);
        ASSERT_TRUE(back.exists());
        EXPECT_EQ(back.pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(back.pixel(7, 5), 0xFFFFFFFFu);
    }
    // A PNG with alpha: kept, or laid over the key colour and keyed out by the lower-left pixel.
    const uint8_t rgba[16] = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255};
    std::vector<uint8_t> bytes;
    // stb's write callback appends each chunk to the vector, so the PNG is encoded in memory.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    ASSERT_TRUE(stbi_write_png_to_func(append, &bytes, 2, 2, 4, rgba, 8));
    std::span<const uint8_t> file(bytes);
    EXPECT_EQ(CBitmap32::from_image(file, false, false, true).pixel(0, 0), 0x80FF0000u);
    CBitmap32 keyed = CBitmap32::from_image(file, true, false, false);
    EXPECT_EQ(keyed.pixel(0, 1) >> 24, 0u);
    EXPECT_EQ(keyed.pixel(1, 0), 0xFF00FF00u);
    const uint8_t junk[10] = {1, 2, 3};
    // Ten bytes that form no image, and a missing file, both give an empty bitmap.
    EXPECT_FALSE(CBitmap32::from_image(junk, false, false, false).exists());
    EXPECT_FALSE(CBitmap32::from_file("/nonexistent/file.png", false, false, false).exists());
}

class graphics_texture : public GraphicsTest {};

TEST_F(graphics_texture, ListReusesTheLowestFreeEntry) {
    int a = texture_from_bitmap(quadrants(4, 4));
    int b = texture_from_bitmap(quadrants(4, 4));
    int c = texture_from_bitmap(quadrants(4, 4));
    texture_free(b);
    texture_free(a);
    EXPECT_FALSE(texture_exists(a));
    // Entries a and b were freed; the next allocations take the lowest free entry first (a, then
    // b), not the end of the list.
    EXPECT_EQ(texture_from_bitmap(quadrants(2, 2)), a);
    EXPECT_EQ(texture_from_bitmap(quadrants(2, 2)), b);
    // An empty bitmap yields −1 and uses no entry.
    EXPECT_EQ(texture_from_bitmap(CBitmap32()), -1);
    EXPECT_EQ(call("texture_get_width", {double(c)}).real(), 1.0);
    EXPECT_EQ(call("texture_get_width", {-1}).real(), 1.0);
    EXPECT_EQ(call("texture_exists", {double(c)}).real(), 1.0);
    for (int t : {a, b, c})
        texture_free(t);
    // c was already freed in the loop, so freeing it again must do nothing.
    texture_free(c); // again: nothing
}

TEST_F(graphics_texture, QuadsGolden) {
    draw_clear(0x303030);
    int q = texture_from_bitmap(quadrants(16, 16));
    draw_texture_simple(q, 2, 2);
    draw_texture_transformed(q, 0xFFFFFF, 1, 40, 10, 2, 1, 0, 8, 8);     // scaled about origin
    draw_texture_transformed(q, 0xFFFFFF, 1, 80, 16, 1, 1, 45, 8, 8);    // rotated
    draw_texture_transformed(q, 0x00FFFF, 0.5, 110, 16, -1, 1, 0, 8, 8); // mirrored, tinted
    draw_texture_part(q, 0xFFFFFF, 1, 4, 4, 8, 8, 2, 34, 2, 2, 0);       // part of the middle
    draw_texture_general(q, 0xFF, 0xFF00, 0xFF0000, 0xFFFFFF, 1, 0, 0, 16, 16, 24, 34, 1, 1, 30);
    draw_texture_tiled(q, true, false, 0xFFFFFF, 1, 5, 52, 1, 0.5, 0, 0, 0, 0, 128, 64);
    expect_golden(grab(128, 64), "textured_quads");
    texture_free(q);
}

TEST_F(graphics_texture, FilteringColourBlendingAndRepeatGolden) {
    draw_clear(0);
    int q = texture_from_bitmap(quadrants(4, 4));
    draw_set_interpolation(false);
    draw_texture_transformed(q, 0xFFFFFF, 1, 0, 0, 8, 8, 0, 0, 0);
    draw_set_interpolation(true);
    draw_texture_transformed(q, 0xFFFFFF, 1, 32, 0, 8, 8, 0, 0, 0);
    draw_set_interpolation(false);
    draw_set_color_blending(false); // the tint is ignored
    draw_texture_transformed(q, 0x000000, 1, 64, 0, 8, 8, 0, 0, 0);
    draw_set_color_blending(true);
    // Repeat acts on batches: coordinates 0..2 show the picture twice each way.
    for (bool repeat : {true, false}) {
        // Repeat is read per batch, so it is set before each primitive is started and ended.
        draw_set_repeat(repeat);
        double x = repeat ? 96 : 0;
        draw_primitive_begin(6, q);
        draw_primitive_vertex(x, 32, 0, 0, 0xFFFFFFFF);
        draw_primitive_vertex(x + 32, 32, 2, 0, 0xFFFFFFFF);
        draw_primitive_vertex(x + 32, 64, 2, 2, 0xFFFFFFFF);
        draw_primitive_vertex(x, 64, 0, 2, 0xFFFFFFFF);
        draw_primitive_end();
    }
    draw_set_repeat(false);
    CBitmap32 b = grab(128, 64);
    // At scale 8 the first quad is 32 × 32, so (1,1) lies well inside the red quadrant with
    // nearest filtering.
    EXPECT_EQ(b.pixel(1, 1), 0xFFFF0000u) << "nearest: a clean quadrant";
    EXPECT_EQ(b.pixel(70, 2), 0xFFFF0000u) << "texture alone, tint ignored";
    // In the quad at x 96, pixel 116 has u = 20 / 32 · 2 = 1.25. That wraps to 0.25, the left half
    // of the second copy, and v = 0.125 is the top half, so the pixel is red.
    EXPECT_EQ(b.pixel(96 + 20, 34), 0xFFFF0000u) << "wrapped: red again in the second copy";
    // In the quad at x 0, (30,62) has u = v = 1.875. Both are clamped to the bottom-right edge,
    // which is white.
    EXPECT_EQ(b.pixel(30, 62), 0xFFFFFFFFu) << "clamped: the white edge stretches";
    expect_golden(b, "filter_repeat");
    texture_free(q);
}

class graphics_surface : public GraphicsTest {};

TEST_F(graphics_surface, DrawIntoASurfaceAndDrawItOnTheScreen) {
    int s = surface_create(32, 16);
    // The first surface made gets index 0.
    ASSERT_EQ(s, 0);
    EXPECT_EQ(call("surface_get_width", {0}).real(), 32);
    EXPECT_EQ(call("surface_set_target", {0}).real(), 1);
    EXPECT_EQ(call("surface_set_target", {0}).real(), 1) << "already the target";
    draw_clear_alpha(0x0000FF, 1);
    draw_set_color(0xFF0000);
    draw_rectangle(4, 4, 11, 11, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, false);
    // surface_getpixel answers in the same colour form draw_clear_alpha took: the cleared corner
    // reads 0x0000FF, and (5,5), inside the 4..11 rectangle, reads 0xFF0000.
    EXPECT_EQ(call("surface_getpixel", {0, 5, 5}).real(), double(0xFF0000));
    EXPECT_EQ(call("surface_getpixel", {0, 0, 0}).real(), double(0x0000FF));
    EXPECT_EQ(call("surface_reset_target", {}).real(), 1);
    // Resetting returns 1 only when a surface was the target.
    EXPECT_EQ(call("surface_reset_target", {}).real(), 0) << "no surface was the target";
    draw_clear(0x00FF00);
    call("draw_surface", {0, 2, 2});
    call("draw_surface_stretched", {0, 40, 2, 64, 8});
    call("draw_surface_part_ext", {0, 0, 0, 16, 16, 2, 24, 2, 2, 0xFFFFFF, 0.5});
    call("draw_surface_ext", {0, 100, 40, 1, 1, 90, 0xFFFFFF, 1});
    expect_golden(grab(128, 64), "surface_drawn");
}

TEST_F(graphics_surface, ListFreeTargetAndReset) {
    int a = surface_create(8, 8), b = surface_create(8, 8);
    EXPECT_EQ(b, a + 1);
    ASSERT_TRUE(surface_set_target(b));
    call("surface_free", {double(b)});
    EXPECT_EQ(surface_current_target(), -1) << "freeing the target makes the screen the target";
    EXPECT_EQ(call("surface_exists", {double(b)}).real(), 0);
    // A freed surface reports texture −1.
    EXPECT_EQ(call("surface_get_texture", {double(b)}).real(), -1);
    EXPECT_EQ(surface_create(4, 4), b) << "lowest free entry";
    // A reset (after a display-mode change) loses every surface.
    ASSERT_TRUE(reset_device());
    EXPECT_FALSE(surface_exists(a));
    EXPECT_FALSE(surface_exists(b));
    // After the device reset, setting a lost surface as the target fails with 0.
    EXPECT_EQ(call("surface_set_target", {double(a)}).real(), 0);
    EXPECT_EQ(surface_create(100000, 4), -1) << "too large for the device";
}

// The state reset frees what the game made on the device and draws into the screen again, in
// the drawing state of start-up.
TEST_F(graphics_surface, StateResetFreesSurfacesAndTexturesAndRestoresDrawing) {
    const int surface = surface_create(8, 8);
    const int texture = texture_from_bitmap(quadrants(4, 4));
    ASSERT_TRUE(surface_set_target(surface));
    draw_set_color(0x00FF00);
    draw_set_alpha(0.25);
    graphics_state().reset();
    EXPECT_EQ(surface_current_target(), -1);
    EXPECT_FALSE(surface_exists(surface));
    EXPECT_FALSE(texture_exists(texture));
    // The texture list restarts at 0, and drawing returns to colour 0, alpha 1 and circle
    // precision 24.
    EXPECT_EQ(texture_from_bitmap(quadrants(4, 4)), 0) << "the texture list starts empty";
    EXPECT_EQ(draw_get_color(), 0);
    EXPECT_EQ(draw_get_alpha(), 1);
    EXPECT_EQ(draw_get_circle_precision(), 24);
}

TEST_F(graphics_surface, CopyPartClipsToBothSurfaces) {
    int src = surface_create(8, 8), dst = surface_create(8, 8);
    surface_set_target(src);
    draw_clear(0);
    for (int x = 0; x < 8; ++x)
        draw_point(x, 0, vertex_color(x * 30, 1)); // red ramp in row 0
    surface_set_target(dst);
    draw_clear(0xFFFFFF);
    surface_reset_target();
    // A negative xs cuts the part to the source and shifts it right by the amount cut off.
    call("surface_copy_part", {double(dst), 0, 0, double(src), -2, 0, 6, 1});
    CBitmap32 row = surface_read_pixels(dst, 0, 0, 8, 1);
    EXPECT_EQ(row.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(row.pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    for (int x = 2; x < 6; ++x)
        EXPECT_EQ(bgr_from_argb(row.pixel(x, 0)), (x - 2) * 30) << x;
    EXPECT_EQ(row.pixel(6, 0) & 0xFFFFFF, 0xFFFFFFu);
    // Copying past the destination's right edge keeps what fits.
    call("surface_copy", {double(dst), 6, 0, double(src)});
    // At x 6 only source columns 0 and 1 fit, so destination 7 holds source column 1, which is 30.
    EXPECT_EQ(bgr_from_argb(surface_read_pixels(dst, 7, 0, 1, 1).pixel(0, 0)), 30);
}

TEST_F(graphics_surface, MissingSurfacesAndEmptyNamesReportErrors) {
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"surface_getpixel",
         {RValue(7.0), RValue(0.0), RValue(0.0)},
         "Trying to use non-existing surface."},
        {"surface_copy",
         {RValue(7.0), RValue(0.0), RValue(0.0), RValue(8.0)},
         "Trying to use non-existing surface."},
        {"draw_surface",
         {RValue(7.0), RValue(0.0), RValue(0.0)},
         "Trying to use non-existing surface."},
        {"surface_save",
         {RValue(0.0), RValue("")},
         "Trying to save surface to empty image file name."},
        {"screen_save", {RValue("")}, "Trying to save screen to empty image file name."},
    };
    // Surface 0 exists, so surface_save fails only because of its empty name.
    surface_create(4, 4);
    for (const Case& c : cases) {
        error_last().clear();
        call_values(c.name, c.args);
        EXPECT_NE(error_last().find(c.message), std::string::npos)
            << c.name << ": " << error_last();
    }
}

TEST_F(graphics_surface, SavedFilesAreWindowsBitmaps) {
    int s = surface_create(6, 4);
    surface_set_target(s);
    draw_clear(0x0000FF);
    surface_reset_target();
    draw_clear(0x00FF00);
    std::string dir = std::string(TEST_BINARY_DIR);
    call_values("surface_save", {RValue(double(s)), RValue(dir + "/graphics_surface.bmp")});
    // The region starts at 636 and is 10 wide; the expected width 4 shows only columns 636..639
    // are inside the screen.
    call_values("screen_save_part", {RValue(dir + "/graphics_part.bmp"), RValue(636.0), RValue(0.0),
                                     RValue(10.0), RValue(3.0)});
    // The file is removed first, so the check at the end sees only what this call writes. A region
    // wholly outside the screen must write nothing.
    std::filesystem::remove(dir + "/graphics_outside.bmp");
    call_values("screen_save_part", {RValue(dir + "/graphics_outside.bmp"), RValue(700.0),
                                     RValue(0.0), RValue(10.0), RValue(3.0)});
    int w = 0, h = 0, n = 0;
    // Loaded as 4 channels, p[0] is the first pixel's red and p[1] its green.
    stbi_uc* p = stbi_load((dir + "/graphics_surface.bmp").c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(p);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(p[0], 255); // red
    stbi_image_free(p);
    p = stbi_load((dir + "/graphics_part.bmp").c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(p);
    EXPECT_EQ(w, 4) << "only the part inside the region";
    EXPECT_EQ(p[1], 255); // green
    stbi_image_free(p);
    EXPECT_FALSE(std::filesystem::exists(dir + "/graphics_outside.bmp"));
}

} // namespace
