#include "runner/runtime/input.h"

#include "runner/graphics/game_window.h"
#include "runner/platform/clock.h"
#include "runner/platform/joystick.h"
#include "runner/platform/window.h"
#include "runner/resources/event_kinds.h"
#include "runner/runtime/boundary_events.h"
#include "runner/runtime/collision.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

#include <algorithm>

namespace {

constexpr int kBackspace = 8;
// Keyboard events start at backspace: codes below it are the pseudo-keys and mouse buttons.
constexpr int kFirstEventKey = 8;
constexpr int kNoKey = 0, kAnyKey = 1;
// A joystick axis counts as pushed beyond these positions (strictly).
constexpr int kJoystickLow = 20000, kJoystickHigh = 44000;
// The product name of a joystick is cut to this many bytes, as the system's capability record.
constexpr size_t kJoystickNameLength = 32;
// keyboard_wait and mouse_wait look for their input this often.
constexpr int64_t kWaitPoll = 50000;

bool key_code(int code) {
    return code >= 0 && code < kKeyCount;
}
bool button_code(int button) {
    return button >= 1 && button <= kMouseButtons;
}

bool pending() {
    return pending_command() != kNoPendingCommand;
}

// --- UTF-8: the language's strings are bytes, typed text is counted in characters ---

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string encode(uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

// The code points of UTF-8 text; a malformed byte stands for itself.
template <class Fn> void each_code_point(const std::string& text, Fn fn) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        size_t n = 1;
        for (; n < length && i + n < text.size() && continuation(text[i + n]); ++n)
            code = (code << 6) | (static_cast<unsigned char>(text[i + n]) & 0x3F);
        fn(n == length ? code : lead);
        i += n == length ? n : 1;
    }
}

size_t character_count(const std::string& text) {
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return !continuation(c); }));
}

// Byte offset where the last `count` characters begin.
size_t last_characters(const std::string& text, size_t count) {
    size_t at = text.size();
    while (at > 0 && count > 0) {
        --at;
        if (!continuation(text[at])) --count;
    }
    return at;
}

// The first character of a string, whole.
std::string first_character(const std::string& text) {
    size_t n = 1;
    while (n < text.size() && continuation(text[n]))
        ++n;
    return text.substr(0, n);
}

// --- event stages ---

// Performs (kind, number) for the instances of the objects in its event list, each with itself
// as other; `test` chooses the instances. Instances created meanwhile wait for the next step.
template <class Test> void perform_for_list(int kind, int number, Test test) {
    for (int object : event_objects(kind, number)) {
        const auto& list = instance_lists().objects_of(object);
        const size_t count = list.size();
        for (size_t i = 0; i < count && i < list.size(); ++i) {
            CInstance* inst = list[i];
            if (!inst->m_destroyed && test(*inst)) perform_event(inst, inst, kind, number);
            if (pending()) return;
        }
    }
}

void perform_for_list(int kind, int number) {
    perform_for_list(kind, number, [](const CInstance&) { return true; });
}

// One pass of the keyboard stage: the event of every key in the tables, then vk_nokey or
// vk_anykey.
void key_pass(int kind, const std::array<bool, kKeyCount>& table,
              const std::array<bool, kKeyCount>* also) {
    bool some = false;
    for (int key = kFirstEventKey; key < kKeyCount; ++key) {
        if (!table[size_t(key)] && !(also && (*also)[size_t(key)])) continue;
        some = true;
        perform_for_list(kind, key);
        if (pending()) return;
    }
    perform_for_list(kind, some ? kAnyKey : kNoKey);
}

