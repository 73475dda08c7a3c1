#pragma once
// Built-in variables of the language itself: the script arguments and argument_relative.
// The instance, room and game variables are registered by the runtime with the same registry.
#include "runner/script/value.h"

constexpr int kScriptArgumentCount = 16;

// The values of the variables, kept in the ScriptState (script_state.h).
// A script call does not copy the caller's arguments aside: the callee gets a block of its own
// and `current` points at it until the call returns. Copying the state copies the values and
// points the copy at its own block.
struct ScriptArguments {
    RValue values[kScriptArgumentCount]; // argument0 .. argument15, each the real 0 at start
    RValue* current = values;            // the arguments of the running code
    // One past the highest argument written through `written` in the current block since it
    // became current: a call's block is handed back with every slot the real 0, and this tells
    // the call which slots past the arguments it passed need clearing.
    int written_end = 0;
    bool relative = false; // 1 while an action given as relative runs (set by the action runner)

    ScriptArguments() = default;
    ScriptArguments(const ScriptArguments& other) { *this = other; }
    ScriptArguments& operator=(const ScriptArguments& other) {
        for (int i = 0; i < kScriptArgumentCount; ++i)
            values[i] = other.current[i];
        current = values;
        written_end = 0;
        relative = other.relative;
        return *this;
    }

    // argumentN (0 <= n < 16) of the running code, to be changed.
    RValue& written(int n) {
        if (n >= written_end) written_end = n + 1;
        return current[n];
    }
};

RValue* script_arguments();
bool& argument_relative();

// Registers argument_relative, argument and argument0 .. argument15.
void register_language_variables();
// The variable id of argumentN (0 <= n < 16) and of argument[], -1 before registration.
int argument_variable_id(int n);
int argument_array_variable_id();
