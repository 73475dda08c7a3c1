/*
 * Turns window events into input state, and input state into the keyboard, joystick and mouse
 * events of a step. The window handlers only record: held, pressed and released tables, the last
 * key and character, the typed string, the wheel and the window mouse position. The *_events
 * functions read that state and perform events through perform_for_event_list. Each stops as soon
 * as a command is pending. clear_step_input resets the per-step flags, while held keys and buttons
 * stay until they are released or clear_all_input runs.
 */
#include "runner/runtime/input.h"

#include "runner/graphics/game_window.h"
#include "runner/platform/joystick.h"
#include "runner/platform/window.h"
#include "runner/resources/event_kinds.h"
#include "runner/runtime/boundary_events.h"
#include "runner/runtime/collision.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/step_loop.h"
#include "runner/runtime/utf8_text.h"

#include <algorithm>

namespace {

constexpr int kBackspace = 8;
// Keyboard events start at backspace: codes below it are the pseudo-keys and mouse buttons.
constexpr int kFirstEventKey = 8;

// --- event stages ---

// One pass of the keyboard stage: the event of every key in the tables, then vk_nokey or
// vk_anykey.
void key_pass(int kind, const std::array<bool, kKeyCount>& table,
              const std::array<bool, kKeyCount>* also) {
    bool some = false;
    for (int key = kFirstEventKey; key < kKeyCount; ++key) {
        // The keyboard stage passes key_pressed as also, so a key pressed and released within one
        // step still gets its keyboard event.
        if (!table[size_t(key)] && !(also && (*also)[size_t(key)])) continue;
        some = true;
        perform_for_event_list(kind, key);
        if (command_pending()) return;
    }
    // vk_anykey if at least one key fired, otherwise vk_nokey; a pending command returns before
    // this point.
    perform_for_event_list(kind, some ? kAnyKey : kNoKey);
}

// Whether some object has one of a joystick's events. Without one the joystick is not read:
// the first read starts the joystick subsystem, which takes milliseconds.
bool joystick_has_events(int first_direction, int first_button) {
    for (int d = 0; d < 4; ++d)
        if (!event_objects(ev_mouse, first_direction + d).empty()) return true;
    for (int b = 0; b < 8; ++b)
        if (!event_objects(ev_mouse, first_button + b).empty()) return true;
    return false;
}

// Joystick `index` (0 or 1) moves these events: left, right, up, down, then buttons 1 to 8.
void joystick_pass(int index, int first_direction, int first_button) {
    if (!joystick_has_events(first_direction, first_button)) return;
    platform::JoystickPosition p;
    if (!platform::joystick_read(index, &p)) return;
    const int x = p.axis[0], y = p.axis[1];
    // An axis value below kJoystickLow or above kJoystickHigh counts as pushed; x gives left and
    // right, y gives up and down, in the order of the four direction events.
    const bool directions[4] = {x<kJoystickLow, x> kJoystickHigh, y<kJoystickLow, y> kJoystickHigh};
    for (int d = 0; d < 4; ++d) {
        if (directions[d]) perform_for_event_list(ev_mouse, first_direction + d);
        if (command_pending()) return;
    }
    for (int b = 0; b < 8; ++b) {
        // Bit b of buttons is button b+1.
        if (p.buttons & (1u << b)) perform_for_event_list(ev_mouse, first_button + b);
        if (command_pending()) return;
    }
}

// Mouse events that only instances under the mouse get, and those that all instances get.
void under_mouse(int number) {
    const RInputState& s = input_state();
    const int x = s.mouse_x, y = s.mouse_y;
    perform_for_event_list(ev_mouse, number,
                           [x, y](CInstance& inst) { return collide_point(inst, x, y, true); });
}
void global_mouse(int number) {
    perform_for_event_list(ev_mouse, number);
}

} // namespace

void input_key_down(int key) {
    RInputState& s = input_state();
    if (!is_key_code(key)) return;
    // Keys go through key_map; a key mapped to a value that is not a key code is dropped.
    const int c = s.key_map[size_t(key)];
    if (!is_key_code(c)) return;
    s.keyboard_lastkey = c;
    s.keyboard_key = c;
    // A press is set only on the first down, so repeats while the key is held give no new press.
    if (!s.key_held[size_t(c)]) s.key_pressed[size_t(c)] = true;
    s.key_held[size_t(c)] = true;
}

void input_key_up(int key) {
    RInputState& s = input_state();
    if (!is_key_code(key)) return;
    const int c = s.key_map[size_t(key)];
    if (!is_key_code(c)) return;
    // keyboard_key is cleared only when the released key is the current one.
    if (c == s.keyboard_key) s.keyboard_key = 0;
    s.key_held[size_t(c)] = false;
    s.key_released[size_t(c)] = true;
}

void input_character(uint32_t code) {
    RInputState& s = input_state();
    s.keyboard_lastchar = encode(code);
    std::string& text = s.keyboard_string;
    // The string is cut from the front to its last kKeyboardStringKept characters (counted as
    // UTF-8 characters) before the new one is added, so it can briefly hold one more.
    if (character_count(text) > kKeyboardStringKept)
        text.erase(0, last_characters(text, kKeyboardStringKept));
    // Backspace removes the last character; other codes below 32 are not added but still become
    // keyboard_lastchar.
    if (code == kBackspace) {
        if (!text.empty()) text.erase(last_characters(text, 1));
    } else if (code > 31) {
        text += s.keyboard_lastchar;
    }
}

