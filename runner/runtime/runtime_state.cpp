#include "runner/runtime/runtime_state.h"

// Constant-initialised: ready before any other static object could use it.
constinit RuntimeState g_runtime_state;

void RuntimeState::reset() {
    *this = RuntimeState{};
}
