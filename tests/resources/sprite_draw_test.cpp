// Drawing sprites and backgrounds on the headless device: which sub-image is drawn, where the
// origin puts it, colours and alpha, and golden images of every variant.
// UPDATE_GOLDEN=1 rewrites the stored PNGs in tests/resources/data/sprites/.
#include "tests/resources/sprite_fixture.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/platform/window.h"

#include <stb_image.h>

#include <cmath>
#include <memory>

using namespace sprite_test;

namespace {

constexpr uint32_t kColors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// The device lives for this suite only, so the other resource tests run without one.
class resources_sprite_draw : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        platform::WindowOptions options;
        options.headless = true;
        std::string error;
        s_window = platform::Window::create(options, &error);
        ASSERT_TRUE(s_window) << error;
        attach_window(s_window.get());
        ASSERT_TRUE(create_device(640, 480, false));
    }
    static void TearDownTestSuite() {
        resources_state().reset(); // gives the textures back while the device exists
        release_device();
        attach_window(nullptr);
        s_window.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(device_exists());
        install_functions();
        resources_state().reset();
        set_device_region_size(640, 480);
        set_viewport(0, 0, device_width(), device_height());
        set_view_projection(0, 0, device_width(), device_height(), 0);
        draw_set_blend_mode(0);
        draw_set_interpolation(false);
        draw_set_color_blending(true);
        draw_set_alpha(1);
        draw_set_room_size(128, 64);
        draw_clear(0);
    }

    // A sprite of four solid 4 × 4 sub-images (red, green, blue, yellow) with origin (2, 2).
    static int four_colours() {
        auto s = std::make_unique<CSprite>();
        s->m_width = s->m_height = 4;
        for (uint32_t c : kColors)
            s->m_images.push_back(picture(4, 4, [c](int, int) { return c; }));
        s->m_xorigin = s->m_yorigin = 2;
        return sprites().append(std::move(s), "four");
    }

    // An 8 × 8 picture: quadrants red, green, blue and a transparent lower right.
    static CBitmap32 quadrants() {
        return picture(8, 8, [](int x, int y) {
            return x < 4 && y < 4 ? kColors[0] : y < 4 ? kColors[1] : x < 4 ? kColors[2] : 0u;
        });
    }

    static CBitmap32 grab_region() { return read_region_pixels(0, 0, 128, 64); }
    static uint32_t at(int x, int y) {
        return read_region_pixels(x, y, 1, 1).pixel(0, 0) & 0xFFFFFF;
    }

    static inline std::unique_ptr<platform::Window> s_window;
};

void expect_golden(const CBitmap32& image, const std::string& name) {
    const std::string path =
        std::string(TEST_SOURCE_DIR) + "/tests/resources/data/sprites/" + name + ".png";
    if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
        write_png(image, path);
        return;
    }
    int w = 0, h = 0, n = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> stored(stbi_load(path.c_str(), &w, &h, &n, 4),
                                                     stbi_image_free);
    ASSERT_TRUE(stored) << "missing golden image " << path << " (run with UPDATE_GOLDEN=1)";
    ASSERT_EQ(w, image.width());
    ASSERT_EQ(h, image.height());
    // Rasterisers may differ on a stray edge pixel: a few pixels may be off by more than 3.
    int bad = 0;
    for (int i = 0; i < w * h; ++i) {
        const stbi_uc* s = stored.get() + size_t(i) * 4;
        uint32_t p = image.pixels()[i];
        const int got[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[c] - int(s[c])) > 3) {
                ++bad;
                break;
            }
    }
    EXPECT_LE(bad, 4) << name << ": " << bad << " pixels differ";
}

TEST_F(resources_sprite_draw, SubImageWrapsAndTheOriginIsSubtracted) {
    int s = four_colours();
    EXPECT_EQ(sprite_get(s)->texture(-1), sprite_get(s)->texture(3));
    struct Case {
        int subimg;
        double image_index; // of the calling instance
        uint32_t color;
    };
    const Case cases[] = {
        {1, 0, kColors[1]},
        {7, 0, kColors[3]},     // 7 mod 4
        {-1, 3.9, kColors[3]},  // the instance's image index, rounded down
        {-1, -1.5, kColors[2]}, // floor -2, made non-negative
    };
    for (const Case& c : cases) {
        draw_clear(0);
        CInstance self;
        self.m_image_index = c.image_index;
        call("draw_sprite", {s, c.subimg, 10, 10}, &self);
        EXPECT_EQ(at(8, 8), c.color & 0xFFFFFF) << c.subimg << " " << c.image_index;
        EXPECT_EQ(at(11, 11), c.color & 0xFFFFFF);
        EXPECT_EQ(at(7, 8), 0u);
        EXPECT_EQ(at(12, 11), 0u);
        EXPECT_EQ(call("sprite_get_texture", {s, c.subimg}, &self).real(),
                  sprite_get(s)->texture(
                      wrap_subimage(c.subimg < 0 ? int(std::floor(c.image_index)) : c.subimg, 4)));
    }
}

