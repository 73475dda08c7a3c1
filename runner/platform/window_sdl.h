#pragma once
// The SDL side of the game window, for platform backends that drive SDL-based libraries on it
// (the forms service draws Dear ImGui into the window's GL context). Only .cpp files of
// runner/platform include this header, so SDL stays out of everything above the platform.
#include "runner/platform/window.h"

#include <SDL.h>

#include <functional>

namespace platform {

// Sees every SDL event of the window before it is translated; returning true consumes it.
using RawEventHook = std::function<bool(const SDL_Event&)>;

struct WindowAccess {
    // The window now open, or null.
    static Window* open_window();
    static SDL_Window* sdl_window(Window& window);
    static SDL_GLContext gl_context(Window& window);
    static void set_raw_event_hook(Window& window, RawEventHook hook);
    // Runs first in the window's destructor, while its GL context still exists.
    static void set_destroy_hook(Window& window, std::function<void()> hook);
    // Runs in swap() just before the back buffer is presented.
    static void set_present_hook(Window& window, std::function<void()> hook);
    // Sees every SDL event before the open window's own hooks: the tool windows take the
    // events that belong to them. Empty removes it.
    static void set_tool_windows_hook(RawEventHook hook);
};

} // namespace platform
