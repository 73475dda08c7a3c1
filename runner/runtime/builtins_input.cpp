// The keyboard_*, mouse_*, joystick_* and io_* functions and the mouse and keyboard variables
// of the language, with the waits of keyboard_wait and mouse_wait.
#include "runner/platform/clock.h"
#include "runner/platform/joystick.h"
#include "runner/platform/window.h"
#include "runner/runtime/boundary_events.h"
#include "runner/runtime/input.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/step_loop.h"
#include "runner/runtime/utf8_text.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

#include <algorithm>

namespace {

// The product name of a joystick is cut to this many bytes, as the system's capability record.
constexpr size_t kJoystickNameLength = 32;
// keyboard_wait and mouse_wait look for their input this often.
constexpr int64_t kWaitPoll = 50000;

// --- the waiting functions ---

// Called while keyboard_wait or mouse_wait find no input yet; wiring that the headless run
// installs once, not state of a game.
void (*g_input_wait_hook)() = nullptr;

// Processes messages every 50 ms until `value` is no longer 0. A program asked to end by the
// system stops waiting too: nothing could ever arrive.
void wait_for(const int32_t& value) {
    // value is taken by reference so the loop sees changes made to the input_state field while
    // messages are processed.
    for (;;) {
        platform::process_messages();
        // Any pending command ends the wait, not just an end request, so a room change or load
        // asked for meanwhile also returns.
        if (value != 0 || command_pending()) return;
        // The hook may supply the input itself, which is why the value is checked a second time
        // before sleeping.
        if (g_input_wait_hook) g_input_wait_hook();
        if (value != 0 || command_pending()) return;
        platform::clock_wait(kWaitPoll);
    }
}

// Script booleans are reals, 1 for true and 0 for false.
double flag(bool b) {
    return b ? 1.0 : 0.0;
}

// kNoKey is true only when no entry in the table is set, and kAnyKey when at least one is. Other
// codes read their own entry, and a code that fails is_key_code gives 0 without indexing the
// table.
double check_keys(const std::array<bool, kKeyCount>& table, int key) {
    const bool some = std::any_of(table.begin(), table.end(), [](bool b) { return b; });
    if (key == kNoKey) return flag(!some);
    if (key == kAnyKey) return flag(some);
    return is_key_code(key) ? flag(table[size_t(key)]) : 0.0;
}

// Only entries 1 to 3 are counted, and entry 0 is not used. So -1 asks for any button and 0 for
// none: with only table[2] set, -1 gives 1, 0 gives 0 and 2 gives 1.
double check_buttons(const std::array<bool, kMouseButtons + 1>& table, int button) {
    const bool some = table[1] || table[2] || table[3];
    if (button == -1) return flag(some);
    if (button == 0) return flag(!some);
    return is_mouse_button(button) ? flag(table[size_t(button)]) : 0.0;
}

// A joystick id of exactly 2 means the second joystick, anything else the first.
int joystick_index(RValue* args) {
    return int_arg(args, 0) == 2 ? 1 : 0;
}

platform::JoystickInfo joystick_info(RValue* args) {
    platform::JoystickInfo info;
    // On a failed query info is value-initialised, so a missing joystick reports empty or zero
    // fields instead of what the platform call left behind.
    if (!platform::joystick_info(joystick_index(args), &info)) info = {};
    return info;
}

bool joystick_position(RValue* args, platform::JoystickPosition& p) {
    return platform::joystick_read(joystick_index(args), &p);
}

template <int Axis> void f_joystick_axis(HANDLER_PARAMETERS) {
    platform::JoystickPosition p;
    // Divides by 32767 and subtracts 1: a raw 32767 gives 0.0 and 0 gives -1.0. A joystick that
    // cannot be read gives 0.
    result = joystick_position(args, p) ? p.axis[Axis] / 32767.0 - 1.0 : 0.0;
}

void f_joystick_direction(HANDLER_PARAMETERS) {
    platform::JoystickPosition p;
    if (!joystick_position(args, p)) {
        // 101 is also what a centred stick gives (96 + 3 + 2), so a missing joystick reads as
        // centred.
        result = 101.0;
        return;
    }
    const int x = p.axis[0], y = p.axis[1];
    // Column counts 1 to 3 from low x to high x, and row adds 6 for low y, 3 for the middle and 0
    // for high y. The result lies in a 3×3 grid from 97 to 105: x and y both below kJoystickLow
    // give 96 + 6 + 1 = 103, and both above kJoystickHigh give 96 + 0 + 3 = 99.
    const int column = x < kJoystickLow ? 1 : x <= kJoystickHigh ? 2 : 3;
    const int row = y < kJoystickLow ? 6 : y <= kJoystickHigh ? 3 : 0;
    result = double(96 + row + column);
}

void f_joystick_name(HANDLER_PARAMETERS) {
    std::string name = joystick_info(args).name;
    // cut starts at index 32, the first byte to drop. It moves left past continuation bytes, so
    // the lead byte of a split character goes too and no partial character is left. The name may
    // end up shorter than 32 bytes.
    if (name.size() > kJoystickNameLength) {
        size_t cut = kJoystickNameLength;
        while (cut > 0 && continuation(name[cut]))
            --cut;
        name.resize(cut);
    }
    result = RValue(std::move(name));
}

const RFunctionEntry kInputFunctions[] = {
    {"keyboard_check",
     [](HANDLER_PARAMETERS) { result = check_keys(input_state().key_held, int_arg(args, 0)); }, 1},
    {"keyboard_check_pressed",
     [](HANDLER_PARAMETERS) { result = check_keys(input_state().key_pressed, int_arg(args, 0)); },
     1},
    {"keyboard_check_released",
     [](HANDLER_PARAMETERS) { result = check_keys(input_state().key_released, int_arg(args, 0)); },
     1},
    {"keyboard_check_direct",
     [](HANDLER_PARAMETERS) {
         const int key = int_arg(args, 0);
         // Asks the platform for the key's state at this moment, not the per-step tables, so it
         // can change during a step.
         result = flag(is_key_code(key) && platform::key_down_now(key));
     },
     1},
    {"keyboard_set_map",
     [](HANDLER_PARAMETERS) {
         const int key = int_arg(args, 0);
         // Only the source key is range-checked; the value it maps to is stored as given.
         if (is_key_code(key)) input_state().key_map[size_t(key)] = int_arg(args, 1);
     },
     2},
    {"keyboard_get_map",
     [](HANDLER_PARAMETERS) {
         const int key = int_arg(args, 0);
         // An invalid key reads back as itself, the same answer an unmapped key gives after
         // keyboard_unset_map.
         result = double(is_key_code(key) ? input_state().key_map[size_t(key)] : key);
     },
     1},
    {"keyboard_unset_map",
     [](HANDLER_PARAMETERS) {
         auto& map = input_state().key_map;
         // Every key is mapped back to itself.
         for (int k = 0; k < kKeyCount; ++k)
             map[size_t(k)] = k;
     },
     0},
    {"keyboard_key_press", [](HANDLER_PARAMETERS) { platform::post_key(int_arg(args, 0), true); },
     1},
    {"keyboard_key_release",
     [](HANDLER_PARAMETERS) { platform::post_key(int_arg(args, 0), false); }, 1},
    {"keyboard_get_numlock", [](HANDLER_PARAMETERS) { result = flag(platform::num_lock()); }, 0},
    {"keyboard_set_numlock",
     [](HANDLER_PARAMETERS) {
         const bool on = bool_arg(args, 0);
         // set_num_lock is called only when the state has to change.
         if (platform::num_lock() != on) platform::set_num_lock(on);
     },
     1},
    {"keyboard_clear",
     [](HANDLER_PARAMETERS) {
         // Messages are processed first, so input that is already queued arrives before the
         // entries are cleared instead of right after.
         platform::process_messages();
         const int key = int_arg(args, 0);
         if (!is_key_code(key)) return;
         RInputState& s = input_state();
         // Only this key's held, pressed and released entries are cleared; keyboard_key and
         // keyboard_lastkey keep their values.
         s.key_held[size_t(key)] = s.key_pressed[size_t(key)] = s.key_released[size_t(key)] = false;
     },
     1},
    {"mouse_clear",
     [](HANDLER_PARAMETERS) {
         platform::process_messages();
         const int b = int_arg(args, 0);
         if (!is_mouse_button(b)) return;
         RInputState& s = input_state();
         s.button_held[size_t(b)] = s.button_pressed[size_t(b)] = s.button_released[size_t(b)] =
             false;
     },
     1},
    {"io_clear",
     [](HANDLER_PARAMETERS) {
         platform::process_messages();
         clear_all_input();
     },
     0},
    {"io_handle", [](HANDLER_PARAMETERS) { platform::process_messages(); }, 0},
    {"keyboard_wait",
     [](HANDLER_PARAMETERS) {
         // The field is zeroed first so the wait ends only on a key arriving after the call;
         // wait_for watches this same field.
         input_state().keyboard_lastkey = 0;
         wait_for(input_state().keyboard_lastkey);
     },
     0},
    {"mouse_wait",
     [](HANDLER_PARAMETERS) {
         // As with keyboard_wait, the wait ends only on a button that arrives after this reset.
         input_state().mouse_lastbutton = 0;
         wait_for(input_state().mouse_lastbutton);
     },
     0},
    {"mouse_check_button",
     [](HANDLER_PARAMETERS) {
         result = check_buttons(input_state().button_held, int_arg(args, 0));
     },
     1},
    {"mouse_check_button_pressed",
     [](HANDLER_PARAMETERS) {
         result = check_buttons(input_state().button_pressed, int_arg(args, 0));
     },
     1},
    {"mouse_check_button_released",
     [](HANDLER_PARAMETERS) {
         result = check_buttons(input_state().button_released, int_arg(args, 0));
     },
     1},
    {"joystick_exists",
     [](HANDLER_PARAMETERS) {
         platform::JoystickPosition p;
         result = flag(joystick_position(args, p));
     },
     1},
    {"joystick_name", f_joystick_name, 1},
    {"joystick_axes", [](HANDLER_PARAMETERS) { result = double(joystick_info(args).axes); }, 1},
    {"joystick_buttons", [](HANDLER_PARAMETERS) { result = double(joystick_info(args).buttons); },
     1},
    {"joystick_has_pov", [](HANDLER_PARAMETERS) { result = flag(joystick_info(args).has_pov); }, 1},
    {"joystick_direction", f_joystick_direction, 1},
    {"joystick_check_button",
     [](HANDLER_PARAMETERS) {
         platform::JoystickPosition p;
         const int b = int_arg(args, 1);
         // Buttons 1 to 32 map to bits 0 to 31, so button 3 tests mask 4. A number outside that
         // range gives 0 without reading the joystick.
         result =
             flag(b >= 1 && b <= 32 && joystick_position(args, p) && (p.buttons & (1u << (b - 1))));
     },
     2},
    {"joystick_xpos", f_joystick_axis<0>, 1},
    {"joystick_ypos", f_joystick_axis<1>, 1},
    {"joystick_zpos", f_joystick_axis<2>, 1},
    {"joystick_rpos", f_joystick_axis<3>, 1},
    {"joystick_upos", f_joystick_axis<4>, 1},
    {"joystick_vpos", f_joystick_axis<5>, 1},
    {"joystick_pov",
     [](HANDLER_PARAMETERS) {
         platform::JoystickPosition p;
         const bool read = joystick_position(args, p);
         // pov is divided by 100, so 9000 gives 90. A value above 36000 or a failed read gives -1.
         result = read && p.pov <= 36000 ? p.pov / 100.0 : -1.0;
     },
     1},
};

// --- built-in variables ---

#define READ(expr)                                                                                 \
    [](CInstance*, int, RValue& out) {                                                             \
        out = RValue(expr);                                                                        \
        return true;                                                                               \
    }

// Integers that only take values in [low, high]; others are ignored.
template <int32_t RInputState::*F, int Low, int High>
bool write_ranged(CInstance*, int, const RValue& v) {
    // The value is rounded to an integer before the range check. An out-of-range write is dropped,
    // but it still returns true, so the assignment does not fail.
    const int32_t n = round_to_int(v.real());
    if (n >= Low && n <= High) input_state().*F = n;
    return true;
}

template <bool X> bool read_mouse(CInstance*, int, RValue& out) {
    int x = 0, y = 0;
    // x and y start at 0 so they hold a value before current_room_mouse fills them in.
    current_room_mouse(x, y);
    out = RValue(double(X ? x : y));
    return true;
}

void register_input_variables() {
    auto reg = [](const char* name, BuiltInRead read, BuiltInWrite write) {
        // A variable is writable exactly when it has a write handler, which makes mouse_x and
        // mouse_y read-only.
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
            // Assigning an empty string leaves keyboard_lastchar unchanged; otherwise only the
            // first character of the string is kept.
            if (!v.str().empty()) input_state().keyboard_lastchar = first_character(v.str());
            return true;
        });
    reg("keyboard_string", READ(input_state().keyboard_string),
        [](CInstance*, int, const RValue& v) {
            // keyboard_string takes any string as given, with no length limit applied here.
            input_state().keyboard_string = v.str();
            return true;
        });
}

#undef READ

} // namespace

// Passing nullptr removes the hook, after which wait_for only sleeps between checks.
void set_input_wait_hook(void (*hook)()) {
    g_input_wait_hook = hook;
}

void register_input_functions() {
    register_functions(kInputFunctions);
    register_input_variables();
    // The step loop reaches keyboard, joystick, mouse and outside events and the input clearing
    // through these hooks, so they must be installed before the loop runs a step.
    RStepHooks& h = step_hooks();
    h.keyboard_events = keyboard_events;
    h.joystick_events = joystick_events;
    h.mouse_events = mouse_events;
    h.outside_events = outside_events;
    h.input_event = input_window_event;
    h.clear_input = clear_all_input;
    h.clear_step_input = clear_step_input;
}