void input_mouse_down(int button) {
    if (!is_mouse_button(button)) return;
    RInputState& s = input_state();
    s.mouse_lastbutton = button;
    s.mouse_button = button;
    s.button_held[size_t(button)] = true;
    // Unlike keys, every mouse down counts as a press.
    s.button_pressed[size_t(button)] = true;
}

void input_mouse_up(int button) {
    if (!is_mouse_button(button)) return;
    RInputState& s = input_state();
    // mouse_button goes to 0 on any release, even while another button is still held.
    s.mouse_button = 0;
    s.button_held[size_t(button)] = false;
    s.button_released[size_t(button)] = true;
}

void input_wheel(int notches) {
    RInputState& s = input_state();
    // Only the direction is kept: several notches in one step count as one.
    if (notches > 0) s.wheel_up = true;
    if (notches < 0) s.wheel_down = true;
}

void input_window_event(const platform::Event& e) {
    RInputState& s = input_state();
    switch (e.kind) {
    case platform::EventKind::key_down:
        input_key_down(e.key);
        // The window reports typed text apart from keys; these keys type control characters.
        if (e.key == kBackspace || e.key == 9 || e.key == 13 || e.key == 27)
            input_character(uint32_t(e.key));
        break;
    case platform::EventKind::key_up:
        input_key_up(e.key);
        break;
    case platform::EventKind::text:
        each_code_point(e.text, input_character);
        break;
    case platform::EventKind::mouse_down:
    case platform::EventKind::mouse_up:
    case platform::EventKind::mouse_move:
        s.window_mouse_x = e.x;
        s.window_mouse_y = e.y;
        if (e.kind == platform::EventKind::mouse_down) input_mouse_down(e.button);
        if (e.kind == platform::EventKind::mouse_up) input_mouse_up(e.button);
        break;
    case platform::EventKind::wheel:
        input_wheel(e.wheel);
        break;
    case platform::EventKind::close:
        close_button_request();
        break;
    default:
        break;
    }
}

void clear_step_input() {
    RInputState& s = input_state();
    s.key_pressed.fill(false);
    s.key_released.fill(false);
    s.button_pressed.fill(false);
    s.button_released.fill(false);
    s.wheel_up = s.wheel_down = false;
}

void clear_all_input() {
    clear_step_input();
    RInputState& s = input_state();
    s.key_held.fill(false);
    s.button_held.fill(false);
    s.keyboard_string.clear();
    s.keyboard_lastchar.clear();
    s.keyboard_lastkey = s.keyboard_key = 0;
    s.mouse_button = s.mouse_lastbutton = 0;
}

void current_room_mouse(int& x, int& y) {
    const RInputState& s = input_state();
    int rx = 0, ry = 0;
    // Window coordinates go to the region first, then through the views into the room.
    window_to_region(s.window_mouse_x, s.window_mouse_y, rx, ry);
    region_to_room_through_views(rx, ry, x, y);
}

void keyboard_events() {
    const RInputState& s = input_state();
    key_pass(ev_keyboard, s.key_held, &s.key_pressed);
    if (command_pending()) return;
    key_pass(ev_keypress, s.key_pressed, nullptr);
    if (command_pending()) return;
    key_pass(ev_keyrelease, s.key_released, nullptr);
}

void joystick_events() {
    // Joystick 1 uses events 16-19 for directions and 21-28 for buttons; joystick 2 uses 31-34 and
    // 36-43.
    joystick_pass(0, 16, 21);
    if (command_pending()) return;
    joystick_pass(1, 31, 36);
}

void mouse_events() {
    RInputState& s = input_state();
    // The old position is saved before the new one is read, for the enter and leave tests below.
    s.previous_mouse_x = s.mouse_x;
    s.previous_mouse_y = s.mouse_y;
    current_room_mouse(s.mouse_x, s.mouse_y);

    bool some = false;
    for (int b = 1; b <= kMouseButtons; ++b) {
        if (!s.button_held[size_t(b)] && !s.button_pressed[size_t(b)]) continue;
        some = true;
        // Button b (counting from 1) drives under-mouse event b-1 and global event 49+b; if no
        // button is down, under-mouse event 3 runs instead.
        under_mouse(b - 1);
        global_mouse(49 + b);
        if (command_pending()) return;
    }
    if (!some) under_mouse(3);
    for (int b = 1; b <= kMouseButtons; ++b) {
        if (!s.button_pressed[size_t(b)]) continue;
        // A press of button b gives under-mouse event 3+b and global events 12 and 52+b; a release
        // below gives 6+b, 13 and 55+b.
        under_mouse(3 + b);
        global_mouse(12);
        global_mouse(52 + b);
        if (command_pending()) return;
    }
    for (int b = 1; b <= kMouseButtons; ++b) {
        if (!s.button_released[size_t(b)]) continue;
        under_mouse(6 + b);
        global_mouse(13);
        global_mouse(55 + b);
        if (command_pending()) return;
    }
    const int x = s.mouse_x, y = s.mouse_y, px = s.previous_mouse_x, py = s.previous_mouse_y;
    // Event 10 goes to instances that contain the mouse now but did not at the previous position;
    // event 11 is the reverse.
    perform_for_event_list(ev_mouse, 10, [=](CInstance& inst) {
        return collide_point(inst, x, y, true) && !collide_point(inst, px, py, true);
    });
    perform_for_event_list(ev_mouse, 11, [=](CInstance& inst) {
        return collide_point(inst, px, py, true) && !collide_point(inst, x, y, true);
    });
    // Wheel events are global: 60 for up, 61 for down.
    if (s.wheel_up) global_mouse(60);
    if (s.wheel_down) global_mouse(61);
}
