#pragma once
// A headless window for the form tests, with helpers that read back what a form frame drew
// and inject the input a player would give.
#include "runner/dialogs/dialogs_state.h"
#include "runner/platform/ui_imgui.h"
#include "runner/platform/window.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace forms_test {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kReturn = 13, kEscape = 27, kAlt = 18;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

struct dialogs_forms : ::testing::Test {
    std::unique_ptr<platform::Window> window;
    std::vector<uint8_t> picture; // RGBA of the last form frame, top row first
    int frames = 0;
    // Runs in every form frame after the picture was taken; frames counts from 1.
    std::function<void(int frame)> on_frame;

    void SetUp() override {
        platform::WindowOptions options;
        options.caption = "forms";
        options.width = kWidth;
        options.height = kHeight;
        options.headless = true;
        std::string error;
        window = platform::Window::create(options, &error);
        ASSERT_TRUE(window) << error;
        platform::forms::set_frame_hook([this] {
            picture.assign(size_t(kWidth) * kHeight * 4, 0);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
            ++frames;
            if (on_frame) on_frame(frames);
        });
    }

    void TearDown() override {
        platform::forms::set_frame_hook(nullptr);
        window.reset();
    }

    // Presents a frame of one colour, as the game would have shown before a form opens.
    void show_game_picture(float r, float g, float b) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        window->swap();
    }

    // A pixel of the last form frame in window coordinates (origin top left).
    Rgb pixel(int x, int y) const {
        size_t at = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4;
        return {picture[at], picture[at + 1], picture[at + 2]};
    }

    // A pixel of what the window shows now, outside any form frame (the offscreen window has
    // a single buffer, so what was presented last is still there).
    Rgb window_pixel(int x, int y) const {
        uint8_t rgba[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    // How many pixels of the rectangle differ from its top-left pixel: text and other detail.
    int detail(const platform::forms::ItemRect& r, int inset = 4) const {
        Rgb ground = pixel(int(r.x) + inset, int(r.y) + inset);
        int count = 0;
        for (int y = int(r.y) + inset; y < int(r.y + r.height) - inset; ++y)
            for (int x = int(r.x) + inset; x < int(r.x + r.width) - inset; ++x)
                count += !(pixel(x, y) == ground);
        return count;
    }

    // How far the ink of the upper half of the inked rows of a rectangle lies right of that of
    // their lower half, in pixels: 0 for upright letters, positive for letters leaning right.
    double ink_lean(const platform::forms::ItemRect& r, const std::function<bool(Rgb)>& ink) const {
        const int left = int(r.x), right = int(r.x + r.width);
        auto inked_row = [&](int y) {
            for (int x = left; x < right; ++x)
                if (ink(pixel(x, y))) return true;
            return false;
        };
        int top = int(r.y), bottom = int(r.y + r.height) - 1;
        while (top < bottom && !inked_row(top))
            ++top;
        while (bottom > top && !inked_row(bottom))
            --bottom;
        // The mean x of the inked pixels of rows [from, to).
        auto centre = [&](int from, int to) {
            double sum = 0;
            int count = 0;
            for (int y = from; y < to; ++y)
                for (int x = left; x < right; ++x)
                    if (ink(pixel(x, y))) {
                        sum += x;
                        ++count;
                    }
            return count > 0 ? sum / count : -1;
        };
        const int middle = (top + bottom) / 2;
        return centre(top, middle) - centre(middle, bottom + 1);
    }

    static platform::forms::ItemRect item(const std::string& name) {
        platform::forms::ItemRect r;
        EXPECT_TRUE(platform::forms::item_rect(name, &r)) << name << " was not drawn";
        return r;
    }

    static platform::Event event(platform::EventKind kind) {
        platform::Event e;
        e.kind = kind;
        return e;
    }

    static void click(const std::string& name) {
        platform::forms::ItemRect r = item(name);
        int x = int(r.x + r.width / 2), y = int(r.y + r.height / 2);
        for (auto kind : {platform::EventKind::mouse_move, platform::EventKind::mouse_down,
                          platform::EventKind::mouse_up}) {
            platform::Event e = event(kind);
            e.x = x;
            e.y = y;
            e.button = platform::mouse_left;
            platform::forms::inject(e);
        }
    }

    static void move_mouse(int x, int y) {
        platform::Event e = event(platform::EventKind::mouse_move);
        e.x = x;
        e.y = y;
        platform::forms::inject(e);
    }

    static void key(int vk, bool down) {
        platform::Event e =
            event(down ? platform::EventKind::key_down : platform::EventKind::key_up);
        e.key = vk;
        platform::forms::inject(e);
    }

    static void press(int vk) {
        key(vk, true);
        key(vk, false);
    }

    static void alt_press(char letter) {
        key(kAlt, true);
        press(letter);
        key(kAlt, false);
    }

    static void close_window() { platform::forms::inject(event(platform::EventKind::close)); }
};

// The same with the dialogs' state (look settings, game information, high scores) as it is at
// start-up before and after each test.
struct dialogs_state_forms : dialogs_forms {
    void SetUp() override {
        dialogs_forms::SetUp();
        dialogs_state().reset();
    }
    void TearDown() override {
        dialogs_state().reset();
        dialogs_forms::TearDown();
    }
};

} // namespace forms_test
