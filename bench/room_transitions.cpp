// The frame time of room transitions against the frame time of the plain room, headless at
// 800 × 600. The room is N textured 32 × 32 quads; a transition draws the room once into each
// of its two pictures and then shows only the blend of the pictures, frame by frame. Prints
// the plain frame, the slowest transition kind's frame, their ratio, and the cost of keeping
// both pictures measured in plain frames.
//   bench_room_transitions [N] [frames]
#include "bench/headless_device.h"
#include "runner/graphics/bitmap.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/surfaces.h"
#include "runner/graphics/textures.h"
#include "runner/graphics/transitions.h"
#include "runner/platform/window.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 800, kH = 600;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same room picture every time: N quads spread over the region.
void draw_room_picture(int texture, int n) {
    draw_clear(0x402010);
    uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double x = double(seed >> 16 & 0xFFFF) / 65536.0 * (kW - 32);
        seed = seed * 1664525u + 1013904223u;
        const double y = double(seed >> 16 & 0xFFFF) / 65536.0 * (kH - 32);
        draw_texture_simple(texture, x, y);
    }
}

double plain_frames(int texture, int n, int frames) {
    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        draw_room_picture(texture, n);
        end_scene_and_present();
        begin_scene();
    }
    glFinish();
    return seconds_since(start) / frames;
}

// Both pictures drawn as a room change does it: the old room and the new room's first frame.
double keep_pictures(int texture, int n, int a, int b) {
    const auto start = Clock::now();
    surface_set_target(a);
    draw_room_picture(texture, n);
    surface_set_target(b);
    draw_room_picture(texture, n);
    surface_reset_target();
    glFinish();
    return seconds_since(start);
}

double transition_frames(int kind, int a, int b, int frames) {
    const auto start = Clock::now();
    for (int f = 0; f <= frames; ++f) {
        draw_transition_frame(kind, a, b, kW, kH, double(f) / frames, frames);
        end_scene_and_present();
        begin_scene();
    }
    glFinish();
    return seconds_since(start) / (frames + 1);
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 40;
    const auto window = open_headless_device(kW, kH);
    if (!window) return 1;
    set_device_region_size(kW, kH);
    CBitmap32 image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.pixel(x, y) = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8);
    const int texture = texture_from_bitmap(image);
    const int a = surface_create(kW, kH), b = surface_create(kW, kH);

    plain_frames(texture, n, 3); // warm-up
    const double plain = plain_frames(texture, n, frames);
    keep_pictures(texture, n, a, b);
    double pictures = 0;
    for (int i = 0; i < 5; ++i)
        pictures += keep_pictures(texture, n, a, b) / 5;
    double slowest = 0;
    int slowest_kind = 0;
    for (int kind = kFirstBuiltinTransition; kind <= kLastBuiltinTransition; ++kind) {
        transition_frames(kind, a, b, 2);
        const double t = transition_frames(kind, a, b, frames);
        if (t > slowest) slowest = t, slowest_kind = kind;
    }

    std::printf("room_transitions: %dx%d, room of N = %d quads, %d frames each\n", kW, kH, n,
                frames);
    std::printf("  plain room frame:            %.3f ms\n", plain * 1000);
    std::printf("  transition frame (kind %2d):  %.3f ms (the slowest kind)\n", slowest_kind,
                slowest * 1000);
    std::printf("  keeping both pictures:       %.3f ms once per room change (%.2f plain frames)\n",
                pictures * 1000, pictures / plain);
    std::printf("  ratio transition/plain frame time: %.2f (target <= 1.00)\n", slowest / plain);
    surface_free(a);
    surface_free(b);
    attach_window(nullptr);
    return 0;
}
