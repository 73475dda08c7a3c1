#include "runner/debugger/debugger_window.h"

#include "runner/debugger/debugger_refresh.h"
#include "runner/debugger/debugger_state.h"
#include "runner/debugger/debugger_view.h"
#include "runner/platform/clock.h"
#include "runner/platform/window.h"
#include "runner/runtime/runtime_state.h"
#include "runner/runtime/step_loop.h"
#include "runner/runtime/unattended_run.h"

#include <thread>

namespace {

// The interval of the window's timer.
constexpr auto kTimerInterval = std::chrono::milliseconds(50);
// While paused with nothing to do, the loop waits this long between looks at the windows.
constexpr auto kPausedIdle = std::chrono::milliseconds(10);

void pass_message(std::string_view text) {
    add_debugger_message(text);
    if (const DebugMessageHook forward = debugger_state().forward_messages) forward(text);
}

// Stage 20 of every step. The windows are served here only while the game runs on: after a
// single step the paused loop serves them, so that Step or Run chosen there never starts a step
// inside the step that is ending.
void after_step() {
    debugger_state().step_rate.step_done(platform::clock_backend().now());
    refresh_debugger();
    if (!run_state().paused) debugger_timer();
}

} // namespace

void open_debugger_window() {
    RDebuggerState& d = debugger_state();
    d.exists = true;
    d.visible = true;
    d.forward_messages = debug_message_hook();
    set_debug_message_hook(pass_message);
    step_hooks().after_step = after_step;
    d.view = DebuggerView::create();
    d.next_tick = std::chrono::steady_clock::now();
}

void debugger_timer() {
    RDebuggerState& d = debugger_state();
    const auto now = std::chrono::steady_clock::now();
    if (!d.view || now < d.next_tick) return;
    d.next_tick = now + kTimerInterval;
    d.view->tick();
}

void run_debugged_game() {
    run_game_loop();
    // Paused: the program's own message loop serves the windows and the scripted lines; Run,
    // Step and Restart re-enter the step loop from their actions.
    while (run_state().running) {
        platform::process_messages();
        deliver_paused_input();
        debugger_timer();
        if (run_state().running && run_state().paused) std::this_thread::sleep_for(kPausedIdle);
    }
}

void close_debugger_window() {
    RDebuggerState& d = debugger_state();
    if (!d.exists) return;
    set_debug_message_hook(d.forward_messages);
    step_hooks().after_step = nullptr;
    d.reset();
}
