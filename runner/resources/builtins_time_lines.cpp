// The time line functions of the scripting language: timeline_*.
#include "runner/resources/resources_state.h"
#include "runner/resources/time_line.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <memory>

namespace {

// Appends a code action to the moment at step (made when missing) and compiles it at once.
void moment_add(int index, int32_t step, const std::string& code) {
    // A missing time line makes the call do nothing, so no moment is made and no code is compiled.
    CTimeLine* timeline = timeline_get(index);
    if (!timeline) return;
    // add_moment gives the moment at step, making it when missing; the new action always goes at
    // the end of that moment's event.
    CEvent& event = *timeline->moment_event(timeline->add_moment(step));
    event.actions.push_back(CAction::code_action(code));
    // The shared event context is pointed at this action (time line, time-line event type, step,
    // position in the list) while it compiles, then the caller's context is put back.
    const REventContext saved = event_context();
    event_context() =
        REventContext{index, kTimeLineEventType, step, int32_t(event.actions.size() - 1)};
    event.actions.back().compile();
    event_context() = saved;
}

const RFunctionEntry kTimeLineFunctions[] = {
    {"timeline_exists",
     [](HANDLER_PARAMETERS) { set_bool(result, timeline_exists(int_arg(args, 0))); }, 1},
    {"timeline_get_name",
     [](HANDLER_PARAMETERS) { result.set_string(timeline_name(int_arg(args, 0))); }, 1},
    {"timeline_name",
     [](HANDLER_PARAMETERS) { result.set_string(timeline_name(int_arg(args, 0))); }, 1},
    {"timeline_add",
     [](HANDLER_PARAMETERS) {
         // The result is the index timeline_append_new gives the new, empty time line.
         result.set_real(timeline_append_new(std::make_unique<CTimeLine>()));
     },
     0},
    {"timeline_delete",
     [](HANDLER_PARAMETERS) {
         const int index = int_arg(args, 0);
         // A missing time line is reported and the result is left as it was.
         if (!timeline_exists(index)) {
             action_error("Trying to delete non-existing timeline.", false);
             return;
         }
         free_when_no_actions_run(
             resources_state().time_lines.take(index)); // its moment may be running
         result.set_real(1);
     },
     1},
    {"timeline_moment_add",
     [](HANDLER_PARAMETERS) {
         moment_add(int_arg(args, 0), int_arg(args, 1), string_arg(args, 2));
     },
     3},
    {"timeline_moment_clear",
     [](HANDLER_PARAMETERS) {
         // Does nothing when the time line is missing.
         if (CTimeLine* timeline = timeline_get(int_arg(args, 0)))
             timeline->clear_moment(int_arg(args, 1));
     },
     2},
};

} // namespace

// Each entry is a language name, its handler and its argument count; timeline_get_name and
// timeline_name share one handler.
void register_timeline_functions() {
    register_functions(kTimeLineFunctions);
}
