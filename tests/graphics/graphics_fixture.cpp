/*
 * Provides the graphics tests' shared setting. A global test environment opens one headless 640 ×
 * 480 window, creates the drawing device on it and registers the graphics and 3D built-ins once
 * for the whole program. TearDown undoes this in reverse order. GraphicsTest::SetUp runs before
 * each fixture test and puts back the region size, render state, blending, colour, alpha,
 * viewport, view and error flags, then clears to black. The remaining helpers read pixels back,
 * compare them with stored PNGs, build a test picture and call built-ins by name through the
 * function registry.
 */
#include "tests/graphics/graphics_fixture.h"
#include "tests/golden_image.h"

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
        // The device needs the attached window, so it is created only after attach_window.
        ASSERT_TRUE(create_device(640, 480, false));
        register_graphics_functions();
        register_three_d_functions();
        // Errors raised by the built-ins are not shown; SetUp clears the recorded flag and message
        // before each test.
        error_settings().show_errors = false;
    }
    void TearDown() override {
        // The device is released while the window is still attached, then the window is detached
        // and destroyed last.
        release_device();
        attach_window(nullptr);
        m_window.reset();
    }

  private:
    std::unique_ptr<platform::Window> m_window;
};

// Registering in a static initialiser makes the test framework run this environment before the
// first test. The pointer is kept only so the call happens.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

std::string golden_path(const std::string& name) {
    return std::string(TEST_SOURCE_DIR) + "/tests/graphics/golden/" + name + ".png";
}

} // namespace

void GraphicsTest::SetUp() {
    // The back buffer first: the reset forgets the size it was given.
    set_device_region_size(640, 480);
    graphics_state().reset();
    // Pushes the freshly reset state to the device before the individual settings below change it
    // again.
    apply_render_state();
    draw_set_blend_mode(0);
    draw_set_interpolation(false);
    draw_set_color_blending(true);
    draw_set_repeat(false);
    draw_set_color(0);
    draw_set_alpha(1);
    // The viewport and the view cover the whole device, so a drawing coordinate equals a
    // back-buffer pixel and grab(…) reads it at the same position.
    set_viewport(0, 0, device_width(), device_height());
    set_view_projection(0, 0, device_width(), device_height(), 0);
    draw_clear(0);
    // Errors from an earlier test are cleared, so a test sees only the errors it causes itself.
    error_occurred() = false;
    error_last().clear();
}

CBitmap32 grab(int width, int height) {
    return read_region_pixels(0, 0, width, height);
}

void expect_golden(const CBitmap32& image, const std::string& name, int tolerance, int max_bad) {
    expect_golden_image(image, golden_path(name), tolerance, max_bad);
}

// Worked numbers: for width 8, columns 0..3 are left and 4..7 right; for width 7, right starts at
// 7 / 2 = 3.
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
    // An unknown name records a failure through EXPECT_GE and returns an empty value, so the test
    // goes on.
    if (index < 0) return {};
    RValue argv[kMaxArguments];
    int argc = 0;
    for (const RValue& a : args)
        argv[argc++] = a;
    RValue result;
    function_entry(index).handler(nullptr, nullptr, argc, result, argv);
    return result;
}
