// The function registry: indexes, first-match lookup and argument counts.
#include "tests/script/registry_support.h"

namespace {

// The two handlers are told apart by their function pointers, not by the values they return.
void handler_a(CInstance*, CInstance*, int, RValue& result, RValue*) {
    result.set_real(1);
}
void handler_b(CInstance*, CInstance*, int, RValue& result, RValue*) {
    result.set_real(2);
}

int extension_count(int index) {
    // The hook knows only kExtensionFunctionBase + 3, with 2 arguments.
    return index == kExtensionFunctionBase + 3 ? 2 : kNoSuchFunction;
}

TEST(script_registry, AppendsAndFindsTheFirstEntryOfAName) {
    // The registry is shared by the whole process, so the new entries are checked relative to the
    // count before this test.
    int before = function_count();
    {
        // the registry keeps its own copy of the name
        std::string name = "registry_test_fn";
        register_function(name.c_str(), handler_a, 2);
        // The registration buffer is overwritten here; the name check on function_entry below
        // proves that the registry kept a copy.
        name = "overwritten";
    }
    // A second entry with the same name is appended, but lookup still returns the first one, with
    // handler_a and 2 arguments.
    register_function("registry_test_fn", handler_b, 0);
    register_function("registry_test_other", handler_b, kAnyArgumentCount);
    ASSERT_EQ(function_count(), before + 3);

    int index = function_index("registry_test_fn");
    EXPECT_EQ(index, before);
    EXPECT_STREQ(function_entry(index).name, "registry_test_fn");
    EXPECT_EQ(function_entry(index).handler, handler_a);
    EXPECT_EQ(argument_count(index), 2);
    EXPECT_EQ(function_index("registry_test_other"), before + 2);
    EXPECT_EQ(argument_count(before + 2), kAnyArgumentCount);
    // names are case-sensitive and exact
    EXPECT_EQ(function_index("Registry_test_fn"), -1);
    EXPECT_EQ(function_index("registry_test_f"), -1);
}

TEST(script_registry, ArgumentCountsByIndexRange) {
    EXPECT_EQ(argument_count(-1), kNoSuchFunction);
    EXPECT_EQ(argument_count(function_count()), kNoSuchFunction);
    // Any index from kScriptFunctionBase up reports any argument count.
    EXPECT_EQ(argument_count(kScriptFunctionBase), kAnyArgumentCount);
    EXPECT_EQ(argument_count(kScriptFunctionBase + 42), kAnyArgumentCount);
    // Without a hook, extension indexes answer kNoSuchFunction.
    EXPECT_EQ(argument_count(kExtensionFunctionBase + 3), kNoSuchFunction);
    set_extension_argument_count_hook(extension_count);
    EXPECT_EQ(argument_count(kExtensionFunctionBase + 3), 2);
    EXPECT_EQ(argument_count(kExtensionFunctionBase + 4), kNoSuchFunction);
    // The hook is removed so that later tests see the default answer.
    set_extension_argument_count_hook(nullptr);
}

} // namespace
