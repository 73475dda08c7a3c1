#include "runner/runtime/runtime_state.h"

// A plain global: compilers initialise it as a constant where the standard library allows it
// (not `constinit`, because some library versions' std::string has no constant default
// constructor). No static object of another unit uses it during start-up.
RuntimeState g_runtime_state;

void RuntimeState::reset() {
    *this = RuntimeState{};
}
