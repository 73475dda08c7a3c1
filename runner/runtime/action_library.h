#pragma once
// The action library: the built-in functions named action_* that the drag-and-drop actions of
// objects call. Each is a thin layer over a runtime, drawing or sound operation; what they share
// lives here: the relative option, the comparison of the questions, calls to other built-ins by
// name, and the hooks through which actions reach subsystems above the runtime (particles,
// dialogs, high scores, splash screens and video).
#include "runner/script/function_registry.h"
#include "runner/script/value.h"

#include <initializer_list>

class CInstance;

// Actions that reach a higher subsystem. The subsystem installs the handler at start-up; a null
// handler makes its action do nothing and report nothing (a question answers false).
struct ActionHooks {
    // Dialogs: texts as the game gave them ("#" breaks a line, "\#" shows a "#": the dialogs
    // turn them into lines); input is cleared afterwards.
    FunctionHandler message = nullptr;     // action_message(text)
    FunctionHandler if_question = nullptr; // action_if_question(text): result 1 for "Yes"
    FunctionHandler show_info = nullptr;   // action_show_info()
    FunctionHandler show_video = nullptr;  // action_show_video(file, full, loop)
    FunctionHandler webpage = nullptr;     // action_webpage(url)
    FunctionHandler highscore_show =
        nullptr; // action_highscore_show(back, border, new, other, font)
    FunctionHandler highscore_clear = nullptr; // action_highscore_clear()
    // Particles: the arguments of the action as given (positions already made relative).
    FunctionHandler effect = nullptr; // action_effect(kind, x, y, size, color, where)
    FunctionHandler partsyst_create = nullptr;
    FunctionHandler partsyst_destroy = nullptr;
    FunctionHandler partsyst_clear = nullptr;
    FunctionHandler parttype_create = nullptr;     // (n, shape, sprite, size min, max, increment)
    FunctionHandler parttype_create_old = nullptr; // (n, shape, size min, max, colour 1, 2)
    FunctionHandler parttype_color = nullptr;
    FunctionHandler parttype_life = nullptr;
    FunctionHandler parttype_speed = nullptr;
    FunctionHandler parttype_gravity = nullptr;
    FunctionHandler parttype_secondary = nullptr;
    FunctionHandler partemit_create = nullptr;
    FunctionHandler partemit_destroy = nullptr;
    FunctionHandler partemit_burst = nullptr;
    FunctionHandler partemit_stream = nullptr;
};
// Wiring, filled once at start-up; not part of any reset.
ActionHooks& action_hooks();

// A built-in function called by name from an action. The index is looked up on the first call,
// when every table is registered; a name that is not registered makes the call do nothing.
class BuiltinCall {
  public:
    explicit constexpr BuiltinCall(const char* name) : m_name(name) {}
    RValue operator()(CInstance* self, CInstance* other, std::initializer_list<RValue> args) {
        return (*this)(self, other, args.begin(), int(args.size()));
    }
    RValue operator()(CInstance* self, CInstance* other, const RValue* args, int count);

  private:
    const char* m_name;
    int m_index = -2; // -2: not looked up yet; -1: not registered
};

// An action that is exactly a built-in of the same meaning: its arguments go through unchanged.
#define ACTION_FORWARD(action, builtin, count)                                                     \
    {                                                                                              \
        action,                                                                                    \
            [](HANDLER_PARAMETERS) {                                                               \
                static BuiltinCall call(builtin);                                                  \
                result = call(self, other, args, argc);                                            \
            },                                                                                     \
            count                                                                                  \
    }

// The relative option of the running action: a position is taken from the instance, a value
// is added to the one it replaces.
bool action_relative();
double relative_x(const CInstance* self, double x);
double relative_y(const CInstance* self, double y);
double relative_value(double current, double value);

// The comparison of the questions: op 1 smaller than, 2 larger than, anything else equal.
bool compare_by_op(double a, double b, int op);

// Registers every action_* function, family by family (builtins_actions_*.cpp).
void register_action_functions();
void register_motion_actions();
void register_main_actions();
void register_control_actions();
void register_drawing_actions();
void register_other_actions();
