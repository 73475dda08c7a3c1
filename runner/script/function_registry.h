#pragma once
// The registry of built-in functions. Every subsystem registers its handlers here at start-up,
// one table per unit; the compiler turns names into indexes so a call is an array index.
#include "runner/script/value.h"

#include <string_view>

class CInstance;

// Arguments are an array of kMaxArguments values of which the first argc are given.
// The result starts as the real 0. Handlers report their own errors through action_error().
using FunctionHandler = void (*)(CInstance* self, CInstance* other, int argc, RValue& result,
                                 RValue* args);

constexpr int kMaxArguments = 16;
constexpr int kAnyArgumentCount = -1; // any number from 0 to kMaxArguments
constexpr int kScriptFunctionBase = 100000;
constexpr int kExtensionFunctionBase = 500000;
constexpr int kNoSuchFunction = -100; // argument_count() of an index that names nothing
constexpr int kMaxFunctionNameLength = 64;

struct RFunctionEntry {
    const char* name;
    FunctionHandler handler;
    int argument_count;
};

// Appends an entry; its position is its function index.
void register_function(const char* name, FunctionHandler handler, int argument_count);
// Registers a whole table of one unit, in order.
template <size_t N> void register_functions(const RFunctionEntry (&table)[N]) {
    for (const RFunctionEntry& e : table)
        register_function(e.name, e.handler, e.argument_count);
}
// Index of the first entry with exactly this name, or -1.
int function_index(std::string_view name);
// Registered count for a built-in index, -1 for a script index, the package's count for an
// extension index (via the hook below), kNoSuchFunction otherwise.
int argument_count(int index);
int function_count();
const RFunctionEntry& function_entry(int index); // index must be < function_count()

// Extension functions are registered by their packages; until then no extension exists.
using ExtensionArgumentCount = int (*)(int extension_index); // kNoSuchFunction when missing
void set_extension_argument_count_hook(ExtensionArgumentCount hook);
