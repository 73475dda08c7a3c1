#pragma once
// Keyboard, mouse and joystick: the input state that the window handlers fill between steps,
// the keyboard, key-press, key-release, joystick and mouse event stages of the step, and the
// input functions and variables of the language.
#include <array>
#include <cstdint>
#include <string>

namespace platform {
struct Event;
}

constexpr int kKeyCount = 256;   // key codes 0..255; 0 and 1 are the vk_nokey/vk_anykey pseudo-keys
constexpr int kMouseButtons = 3; // 1 left, 2 right, 3 middle
// keyboard_string keeps this many characters before each new one is added.
constexpr size_t kKeyboardStringKept = 1024;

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

    RInputState();
};
// The input state of the run; lives for the whole program and is never saved.
RInputState& input_state();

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
// into the step loop.
void register_input_functions();