// Joystick `index` (0 or 1) moves these events: left, right, up, down, then buttons 1 to 8.
void joystick_pass(int index, int first_direction, int first_button) {
    platform::JoystickPosition p;
    if (!platform::joystick_read(index, &p)) return;
    const int x = p.axis[0], y = p.axis[1];
    const bool directions[4] = {x<kJoystickLow, x> kJoystickHigh, y<kJoystickLow, y> kJoystickHigh};
    for (int d = 0; d < 4; ++d) {
        if (directions[d]) perform_for_list(ev_mouse, first_direction + d);
        if (pending()) return;
    }
    for (int b = 0; b < 8; ++b) {
        if (p.buttons & (1u << b)) perform_for_list(ev_mouse, first_button + b);
        if (pending()) return;
    }
}

// Mouse events that only instances under the mouse get, and those that all instances get.
void under_mouse(int number) {
    const RInputState& s = input_state();
    const int x = s.mouse_x, y = s.mouse_y;
    perform_for_list(ev_mouse, number,
                     [x, y](CInstance& inst) { return collide_point(inst, x, y, true); });
}
void global_mouse(int number) {
    perform_for_list(ev_mouse, number);
}

// --- the waiting functions ---

// Processes messages every 50 ms until `value` is no longer 0. A program asked to end by the
// system stops waiting too: nothing could ever arrive.
void (*g_input_wait_hook)() = nullptr;

void wait_for(const int32_t& value) {
    for (;;) {
        platform::process_messages();
        if (value != 0 || pending()) return;
        if (g_input_wait_hook) g_input_wait_hook();
        if (value != 0 || pending()) return;
        platform::clock_wait(kWaitPoll);
    }
}

// --- script functions ---

#define HANDLER [](CInstance*, CInstance*, int, RValue& result, RValue* args)

int int_arg(RValue* args, int i) {
    return round_to_int(args[i].real());
}

double flag(bool b) {
    return b ? 1.0 : 0.0;
}

double check_keys(const std::array<bool, kKeyCount>& table, int key) {
    const bool some = std::any_of(table.begin(), table.end(), [](bool b) { return b; });
    if (key == kNoKey) return flag(!some);
    if (key == kAnyKey) return flag(some);
    return key_code(key) ? flag(table[size_t(key)]) : 0.0;
}

double check_buttons(const std::array<bool, kMouseButtons + 1>& table, int button) {
    const bool some = table[1] || table[2] || table[3];
    if (button == -1) return flag(some);
    if (button == 0) return flag(!some);
    return button_code(button) ? flag(table[size_t(button)]) : 0.0;
}

// A joystick id of exactly 2 means the second joystick, anything else the first.
int joystick_index(RValue* args) {
    return int_arg(args, 0) == 2 ? 1 : 0;
}

platform::JoystickInfo joystick_info(RValue* args) {
    platform::JoystickInfo info;
    if (!platform::joystick_info(joystick_index(args), &info)) info = {};
    return info;
}

bool joystick_position(RValue* args, platform::JoystickPosition& p) {
    return platform::joystick_read(joystick_index(args), &p);
}

template <int Axis>
void f_joystick_axis(CInstance*, CInstance*, int, RValue& result, RValue* args) {
    platform::JoystickPosition p;
    result = joystick_position(args, p) ? p.axis[Axis] / 32767.0 - 1.0 : 0.0;
}

void f_joystick_direction(CInstance*, CInstance*, int, RValue& result, RValue* args) {
    platform::JoystickPosition p;
    if (!joystick_position(args, p)) {
        result = 101.0;
        return;
    }
    const int x = p.axis[0], y = p.axis[1];
    const int column = x < kJoystickLow ? 1 : x <= kJoystickHigh ? 2 : 3;
    const int row = y < kJoystickLow ? 6 : y <= kJoystickHigh ? 3 : 0;
    result = double(96 + row + column);
}

void f_joystick_name(CInstance*, CInstance*, int, RValue& result, RValue* args) {
    std::string name = joystick_info(args).name;
    if (name.size() > kJoystickNameLength) {
        size_t cut = kJoystickNameLength;
        while (cut > 0 && continuation(name[cut]))
            --cut;
        name.resize(cut);
    }
    result = RValue(std::move(name));
}

