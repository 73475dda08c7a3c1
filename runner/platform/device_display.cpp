// Display modes through SDL. SDL changes the screen's mode only for a full-screen window, so a
// change puts the game window (the window of the current GL context) into exclusive full
// screen with that mode; restoring leaves exclusive full screen again.
#include "runner/platform/device_display.h"

#include <SDL2/SDL.h>

namespace device {
namespace {

bool g_changed = false;

DisplayMode mode_of(const SDL_DisplayMode& m) {
    int bits = SDL_BYTESPERPIXEL(m.format) == 4 ? 32 : int(SDL_BITSPERPIXEL(m.format));
    return {m.w, m.h, bits, m.refresh_rate};
}

bool matches(const DisplayMode& have, const DisplayMode& want) {
    return (want.width <= 0 || have.width == want.width) &&
           (want.height <= 0 || have.height == want.height) &&
           (want.bits_per_pixel <= 0 || have.bits_per_pixel == want.bits_per_pixel) &&
           (want.frequency <= 0 || have.frequency == want.frequency);
}

} // namespace

DisplayMode current_display_mode() {
    SDL_DisplayMode m;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetCurrentDisplayMode(0, &m) != 0) return {};
    return mode_of(m);
}

bool change_display_mode(const DisplayMode& request, bool test_only) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    // The wanted mode keeps every field that is not requested from the current one.
    DisplayMode current = current_display_mode();
    DisplayMode want = current;
    if (request.width > 0) want.width = request.width;
    if (request.height > 0) want.height = request.height;
    if (request.bits_per_pixel > 0) want.bits_per_pixel = request.bits_per_pixel;
    if (request.frequency > 0) want.frequency = request.frequency;
    if (want.frequency == 0) want.frequency = -1; // unknown rate: any
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || !matches(mode_of(m), want)) continue;
        if (test_only) return true;
        if (matches(current, mode_of(m))) return true; // already showing it
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (!window || SDL_SetWindowDisplayMode(window, &m) != 0 ||
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            return false;
        g_changed = true;
        return true;
    }
    return false;
}

void restore_display_mode() {
    if (!g_changed) return;
    g_changed = false;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_SetWindowFullscreen(window, 0);
}

} // namespace device
