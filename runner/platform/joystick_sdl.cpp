#include "runner/platform/joystick.h"

#include <SDL.h>

namespace platform {

namespace {

struct Joysticks {
    bool started = false;
    bool available = false;
    SDL_Joystick* open[kJoysticks] = {};
};

Joysticks g_joysticks;

// Starts SDL's joystick system on first use. Its events are not wanted: the game reads
// positions when it asks, so nothing piles up in the window's queue.
bool start() {
    if (!g_joysticks.started) {
        g_joysticks.started = true;
        g_joysticks.available = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
        if (g_joysticks.available) SDL_JoystickEventState(SDL_IGNORE);
    }
    return g_joysticks.available;
}

// The opened device at system index `index`, brought up to date; null when there is none.
// Devices come and go: a handle is kept only while it still is the device at that index.
SDL_Joystick* device(int index) {
    if (index < 0 || index >= kJoysticks || !start()) return nullptr;
    SDL_JoystickUpdate();
    SDL_Joystick*& joystick = g_joysticks.open[index];
    const bool present = index < SDL_NumJoysticks();
    if (joystick && (!present || !SDL_JoystickGetAttached(joystick) ||
                     SDL_JoystickInstanceID(joystick) != SDL_JoystickGetDeviceInstanceID(index))) {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    if (!joystick && present) {
        joystick = SDL_JoystickOpen(index);
        // The first update after opening fills in the device's current state.
        SDL_JoystickUpdate();
    }
    return joystick;
}

// SDL's hat positions in hundredths of a degree clockwise from up.
int pov_of(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kPovCentred;
    }
}

} // namespace

bool joystick_info(int index, JoystickInfo* info) {
    SDL_Joystick* joystick = device(index);
    if (!joystick) return false;
    // A known game controller has a proper product name in SDL's mapping table.
    const char* name =
        SDL_IsGameController(index) ? SDL_GameControllerNameForIndex(index) : nullptr;
    if (!name) name = SDL_JoystickName(joystick);
    info->name = name ? name : "";
    info->axes = SDL_JoystickNumAxes(joystick);
    info->buttons = SDL_JoystickNumButtons(joystick);
    info->has_pov = SDL_JoystickNumHats(joystick) > 0;
    return true;
}

bool joystick_read(int index, JoystickPosition* position) {
    SDL_Joystick* joystick = device(index);
    if (!joystick) return false;
    *position = JoystickPosition{};
    const int axes = SDL_JoystickNumAxes(joystick);
    for (int a = 0; a < kJoystickAxes && a < axes; ++a)
        position->axis[a] = SDL_JoystickGetAxis(joystick, a) + 32768;
    const int buttons = SDL_JoystickNumButtons(joystick);
    for (int b = 0; b < 32 && b < buttons; ++b)
        if (SDL_JoystickGetButton(joystick, b)) position->buttons |= 1u << b;
    if (SDL_JoystickNumHats(joystick) > 0) position->pov = pov_of(SDL_JoystickGetHat(joystick, 0));
    return true;
}

} // namespace platform
