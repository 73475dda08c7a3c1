// The control actions: the questions that if/else blocks of action lists ask, and the score,
// lives, health, caption, cursor and screen-mode actions.
#include "runner/graphics/game_window.h"
#include "runner/loading/settings.h"
#include "runner/platform/window.h"
#include "runner/runtime/action_library.h"
#include "runner/runtime/collision.h"
#include "runner/runtime/input.h"
#include "runner/runtime/instance_variables.h"
#include "runner/runtime/motion.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/random.h"

namespace {

// The place questions need an instance; outside an event they answer false.
bool place_is_empty(CInstance* self, const RValue* args) {
    if (!self) return false;
    // Both coordinates go through relative_x and relative_y, so a relative action tests a place
    // measured from self's position.
    const double x = relative_x(self, real_arg(args, 0)), y = relative_y(self, real_arg(args, 1));
    // The third argument picks the test: nonzero asks place_empty, zero asks place_free;
    // action_if_collision answers the negation of this same result.
    return real_arg(args, 2) != 0 ? place_empty(*self, x, y) : place_free(*self, x, y);
}

bool dice(double sides) {
    // The negated test also catches NaN, so any side count that is not above 1 always answers
    // true.
    if (!(sides > 1)) return true;
    // Sides are scaled by 1000 and rounded: for 6 sides the range is 6000, and the answer is true
    // when the draw falls below 1001.
    const int64_t range = round_to_int64(sides * 1000);
    // Clamping before the cast keeps a huge side count from wrapping to a small range.
    return random_draw_integer(uint32_t(std::min<int64_t>(range, UINT32_MAX))) < 1001;
}

bool mouse_answer(int button) {
    const RInputState& in = input_state();
    // Buttons 1 through kMouseButtons answer true while held or on the step they are released; any
    // other number answers whether mouse_button is 0.
    if (button >= 1 && button <= kMouseButtons)
        return in.button_held[size_t(button)] || in.button_released[size_t(button)];
    return in.mouse_button == 0;
}

// Values of different kinds cannot be compared: the question reports it and answers false.
bool compare_values(const RValue& a, const RValue& b, int op) {
    if (a.is_string() != b.is_string()) {
        action_error("Cannot compare arguments.", false);
        return false;
    }
    if (!a.is_string()) return compare_by_op(a.real(), b.real(), op);
    const int order = a.str().compare(b.str()); // by character codes, case-sensitive
    // The sign of the string order is tested against 0 by op, the same way two reals are compared;
    // "abc" against "abd" gives a negative order.
    return compare_by_op(order, 0, op);
}

void set_caption(const RValue* args) {
    RCaptionState& c = caption_state();
    // The arguments pair a flag with a text for score, lives and health; only a flag of exactly 1
    // shows its part, while show_score_assigned is set either way.
    c.show_score = int_arg(args, 0) == 1;
    c.show_score_assigned = true;
    c.caption_score = string_arg(args, 1);
    c.show_lives = int_arg(args, 2) == 1;
    c.caption_lives = string_arg(args, 3);
    c.show_health = int_arg(args, 4) == 1;
    c.caption_health = string_arg(args, 5);
}

void set_cursor(const RValue* args) {
    game_state().cursor_sprite = int_arg(args, 0);
    // The setting is stored even without a window; an attached window is told at once.
    settings().show_cursor = bool_arg(args, 1);
    if (platform::Window* w = attached_window()) w->show_cursor(settings().show_cursor);
}

void set_full_screen(int mode) {
    static BuiltinCall get("window_get_fullscreen"), set("window_set_fullscreen");
    // Mode 2 always asks for full screen and mode 1 for a window; any other mode toggles, asking
    // for full screen when the current state reads below 0.5.
    const bool full = mode == 2 || (mode != 1 && get(nullptr, nullptr, {}).real() < 0.5);
    set(nullptr, nullptr, {RValue(full ? 1.0 : 0.0)});
}

// Each entry gives the action's name, its handler and the number of arguments that handler reads.
const RFunctionEntry kControlActions[] = {
    {"action_if_empty", [](HANDLER_PARAMETERS) { set_bool(result, place_is_empty(self, args)); },
     3},
    {"action_if_collision",
     [](HANDLER_PARAMETERS) { set_bool(result, self && !place_is_empty(self, args)); }, 3},
    {"action_if", [](HANDLER_PARAMETERS) { set_bool(result, bool_arg(args, 0)); }, 1},
    {"action_if_number",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall number("instance_number");
         // The object argument goes raw to instance_number, whose count is compared with argument
         // 1 by the operator in argument 2.
         const double count = number(self, other, {args[0]}).real();
         set_bool(result, compare_by_op(count, real_arg(args, 1), int_arg(args, 2)));
     },
     3},
    {"action_if_object",
     [](HANDLER_PARAMETERS) {
         // Here the object comes first and the place second, unlike the other place questions;
         // without self the answer is false.
         set_bool(result,
                  self && place_meeting(*self, relative_x(self, real_arg(args, 1)),
                                        relative_y(self, real_arg(args, 2)), int_arg(args, 0)));
     },
     3},
    {"action_if_dice", [](HANDLER_PARAMETERS) { set_bool(result, dice(real_arg(args, 0))); }, 1},
    {"action_if_mouse",
     [](HANDLER_PARAMETERS) { set_bool(result, mouse_answer(int_arg(args, 0))); }, 1},
    {"action_if_aligned",
     [](HANDLER_PARAMETERS) {
         set_bool(result, self && place_snapped(*self, real_arg(args, 0), real_arg(args, 1)));
     },
     2},
    {"action_if_variable",
     [](HANDLER_PARAMETERS) {
         set_bool(result, compare_values(args[0], args[1], int_arg(args, 2)));
     },
     3},
    {"action_set_score",
     [](HANDLER_PARAMETERS) {
         RGameState& g = game_state();
         // relative_value combines the score with the argument, and the score is stored rounded to
         // an integer.
         g.score = round_to_int(relative_value(g.score, real_arg(args, 0)));
     },
     1},
    {"action_if_score",
     [](HANDLER_PARAMETERS) {
         set_bool(result, compare_by_op(game_state().score, real_arg(args, 0), int_arg(args, 1)));
     },
     2},
    {"action_set_life",
     [](HANDLER_PARAMETERS) {
         set_lives(round_to_int(relative_value(game_state().lives, real_arg(args, 0))));
     },
     1},
    {"action_if_life",
     [](HANDLER_PARAMETERS) {
         set_bool(result, compare_by_op(game_state().lives, real_arg(args, 0), int_arg(args, 1)));
     },
     2},
    {"action_set_health",
     [](HANDLER_PARAMETERS) { set_health(relative_value(game_state().health, real_arg(args, 0))); },
     1},
    {"action_if_health",
     [](HANDLER_PARAMETERS) {
         set_bool(result, compare_by_op(game_state().health, real_arg(args, 0), int_arg(args, 1)));
     },
     2},
    {"action_set_caption", [](HANDLER_PARAMETERS) { set_caption(args); }, 6},
    {"action_set_cursor", [](HANDLER_PARAMETERS) { set_cursor(args); }, 2},
    {"action_fullscreen", [](HANDLER_PARAMETERS) { set_full_screen(int_arg(args, 0)); }, 1},
};

} // namespace

void register_control_actions() {
    register_functions(kControlActions);
}
