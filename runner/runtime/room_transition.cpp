#include "runner/runtime/room_transition.h"

#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/surfaces.h"
#include "runner/graphics/transitions.h"
#include "runner/platform/window.h"
#include "runner/runtime/room_drawing.h"
#include "runner/runtime/runtime_state.h"
#include "runner/script/builtin_args.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/executor.h"
#include "runner/script/function_registry.h"
#include "runner/script/instance.h"

#include <algorithm>

namespace {

// Defined kinds are numbered 1 to 999999; the table grows in blocks as kinds are defined.
constexpr int32_t kMaxDefinedKind = 1000000;
constexpr size_t kDefinedBlock = 1000;

const RDefinedTransition* defined_transition(int32_t kind) {
    const auto& table = transition_state().defined;
    if (kind <= 0 || size_t(kind) >= table.size()) return nullptr;
    const RDefinedTransition& d = table[size_t(kind)];
    return d.script >= 0 ? &d : nullptr;
}

void free_pictures() {
    RTransitionState& s = transition_state();
    surface_free(s.old_picture);
    surface_free(s.new_picture);
    s.old_picture = s.new_picture = -1;
    s.pending_kind = -1;
}

// The room as it is now, with a requested room change hidden so that it draws normally.
void draw_room_into(int surface) {
    surface_set_target(surface);
    const int32_t saved = pending_command();
    pending_command() = kNoPendingCommand;
    draw_room();
    pending_command() = saved;
}

// One frame of a kind the game defined: its script gets both surfaces, the size and t.
void draw_defined_frame(int32_t kind, int w, int h, double t) {
    const RDefinedTransition* d = defined_transition(kind);
    if (!d) {
        action_error("Transition Function does not exist.", false);
        return;
    }
    const RTransitionState& s = transition_state();
    RValue args[5] = {RValue(double(s.old_picture)), RValue(double(s.new_picture)),
                      RValue(double(w)), RValue(double(h)), RValue(t)};
    CInstance temporary(0, 0, 0, 0);
    RValue result;
    const std::string name = d->name; // the script may define kinds and move the table
    if (!script_call(d->script, &temporary, &temporary, result, args, 5)) {
        error_routine("ERROR in transition function " + name + "\r" + compile_error_message(),
                      false);
        clear_compile_error();
    }
}

void draw_frame(int32_t kind, int w, int h, double t) {
    const RTransitionState& s = transition_state();
    if (defined_transition(kind)) return draw_defined_frame(kind, w, h, t);
    draw_transition_frame(kind, s.old_picture, s.new_picture, w, h, t, transition_steps());
}

} // namespace

void transition_prepare(int32_t kind) {
    RTransitionState& s = transition_state();
    free_pictures(); // a transition prepared before and never played
    if (!is_builtin_transition(kind) && !defined_transition(kind)) return;
    const int w = device_width(), h = device_height();
    s.old_picture = surface_create(w, h);
    if (s.old_picture < 0) return free_pictures();
    draw_room_into(s.old_picture);
    s.new_picture = surface_create(w, h);
    if (s.new_picture < 0) {
        surface_reset_target();
        return free_pictures();
    }
    surface_set_target(s.new_picture);
    s.pending_kind = kind;
}

void transition_perform() {
    RTransitionState& s = transition_state();
    if (s.pending_kind < 0) return end_scene_and_present();
    surface_reset_target();
    const int32_t kind = s.pending_kind;
    const int steps = std::max(1, transition_steps());
    const int w = device_width(), h = device_height();
    // Every frame waits for the vertical blank, whatever the synchronization setting, so that
    // the transition lasts its steps on any machine.
    platform::Window* window = attached_window();
    if (window && window->headless()) window = nullptr; // headless runs keep their virtual clock
    if (window) window->set_swap_interval(1);
    // A device reset on the way frees every surface; the frames are drawn only while both exist.
    for (int count = 0; count <= steps; ++count) {
        if (!surface_exists(s.old_picture) || !surface_exists(s.new_picture)) break;
        begin_scene();
        draw_frame(kind, w, h, double(count) / steps);
        end_scene_and_present();
    }
    if (window) window->set_swap_interval(render_state().synchronization ? 1 : 0);
    free_pictures();
}

void transition_discard() {
    if (transition_state().pending_kind < 0) return;
    surface_reset_target();
    free_pictures();
}

bool transition_define(int32_t kind, const char* name) {
    const int script = find_script(name);
    if (script < 0) return false;
    if (kind <= 0 || kind >= kMaxDefinedKind) return true;
    auto& table = transition_state().defined;
    if (size_t(kind) >= table.size())
        table.resize((size_t(kind) / kDefinedBlock + 1) * kDefinedBlock);
    table[size_t(kind)] = RDefinedTransition{script, name};
    return true;
}

namespace {

const RFunctionEntry kTransitionFunctions[] = {
    {"transition_define",
     [](HANDLER_PARAMETERS) {
         set_bool(result, transition_define(int_arg(args, 0), string_arg(args, 1).c_str()));
     },
     2},
};

} // namespace

void register_transition_functions() {
    register_functions(kTransitionFunctions);
}
