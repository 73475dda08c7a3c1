// The actions that reach subsystems above the runtime (dialogs, high scores, video, web pages,
// particles) through the action hooks, and the old actions kept so that old games still load.
#include "runner/runtime/action_library.h"
#include "runner/runtime/input.h"
#include "runner/script/builtin_args.h"

#include <string>

namespace {

// Calls a hooked action; nothing happens until the subsystem installs its handler.
#define ACTION_HOOK(action, member, count)                                                         \
    {                                                                                              \
        action,                                                                                    \
            [](HANDLER_PARAMETERS) {                                                               \
                if (FunctionHandler h = action_hooks().member) h(self, other, argc, result, args); \
            },                                                                                     \
            count                                                                                  \
    }

// The same for actions that show a form: the input that reached the game meanwhile is dropped.
#define ACTION_FORM_HOOK(action, member, count)                                                    \
    {                                                                                              \
        action,                                                                                    \
            [](HANDLER_PARAMETERS) {                                                               \
                if (FunctionHandler h = action_hooks().member) {                                   \
                    h(self, other, argc, result, args);                                            \
                    clear_all_input();                                                             \
                }                                                                                  \
            },                                                                                     \
            count                                                                                  \
    }

// Particle actions give their positions relative to the target when relative.
#define ACTION_PLACED_HOOK(action, member, count, xi, yi)                                          \
    {                                                                                              \
        action,                                                                                    \
            [](HANDLER_PARAMETERS) {                                                               \
                FunctionHandler h = action_hooks().member;                                         \
                if (!h) return;                                                                    \
                RValue values[kMaxArguments];                                                      \
                std::copy_n(args, argc, values);                                                   \
                values[xi] = RValue(relative_x(self, real_arg(args, xi)));                         \
                values[yi] = RValue(relative_y(self, real_arg(args, yi)));                         \
                h(self, other, argc, result, values);                                              \
            },                                                                                     \
            count                                                                                  \
    }

// Handler of the old actions. It accepts any argument count and leaves result untouched, so a call
// to one of them does nothing.
void nothing(HANDLER_PARAMETERS) {}

// The old actions map to nothing. Every other entry looks up its handler in action_hooks() at each
// call, so a handler installed after registration still takes effect, and an action whose handler
// is empty does nothing. The form hooks (message, question, info, high score table) clear all
// input only after their handler has returned. action_effect is the one placed hook: it copies its
// arguments into a local array of kMaxArguments, replaces arguments 1 and 2 by relative_x and
// relative_y of them, and leaves the caller's array unchanged.
const RFunctionEntry kOtherActions[] = {
    {"action_path_old", nothing, kAnyArgumentCount},
    {"action_draw_font", nothing, kAnyArgumentCount},
    {"action_draw_font_old", nothing, kAnyArgumentCount},
    {"action_fill_color", nothing, kAnyArgumentCount},
    {"action_line_color", nothing, kAnyArgumentCount},
    {"action_highscore", nothing, kAnyArgumentCount},
    ACTION_FORM_HOOK("action_message", message, 1),
    ACTION_FORM_HOOK("action_if_question", if_question, 1),
    ACTION_FORM_HOOK("action_show_info", show_info, 0),
    ACTION_HOOK("action_show_video", show_video, 3),
    ACTION_HOOK("action_webpage", webpage, 1),
    ACTION_FORM_HOOK("action_highscore_show", highscore_show, 5),
    ACTION_HOOK("action_highscore_clear", highscore_clear, 0),
    ACTION_PLACED_HOOK("action_effect", effect, 6, 1, 2),
    ACTION_HOOK("action_partsyst_create", partsyst_create, kAnyArgumentCount),
    ACTION_HOOK("action_partsyst_destroy", partsyst_destroy, kAnyArgumentCount),
    ACTION_HOOK("action_partsyst_clear", partsyst_clear, kAnyArgumentCount),
    ACTION_HOOK("action_parttype_create_old", parttype_create_old, kAnyArgumentCount),
    ACTION_HOOK("action_parttype_create", parttype_create, kAnyArgumentCount),
    ACTION_HOOK("action_parttype_color", parttype_color, kAnyArgumentCount),
    ACTION_HOOK("action_parttype_life", parttype_life, kAnyArgumentCount),
    ACTION_HOOK("action_parttype_speed", parttype_speed, kAnyArgumentCount),
    ACTION_HOOK("action_parttype_gravity", parttype_gravity, kAnyArgumentCount),
    ACTION_HOOK("action_parttype_secondary", parttype_secondary, kAnyArgumentCount),
    ACTION_HOOK("action_partemit_create", partemit_create, kAnyArgumentCount),
    ACTION_HOOK("action_partemit_destroy", partemit_destroy, kAnyArgumentCount),
    ACTION_HOOK("action_partemit_burst", partemit_burst, kAnyArgumentCount),
    ACTION_HOOK("action_partemit_stream", partemit_stream, kAnyArgumentCount),
};

} // namespace

// Registration does not need any hook installed yet, since each entry reads its hook only when it
// is called.
void register_other_actions() {
    register_functions(kOtherActions);
}