const RFunctionEntry kInputFunctions[] = {
    {"keyboard_check", HANDLER{result = check_keys(input_state().key_held, int_arg(args, 0));
} // namespace
, 1
}
, {"keyboard_check_pressed",
   HANDLER{result = check_keys(input_state().key_pressed, int_arg(args, 0));
}
, 1
}
, {"keyboard_check_released",
   HANDLER{result = check_keys(input_state().key_released, int_arg(args, 0));
}
, 1
}
, {"keyboard_check_direct", HANDLER{const int key = int_arg(args, 0);
result = flag(key_code(key) && platform::key_down_now(key));
}
, 1
}
, {"keyboard_set_map", HANDLER{const int key = int_arg(args, 0);
if (key_code(key)) input_state().key_map[size_t(key)] = int_arg(args, 1);
}
, 2
}
, {"keyboard_get_map", HANDLER{const int key = int_arg(args, 0);
result = double(key_code(key) ? input_state().key_map[size_t(key)] : key);
}
, 1
}
, {"keyboard_unset_map", HANDLER{auto& map = input_state().key_map;
for (int k = 0; k < kKeyCount; ++k)
    map[size_t(k)] = k;
}
, 0
}
, {"keyboard_key_press", HANDLER{platform::post_key(int_arg(args, 0), true);
}
, 1
}
, {"keyboard_key_release", HANDLER{platform::post_key(int_arg(args, 0), false);
}
, 1
}
, {"keyboard_get_numlock", HANDLER{result = flag(platform::num_lock());
}
, 0
}
, {"keyboard_set_numlock", HANDLER{const bool on = args[0].real() >= 0.5;
if (platform::num_lock() != on) platform::set_num_lock(on);
}
, 1
}
, {"keyboard_clear", HANDLER{platform::process_messages();
const int key = int_arg(args, 0);
if (!key_code(key)) return;
RInputState& s = input_state();
s.key_held[size_t(key)] = s.key_pressed[size_t(key)] = s.key_released[size_t(key)] = false;
}
, 1
}
, {"mouse_clear", HANDLER{platform::process_messages();
const int b = int_arg(args, 0);
if (!button_code(b)) return;
RInputState& s = input_state();
s.button_held[size_t(b)] = s.button_pressed[size_t(b)] = s.button_released[size_t(b)] = false;
}
, 1
}
, {"io_clear", HANDLER{platform::process_messages();
clear_all_input();
}
, 0
}
, {"io_handle", HANDLER{platform::process_messages();
}
, 0
}
, {"keyboard_wait", HANDLER{input_state().keyboard_lastkey = 0;
wait_for(input_state().keyboard_lastkey);
}
, 0
}
, {"mouse_wait", HANDLER{input_state().mouse_lastbutton = 0;
wait_for(input_state().mouse_lastbutton);
}
, 0
}
, {"mouse_check_button",
   HANDLER{result = check_buttons(input_state().button_held, int_arg(args, 0));
}
, 1
}
, {"mouse_check_button_pressed",
   HANDLER{result = check_buttons(input_state().button_pressed, int_arg(args, 0));
}
, 1
}
, {"mouse_check_button_released",
   HANDLER{result = check_buttons(input_state().button_released, int_arg(args, 0));
}
, 1
}
, {"joystick_exists", HANDLER{platform::JoystickPosition p;
result = flag(joystick_position(args, p));
}
, 1
}
, {"joystick_name", f_joystick_name, 1},
    {"joystick_axes", HANDLER{result = double(joystick_info(args).axes);
}
, 1
}
, {"joystick_buttons", HANDLER{result = double(joystick_info(args).buttons);
}
, 1
}
, {"joystick_has_pov", HANDLER{result = flag(joystick_info(args).has_pov);
}
, 1
}
, {"joystick_direction", f_joystick_direction, 1},
    {"joystick_check_button", HANDLER{platform::JoystickPosition p;
const int b = int_arg(args, 1);
result = flag(b >= 1 && b <= 32 && joystick_position(args, p) && (p.buttons & (1u << (b - 1))));
}
, 2
}
, {"joystick_xpos", f_joystick_axis<0>, 1}, {"joystick_ypos", f_joystick_axis<1>, 1},
    {"joystick_zpos", f_joystick_axis<2>, 1}, {"joystick_rpos", f_joystick_axis<3>, 1},
    {"joystick_upos", f_joystick_axis<4>, 1}, {"joystick_vpos", f_joystick_axis<5>, 1},
    {"joystick_pov", HANDLER{platform::JoystickPosition p;
const bool read = joystick_position(args, p);
result = read && p.pov <= 36000 ? p.pov / 100.0 : -1.0;
}
, 1
}
,
}
;

