/*
 * Registers the language's argument variables with the built-in variable registry and sends their
 * reads and writes to the ScriptArguments block of the current script state. argument[i] and
 * argumentN address the same slots, so a write through either is seen by both. Writes go through
 * written(), which raises the block's clearing bound. register_language_variables must run first;
 * until then the id queries give -1.
 */
#include "runner/script/argument_variables.h"

#include "runner/script/script_state.h"
#include "runner/script/variables.h"

#include <string>

namespace {

// Wiring: the ids the variables got at registration, fixed for the whole run.
int g_argument_ids[kScriptArgumentCount];
int g_argument_array_id = -1;

// Array indexes outside the variable's range address element 0.
int argument_slot(int index) {
    // An index of -1 or 16 thus reads or writes argument0.
    return index >= 0 && index < kScriptArgumentCount ? index : 0;
}

bool read_argument_relative(CInstance*, int, RValue& out) {
    // Reads as 1 or 0; it is registered with no write handler.
    out = RValue(argument_relative() ? 1.0 : 0.0);
    return true;
}

bool read_argument_array(CInstance*, int index, RValue& out) {
    out = script_arguments()[argument_slot(index)];
    return true;
}

bool write_argument_array(CInstance*, int index, const RValue& v) {
    script_state().arguments.written(argument_slot(index)) = v;
    return true;
}

// argumentN ignores its index: one handler pair per argument, generated below.
template <int N> bool read_argument(CInstance*, int, RValue& out) {
    out = script_arguments()[N];
    return true;
}
template <int N> bool write_argument(CInstance*, int, const RValue& v) {
    script_state().arguments.written(N) = v;
    return true;
}

// A fold over 0..15 registers argumentN with its own template handlers and records the id it got
// at slot N.
template <int... N> void register_arguments(std::integer_sequence<int, N...>) {
    ((register_builtin_variable(("argument" + std::to_string(N)).c_str(), read_argument<N>,
                                write_argument<N>, true),
      g_argument_ids[N] = builtin_variable_id("argument" + std::to_string(N))),
     ...);
}

} // namespace

RValue* script_arguments() {
    return script_state().arguments.current;
}
bool& argument_relative() {
    return script_state().arguments.relative;
}

void register_language_variables() {
    register_builtin_variable("argument_relative", read_argument_relative, nullptr, false);
    register_builtin_variable("argument", read_argument_array, write_argument_array, true);
    g_argument_array_id = builtin_variable_id("argument");
    register_arguments(std::make_integer_sequence<int, kScriptArgumentCount>());
}

int argument_variable_id(int n) {
    // Out-of-range n gives -1 instead of reading past the id table.
    if (g_argument_array_id < 0 || n < 0 || n >= kScriptArgumentCount) return -1;
    return g_argument_ids[n];
}

int argument_array_variable_id() {
    return g_argument_array_id;
}
