#pragma once
// Keyboard, mouse and joystick: the input state that the window handlers fill between steps,
// the keyboard, key-press, key-release, joystick and mouse event stages of the step, and the
// input functions and variables of the language.
#include "runner/runtime/runtime_state.h"

#include <cstdint>
#include <string>

namespace platform {
struct Event;
}

// keyboard_string keeps this many characters before each new one is added.
constexpr size_t kKeyboardStringKept = 1024;
// The pseudo-keys vk_nokey and vk_anykey of the keyboard events and functions.
constexpr int kNoKey = 0, kAnyKey = 1;
// A joystick axis counts as pushed beyond these positions (strictly).
constexpr int kJoystickLow = 20000, kJoystickHigh = 44000;

inline bool is_key_code(int code) {
    return code >= 0 && code < kKeyCount;
}
inline bool is_mouse_button(int button) {
    return button >= 1 && button <= kMouseButtons;
}

// --- window handlers ---
void input_key_down(int key);
void input_key_up(int key);
// One typed character (a Unicode code point).
void input_character(uint32_t code);
void input_mouse_down(int button);
void input_mouse_up(int button);
void input_wheel(int notches);
// Routes one window event to the handlers above.
void input_window_event(const platform::Event& event);

// Pressed and released tables and the wheel flags (end of every step).
void clear_step_input();
// Everything but the key map (io_clear, room start, load, after the game information).
void clear_all_input();

// The mouse in room coordinates as it is now (through the view under the cursor).
void current_room_mouse(int& x, int& y);

// --- event stages of the step ---
void keyboard_events();
void joystick_events();
void mouse_events();

// Called while keyboard_wait or mouse_wait find no input yet. A headless run has no one at the
// keyboard: its hook hands over the next scripted event, or ends the game when none is left.
void set_input_wait_hook(void (*hook)());

// Registers the input functions and variables and installs the input stages and handlers
// into the step loop (builtins_input.cpp).
void register_input_functions();