#undef HANDLER

// --- built-in variables ---

#define READ(expr)                                                                                 \
    [](CInstance*, int, RValue& out) {                                                             \
        out = RValue(expr);                                                                        \
        return true;                                                                               \
    }

// Integers that only take values in [low, high]; others are ignored.
template <int32_t RInputState::*F, int Low, int High>
bool write_ranged(CInstance*, int, const RValue& v) {
    const int32_t n = round_to_int(v.real());
    if (n >= Low && n <= High) input_state().*F = n;
    return true;
}

template <bool X> bool read_mouse(CInstance*, int, RValue& out) {
    int x = 0, y = 0;
    current_room_mouse(x, y);
    out = RValue(double(X ? x : y));
    return true;
}

void register_input_variables() {
    auto reg = [](const char* name, BuiltInRead read, BuiltInWrite write) {
        register_builtin_variable(name, read, write, write != nullptr);
    };
    reg("mouse_x", read_mouse<true>, nullptr);
    reg("mouse_y", read_mouse<false>, nullptr);
    reg("mouse_button", READ(double(input_state().mouse_button)),
        write_ranged<&RInputState::mouse_button, 0, kMouseButtons>);
    reg("mouse_lastbutton", READ(double(input_state().mouse_lastbutton)),
        write_ranged<&RInputState::mouse_lastbutton, 0, kMouseButtons>);
    reg("keyboard_key", READ(double(input_state().keyboard_key)),
        write_ranged<&RInputState::keyboard_key, 0, kKeyCount - 1>);
    reg("keyboard_lastkey", READ(double(input_state().keyboard_lastkey)),
        write_ranged<&RInputState::keyboard_lastkey, 0, kKeyCount - 1>);
    reg("keyboard_lastchar", READ(input_state().keyboard_lastchar),
        [](CInstance*, int, const RValue& v) {
            if (!v.str().empty()) input_state().keyboard_lastchar = first_character(v.str());
            return true;
        });
    reg("keyboard_string", READ(input_state().keyboard_string),
        [](CInstance*, int, const RValue& v) {
            input_state().keyboard_string = v.str();
            return true;
        });
}

#undef READ

} // namespace

RInputState::RInputState() {
    for (int k = 0; k < kKeyCount; ++k)
        key_map[size_t(k)] = k;
}

RInputState& input_state() {
    static RInputState state;
    return state;
}

void input_key_down(int key) {
    RInputState& s = input_state();
    if (!key_code(key)) return;
    const int c = s.key_map[size_t(key)];
    if (!key_code(c)) return;
    s.keyboard_lastkey = c;
    s.keyboard_key = c;
    if (!s.key_held[size_t(c)]) s.key_pressed[size_t(c)] = true;
    s.key_held[size_t(c)] = true;
}

void input_key_up(int key) {
    RInputState& s = input_state();
    if (!key_code(key)) return;
    const int c = s.key_map[size_t(key)];
    if (!key_code(c)) return;
    if (c == s.keyboard_key) s.keyboard_key = 0;
    s.key_held[size_t(c)] = false;
    s.key_released[size_t(c)] = true;
}

