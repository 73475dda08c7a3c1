#pragma once
// The registry of built-in functions. Every subsystem registers its handlers here at start-up,
// one table per unit; the compiler turns names into indexes so a call is an array index.
#include "runner/script/Variable_Class.h"

#include <string_view>

class CInstance;

// Arguments are an array of kMaxArguments values of which the first argc are given.
// The result starts as the real 0. Handlers report their own errors through action_error().
using FunctionHandler = void (*)(CInstance* self, CInstance* other, int argc, RValue& result,
                                 RValue* args);

constexpr int kMaxArguments = 16;
constexpr int kAnyArgumentCount = -1;
constexpr int kScriptFunctionBase = 100000;
constexpr int kExtensionFunctionBase = 500000;
constexpr int kNoSuchFunction = -100;

struct RFunctionEntry {
    const char* name;
    FunctionHandler handler;
    int argument_count;
};
