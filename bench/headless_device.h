#pragma once
// The drawing benchmarks run on the GL device of a headless window of the given size.
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/platform/window.h"

#include <cstdio>
#include <memory>
#include <string>

// The window the device draws into (keep it for the run), or null with the reason printed.
inline std::unique_ptr<platform::Window> open_headless_device(int width, int height) {
    platform::WindowOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    std::string error;
    auto window = platform::Window::create(options, &error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return nullptr;
    }
    attach_window(window.get());
    if (!create_device(width, height, false)) {
        std::fprintf(stderr, "no drawing device\n");
        return nullptr;
    }
    return window;
}
