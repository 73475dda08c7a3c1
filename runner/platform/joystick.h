#pragma once
// The joystick service: the first two joysticks of the system, read as the game expects them
// (positions 0..65535 with the centre near 32767, buttons as bits, the hat in hundredths of a
// degree). Nothing of SDL shows through this header.
#include <cstdint>
#include <string>

namespace platform {

constexpr int kJoysticks = 2;    // joystick 0 and joystick 1
constexpr int kJoystickAxes = 6; // x, y, z, r, u, v
constexpr int kJoystickCentre = 32767;
constexpr int kPovCentred = 65535; // the hat is in its centre (or there is none)

struct JoystickInfo {
    std::string name;
    int axes = 0;
    int buttons = 0;
    bool has_pov = false;
};

struct JoystickPosition {
    // x, y, z, r, u, v; an axis the device does not have stays in its centre.
    int axis[kJoystickAxes] = {kJoystickCentre, kJoystickCentre, kJoystickCentre,
                               kJoystickCentre, kJoystickCentre, kJoystickCentre};
    uint32_t buttons = 0;  // bit n: button n + 1 (the first 32 buttons)
    int pov = kPovCentred; // hundredths of a degree clockwise from up
};

// Describes joystick `index` (0 or 1); false when there is no such device.
bool joystick_info(int index, JoystickInfo* info);
// Reads the current position; false when the device does not answer.
bool joystick_read(int index, JoystickPosition* position);

} // namespace platform
