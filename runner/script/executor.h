#pragma once
// The executor: walks the tree of compiled code with a self and an other instance.
#include "runner/script/compiled_code.h"

#include <cstdint>
#include <string_view>

// Statement results.
constexpr int kStatementNormal = 0;
constexpr int kStatementError = -1;
constexpr int kStatementExit = -2; // also after return
constexpr int kStatementBreak = -3;
constexpr int kStatementContinue = -4;

// Calls script `index` (its slot) with these argument values as argument0..: saves and
// restores the caller's arguments; on failure the error message gets the prefix
// "In script <name>:" and a carriage return. The values in args may be moved from.
bool script_call(int index, CInstance* self, CInstance* other, RValue& result, RValue* args,
                 int count);

// A step budget for the fuzzer and tests: every loop iteration and every call costs one step;
// when none is left the running code fails. Negative: no budget (the default).
void set_step_budget(int64_t steps);
