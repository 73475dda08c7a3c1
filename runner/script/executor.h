#pragma once
// The executor: runs the register code of compiled code with a self and an other instance.
#include "runner/script/compiled_code.h"

#include <cstdint>
#include <string_view>

// Calls script `index` (its slot) with these argument values as argument0..: saves and
// restores the caller's arguments; on failure the error message gets the prefix
// "In script <name>:" and a carriage return. The values in args may be moved from.
bool script_call(int index, CInstance* self, CInstance* other, RValue& result, RValue* args,
                 int count);

// A step budget for the fuzzer and tests: every loop iteration and every call costs one step;
// when none is left the running code fails. Negative: no budget (the default).
void set_step_budget(int64_t steps);

// The message with which stopped code fails and the game ends.
constexpr std::string_view kGameStoppedMessage = "The game was stopped.";

// Asks running code to end the game at its next loop turn or call, and the step loop at its
// next step. Safe to call from a signal handler or another thread.
void request_game_stop();
// Asks running code to call the check-in hook at its next loop turn or call (a watchdog that
// saw no step for a while uses it, so the main thread can look at the window). Safe from any
// thread.
void request_check_in();
bool game_stop_requested();
void clear_game_stop();
// Installed by a higher layer: called on the main thread from inside running code after
// request_check_in(); it may call request_game_stop().
void set_check_in_hook(void (*hook)());
// Ends the game as a fatal error does, once, without a form (the player or the system asked
// for it): the message goes to standard error and the error variables.
void end_stopped_game();
