#include "tests/graphics/graphics_fixture.h"

#include "runner/graphics/builtins_graphics.h"
#include "runner/graphics/builtins_three_d.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/graphics_state.h"
#include "runner/graphics/surfaces.h"
#include "runner/platform/window.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class GraphicsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        platform::WindowOptions options;
        options.headless = true;
        options.width = 640;
        options.height = 480;
        std::string error;
        m_window = platform::Window::create(options, &error);
        ASSERT_TRUE(m_window) << error;
        attach_window(m_window.get());
        ASSERT_TRUE(create_device(640, 480, false));
        register_graphics_functions();
        register_three_d_functions();
        error_settings().show_errors = false;
    }
    void TearDown() override {
        release_device();
        attach_window(nullptr);
        m_window.reset();
    }

  private:
    std::unique_ptr<platform::Window> m_window;
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

std::string golden_path(const std::string& name) {
    return std::string(TEST_SOURCE_DIR) + "/tests/graphics/golden/" + name + ".png";
}

} // namespace

void GraphicsTest::SetUp() {
    // The back buffer first: the reset forgets the size it was given.
    set_device_region_size(640, 480);
    graphics_state().reset();
    apply_render_state();
    draw_set_blend_mode(0);
    draw_set_interpolation(false);
    draw_set_color_blending(true);
    draw_set_repeat(false);
    draw_set_color(0);
    draw_set_alpha(1);
    set_viewport(0, 0, device_width(), device_height());
    set_view_projection(0, 0, device_width(), device_height(), 0);
    draw_clear(0);
    error_occurred() = false;
    error_last().clear();
}

CBitmap32 grab(int width, int height) {
    return read_region_pixels(0, 0, width, height);
}

void expect_golden(const CBitmap32& image, const std::string& name, int tolerance, int max_bad) {
    ASSERT_TRUE(image.exists());
    std::string path = golden_path(name);
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < image.width() * image.height(); ++i) {
            uint32_t p = image.pixels()[i];
            rgba.insert(rgba.end(),
                        {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
        ASSERT_TRUE(stbi_write_png(path.c_str(), image.width(), image.height(), 4, rgba.data(),
                                   image.width() * 4));
        return;
    }
    int w = 0, h = 0, n = 0;
    stbi_uc* stored = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(stored) << "missing golden image " << path << " (run with UPDATE_GOLDEN=1)";
    std::unique_ptr<stbi_uc, void (*)(void*)> owner(stored, stbi_image_free);
    ASSERT_EQ(w, image.width());
    ASSERT_EQ(h, image.height());
    int bad = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stbi_uc* s = stored + (size_t(y) * size_t(w) + size_t(x)) * 4;
            uint32_t p = image.pixel(x, y);
            const int got[4] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF),
                                int(p >> 24)};
            for (int c = 0; c < 4; ++c)
                if (std::abs(got[c] - int(s[c])) > tolerance) {
                    if (bad++ == 0) first_x = x, first_y = y;
                    break;
                }
        }
    EXPECT_LE(bad, max_bad) << name << ": " << bad << " pixels differ, first at (" << first_x
                            << ", " << first_y << ")";
}

CBitmap32 quadrants(int width, int height) {
    CBitmap32 b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool right = x >= width / 2, bottom = y >= height / 2;
            b.pixel(x, y) = !right && !bottom  ? 0xFFFF0000u // red
                            : right && !bottom ? 0xFF00FF00u // green
                            : !right           ? 0xFF0000FFu // blue
                                               : 0xFFFFFFFFu;          // white
        }
    return b;
}

RValue call(const char* name, std::initializer_list<double> args) {
    return call_values(name, std::vector<RValue>(args.begin(), args.end()));
}

RValue call_values(const char* name, const std::vector<RValue>& args) {
    int index = function_index(name);
    EXPECT_GE(index, 0) << name;
    if (index < 0) return {};
    RValue argv[kMaxArguments];
    int argc = 0;
    for (const RValue& a : args)
        argv[argc++] = a;
    RValue result;
    function_entry(index).handler(nullptr, nullptr, argc, result, argv);
    return result;
}
