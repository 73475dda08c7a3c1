#pragma once
// The runtime test world (its reset includes the input state) with a step of only the input
// stages: the handlers fill the state, the stages perform the events, the end of the step
// clears it.
#include "tests/runtime/event_fixture.h"

#include "runner/runtime/boundary_events.h"
#include "runner/runtime/input.h"
#include "runner/runtime/step_loop.h"

namespace runtime_test {

class InputWorld : public World {
  protected:
    // The input stages of one step in their order, then the end-of-step clearing.
    void input_step() {
        keyboard_events();
        joystick_events();
        mouse_events();
        clear_step_input();
    }
    // An object whose events (kind, number) log `text`.
    void log_on(int object, int kind, int number, const std::string& text) {
        on(object, kind, number, "log(\"" + text + "\")");
    }
};

} // namespace runtime_test