void input_character(uint32_t code) {
    RInputState& s = input_state();
    s.keyboard_lastchar = encode(code);
    std::string& text = s.keyboard_string;
    if (character_count(text) > kKeyboardStringKept)
        text.erase(0, last_characters(text, kKeyboardStringKept));
    if (code == kBackspace) {
        if (!text.empty()) text.erase(last_characters(text, 1));
    } else if (code > 31) {
        text += s.keyboard_lastchar;
    }
}

void input_mouse_down(int button) {
    if (!button_code(button)) return;
    RInputState& s = input_state();
    s.mouse_lastbutton = button;
    s.mouse_button = button;
    s.button_held[size_t(button)] = true;
    s.button_pressed[size_t(button)] = true;
}

void input_mouse_up(int button) {
    if (!button_code(button)) return;
    RInputState& s = input_state();
    s.mouse_button = 0;
    s.button_held[size_t(button)] = false;
    s.button_released[size_t(button)] = true;
}

void input_wheel(int notches) {
    RInputState& s = input_state();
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
    window_to_region(s.window_mouse_x, s.window_mouse_y, rx, ry);
    region_to_room_through_views(rx, ry, x, y);
}

void keyboard_events() {
    const RInputState& s = input_state();
    key_pass(ev_keyboard, s.key_held, &s.key_pressed);
    if (pending()) return;
    key_pass(ev_keypress, s.key_pressed, nullptr);
    if (pending()) return;
    key_pass(ev_keyrelease, s.key_released, nullptr);
}

void joystick_events() {
    joystick_pass(0, 16, 21);
    if (pending()) return;
    joystick_pass(1, 31, 36);
}

void mouse_events() {
    RInputState& s = input_state();
    s.previous_mouse_x = s.mouse_x;
    s.previous_mouse_y = s.mouse_y;
    current_room_mouse(s.mouse_x, s.mouse_y);

    bool some = false;
    for (int b = 1; b <= kMouseButtons; ++b) {
        if (!s.button_held[size_t(b)] && !s.button_pressed[size_t(b)]) continue;
        some = true;
        under_mouse(b - 1);
        global_mouse(49 + b);
        if (pending()) return;
    }
    if (!some) under_mouse(3);
    for (int b = 1; b <= kMouseButtons; ++b) {
        if (!s.button_pressed[size_t(b)]) continue;
        under_mouse(3 + b);
        global_mouse(12);
        global_mouse(52 + b);
        if (pending()) return;
    }
    for (int b = 1; b <= kMouseButtons; ++b) {
        if (!s.button_released[size_t(b)]) continue;
        under_mouse(6 + b);
        global_mouse(13);
        global_mouse(55 + b);
        if (pending()) return;
    }
    const int x = s.mouse_x, y = s.mouse_y, px = s.previous_mouse_x, py = s.previous_mouse_y;
    perform_for_list(ev_mouse, 10, [=](CInstance& inst) {
        return collide_point(inst, x, y, true) && !collide_point(inst, px, py, true);
    });
    perform_for_list(ev_mouse, 11, [=](CInstance& inst) {
        return collide_point(inst, px, py, true) && !collide_point(inst, x, y, true);
    });
    if (s.wheel_up) global_mouse(60);
    if (s.wheel_down) global_mouse(61);
}

void set_input_wait_hook(void (*hook)()) {
    g_input_wait_hook = hook;
}

void register_input_functions() {
    register_functions(kInputFunctions);
    register_input_variables();
    RStepHooks& h = step_hooks();
    h.keyboard_events = keyboard_events;
    h.joystick_events = joystick_events;
    h.mouse_events = mouse_events;
    h.outside_events = outside_events;
    h.input_event = input_window_event;
    h.clear_input = clear_all_input;
    h.clear_step_input = clear_step_input;
}
