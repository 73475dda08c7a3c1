#pragma once
// Everything of the language that changes while a game runs, in one object with one reset():
// the global variables, the error state and error settings, the random seed, the script
// arguments, the step budget and the settings a game sets for its code.
//
// What is filled once at start-up for the whole run is wiring, not state, and stays beside its
// code outside the reset: the function registry (function_registry.h), the variable-name table
// (variable_names.h), the constant table (constants.h), the built-in variable registry
// (variables.h), and the hooks the higher layers install (script and extension hooks, error
// names, the fatal-error, clear-input and debug-message hooks).
#include "runner/script/argument_variables.h"
#include "runner/script/error_reporting.h"
#include "runner/script/global_store.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Positions in the room's active list of the two most recently found instance ids; every hit
// is checked against the list, so stale positions only cost a search.
struct InstancePositionCache {
    size_t newest = 0;
    size_t older = 0;
};

// A step budget for the fuzzer and tests (see set_step_budget).
struct StepBudget {
    int64_t steps_left = 0;
    bool active = false;
};

// What the executor must look at on a loop turn or call, as bits of one word, so the common
// case (nothing) costs one relaxed load: a stop or check-in request (set from a signal handler
// or another thread) and an active step budget. Copying, as reset() does, carries the value.
enum ScriptAttention : int { kNoInterrupt = 0, kStopGame = 1, kCheckIn = 2, kBudgetActive = 4 };
struct InterruptRequest {
    std::atomic<int> value{kNoInterrupt};
    InterruptRequest() = default;
    InterruptRequest(const InterruptRequest& other) : value(other.value.load()) {}
    InterruptRequest& operator=(const InterruptRequest& other) {
        value.store(other.value.load());
        return *this;
    }
};

struct ScriptState {
    GlobalStore globals;
    InstancePositionCache found_instances;
    ErrorState errors;
    ScriptArguments arguments;
    uint32_t random_seed = 0;
    StepBudget step_budget;
    InterruptRequest interrupt;
    // The game setting "uninitialised variables are 0" (stored by the settings loader).
    bool uninitialised_zero = false;

    // Back to the state right after program start-up, before a game is loaded.
    void reset();
};

// A plain object defined in one unit, not one made on first use: the interpreter reaches its
// members on every variable access and loop step, and this way that costs no set-up check.
extern ScriptState g_script_state;
inline ScriptState& script_state() {
    return g_script_state;
}
