#pragma once
// The input state that the window handlers fill between steps: keys, typed text, the key map,
// mouse buttons, wheel and cursor. It is never saved.
#include <array>
#include <cstdint>
#include <string>

constexpr int kKeyCount = 256;   // key codes 0..255; 0 and 1 are the vk_nokey/vk_anykey pseudo-keys
constexpr int kMouseButtons = 3; // 1 left, 2 right, 3 middle

struct RInputState {
    std::array<bool, kKeyCount> key_held{}, key_pressed{}, key_released{};
    int32_t keyboard_lastkey = 0;
    int32_t keyboard_key = 0;
    std::string keyboard_lastchar; // one UTF-8 character, or empty
    std::string keyboard_string;   // UTF-8
    std::array<int32_t, kKeyCount> key_map{};
    // Indexed by button number; slot 0 is unused.
    std::array<bool, kMouseButtons + 1> button_held{}, button_pressed{}, button_released{};
    int32_t mouse_button = 0;
    int32_t mouse_lastbutton = 0;
    bool wheel_up = false, wheel_down = false;
    // Last cursor position reported by the window, in client coordinates.
    int window_mouse_x = 0, window_mouse_y = 0;
    // Mouse in room coordinates at this step's mouse stage and at the one before.
    int mouse_x = 0, mouse_y = 0;
    int previous_mouse_x = 0, previous_mouse_y = 0;

    // Every key maps to itself.
    constexpr RInputState() {
        for (int k = 0; k < kKeyCount; ++k)
            key_map[size_t(k)] = k;
    }
};
