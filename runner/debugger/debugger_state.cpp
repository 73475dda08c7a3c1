#include "runner/debugger/debugger_state.h"

#include "runner/debugger/debugger_view.h"

// The special members are defaulted here, where DebuggerView is complete, as the unique_ptr needs.
// reset move-assigns a fresh default state into the single static instance.
RDebuggerState::RDebuggerState() = default;
RDebuggerState::~RDebuggerState() = default;
RDebuggerState& RDebuggerState::operator=(RDebuggerState&&) = default;

void RDebuggerState::reset() {
    *this = RDebuggerState{};
}

RDebuggerState& debugger_state() {
    static RDebuggerState state;
    return state;
}
