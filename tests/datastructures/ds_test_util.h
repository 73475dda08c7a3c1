#pragma once
// Calls the ds_* built-ins through the function registry, as compiled game code does.
#include "runner/datastructures/builtins_data_structures.h"
#include "runner/datastructures/datastructures_state.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/value.h"
#include "tests/builtin_call.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using DsArg = BuiltinArg;
using DsArgs = BuiltinArgs;

inline RValue ds(const char* name, DsArgs args = {}) {
    return call_builtin(name, args);
}

inline double dsr(const char* name, DsArgs args = {}) {
    return ds(name, args).real();
}

// A real carrying a string field too, so that two equal reals can be told apart.
inline RValue tagged(double r, const char* tag) {
    RValue v;
    v.set_raw(RValue::kReal, r, tag);
    return v;
}

// Every test starts with no structures, the default precision and no error reported; errors
// are recorded instead of shown.
class DataStructures : public ::testing::Test {
  protected:
    void SetUp() override {
        if (function_index("ds_stack_create") < 0) register_data_structure_functions();
        datastructures_state().reset();
        error_settings().show_errors = false;
        reset_error_state();
    }
    // True when an error with this message was reported since the last call; clears it.
    static bool took_error(const std::string& message) {
        const bool hit = error_occurred() && error_last().find(message) != std::string::npos;
        reset_error_state();
        return hit;
    }
    static bool no_error() { return !error_occurred(); }
};

// The suite carries the folder's name, so that `ctest -R datastructures` selects these tests.
using datastructures = DataStructures;
