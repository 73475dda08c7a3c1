#pragma once
// Calls a built-in function through the function registry, as compiled game code does: the
// test suites of every folder that owns built-ins use it.
#include "runner/script/function_registry.h"
#include "runner/script/value.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// An argument written in a test: a plain 0 means the real 0, not a null string.
struct BuiltinArg {
    RValue v;
    BuiltinArg(int i) : v(double(i)) {}
    BuiltinArg(double d) : v(d) {}
    BuiltinArg(const char* s) : v(s) {}
    BuiltinArg(std::string s) : v(std::move(s)) {}
    BuiltinArg(const RValue& r) : v(r) {}
};
using BuiltinArgs = std::initializer_list<BuiltinArg>;

// The result of the named function; a missing name or a wrong argument count fails the test.
inline RValue call_builtin(const char* name, BuiltinArgs args) {
    const int index = function_index(name);
    EXPECT_GE(index, 0) << name;
    if (index < 0) return RValue();
    EXPECT_EQ(function_entry(index).argument_count, int(args.size())) << name;
    RValue argv[kMaxArguments];
    int argc = 0;
    for (const BuiltinArg& a : args)
        argv[argc++] = a.v;
    RValue result;
    function_entry(index).handler(nullptr, nullptr, argc, result, argv);
    return result;
}
