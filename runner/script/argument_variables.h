#pragma once
// Built-in variables of the language itself: the script arguments and argument_relative.
// The instance, room and game variables are registered by the runtime with the same registry.
#include "runner/script/value.h"

constexpr int kScriptArgumentCount = 16;

// The values of the variables, kept in the ScriptState (script_state.h).
struct ScriptArguments {
    RValue values[kScriptArgumentCount]; // argument0 .. argument15, each the real 0 at start
    bool relative = false; // 1 while an action given as relative runs (set by the action runner)
};

RValue* script_arguments();
bool& argument_relative();

// Registers argument_relative, argument and argument0 .. argument15.
void register_language_variables();
// The variable id of argumentN (0 <= n < 16) and of argument[], -1 before registration.
int argument_variable_id(int n);
int argument_array_variable_id();