TEST_F(resources_sprite_draw, ColourAndAlpha) {
    int s = four_colours();
    draw_set_alpha(0.2); // draw_sprite ignores it
    call("draw_sprite", {s, 0, 2, 2});
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    call("draw_sprite_ext", {s, 3, 10, 2, 1, 1, 0, 0x00FFFF, 2}); // alpha clamped to 1
    EXPECT_EQ(at(8, 0), 0xFFFF00u);
    call("draw_sprite_ext", {s, 3, 20, 2, 1, 1, 0, 0xFF0000, 1}); // blue tint keeps only blue
    EXPECT_EQ(at(18, 0), 0u);
    call("draw_sprite_ext", {s, 2, 30, 2, 1, 1, 0, 0xFFFFFF, 0.5});
    EXPECT_NEAR(double(at(28, 0) & 0xFF), 128, 2);

    // A sprite without sub-images draws nothing, without an error.
    int empty = sprites().append(std::make_unique<CSprite>(), "empty");
    error_last().clear();
    call("draw_sprite", {empty, 0, 50, 2});
    EXPECT_TRUE(error_last().empty());
    EXPECT_EQ(call("sprite_get_texture", {empty, 0}).real(), -1);
}

TEST_F(resources_sprite_draw, SpriteVariantsGolden) {
    auto q = std::make_unique<CSprite>();
    q->m_width = q->m_height = 8;
    q->m_images = {quadrants()};
    q->m_xorigin = 4;
    q->m_yorigin = 4;
    int s = sprites().append(std::move(q), "quadrants");
    call("draw_sprite", {s, 0, 8, 8});
    call("draw_sprite_ext", {s, 0, 28, 10, 2, 1, 90, 0xFFFFFF, 1});
    call("draw_sprite_stretched", {s, 0, 40, 2, 16, 12});
    call("draw_sprite_stretched_ext", {s, 0, 60, 2, 6, 12, 0x00FFFF, 1});
    call("draw_sprite_stretched", {s, 0, 60, 20, 0, 12}); // nothing: width 0
    call("draw_sprite_part", {s, 0, 2, 2, 4, 4, 70, 2});
    call("draw_sprite_part_ext", {s, 0, 0, 0, 8, 4, 80, 2, 2, 2, 0xFFFFFF, 0.5});
    call("draw_sprite_general",
         {s, 0, 0, 0, 8, 8, 100, 2, 2, 2, 0, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 1});
    draw_set_room_size(128, 64);
    call("draw_sprite_tiled_ext", {s, 0, 3, 3, 0.5, 0.5, 0xFFFFFF, 0.25});
    expect_golden(grab_region(), "sprites_drawn");
}

TEST_F(resources_sprite_draw, BackgroundVariantsGolden) {
    auto b = std::make_unique<CBackground>();
    b->m_image = quadrants();
    b->m_width = b->m_height = 8;
    int bg = backgrounds().append(std::move(b), "quadrants");
    call("draw_background_tiled_ext", {bg, -3, 5, 1, 2, 0x808080, 1});
    call("draw_background", {bg, 2, 2});
    call("draw_background_ext", {bg, 20, 20, 2, 2, 45, 0xFFFFFF, 1});
    call("draw_background_stretched", {bg, 40, 2, 20, 10});
    call("draw_background_stretched_ext", {bg, 40, 30, 10, 20, 0xFF00FF, 1});
    call("draw_background_part", {bg, 4, 0, 4, 8, 70, 2});
    call("draw_background_part_ext", {bg, 0, 4, 8, 4, 70, 20, 3, 3, 0xFFFFFF, 1});
    call("draw_background_general",
         {bg, 0, 0, 8, 8, 100, 30, 2, 2, 30, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF, 1});
    expect_golden(grab_region(), "backgrounds_drawn");

    // A colour background of size 0 draws nothing when stretched; tiles start left of x.
    draw_clear(0);
    int c = int(call("background_create_color", {0, 0, 0xFFFFFF, 0}).real());
    call("draw_background_stretched", {c, 0, 0, 20, 20});
    EXPECT_EQ(at(5, 5), 0u);
    call("draw_background", {c, 5, 5}); // its image is one pixel
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
}

} // namespace
