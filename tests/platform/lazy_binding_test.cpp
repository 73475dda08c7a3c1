// Libraries bound on first call: the stubs pass every kind of argument through (integer and
// floating-point registers, arguments on the stack), libraries called through the function
// pointers they export lead to the library's function, and a library, function or pointer that
// cannot be found or is empty ends the program with a message naming it, not a crash.
#include "runner/platform/lazy_libraries/lazy_binding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
double mixed(const char* a, double b, const char* c, double d);
double sum10(double, double, double, double, double, double, double, double, double, double);
const char* join(double n, const char* a, const char* b);
double lazy_test_absent();
double lazy_test_no_such_function();
}

#define EXTERNAL_FUNCTIONS(X, L) X(L, mixed) X(L, sum10) X(L, join)
LAZY_LIBRARY(external, EXTERNAL_FUNCTIONS, EXTERNAL_TEST_LIBRARY, "the binding test")

#define ABSENT_LIBRARY_FUNCTIONS(X, L) X(L, lazy_test_absent)
LAZY_LIBRARY(absent, ABSENT_LIBRARY_FUNCTIONS, "libnot-installed-anywhere.so.7", "the absent test")

#define ABSENT_FUNCTIONS(X, L) X(L, lazy_test_no_such_function)
LAZY_LIBRARY(incomplete, ABSENT_FUNCTIONS, EXTERNAL_TEST_LIBRARY, "the incomplete test")

// Libraries called through the function pointers they export.
#define TEST_POINTERS(X, L) X(L, lazy_test_pointer)
LAZY_POINTER_LIBRARY(pointers, TEST_POINTERS, EXTERNAL_TEST_LIBRARY, "the pointer test")
#define EMPTY_POINTERS(X, L) X(L, lazy_test_empty_pointer)
LAZY_POINTER_LIBRARY(empty_pointers, EMPTY_POINTERS, EXTERNAL_TEST_LIBRARY, "the empty test")

using MixedFunction = double (*)(const char*, double, const char*, double);

TEST(LazyBinding, FirstAndLaterCallsReachTheFunctionWithTheirArguments) {
    // The first call binds the library inside a call with mixed register arguments.
    EXPECT_DOUBLE_EQ(mixed("abc", 2.5, "de", 0.25), 3000 + 250 + 20 + 0.25);
    EXPECT_DOUBLE_EQ(mixed("", 1, "x", 2), 0 + 100 + 10 + 2);
    // Ten doubles: eight in registers, two on the stack (sum of k * k for k = 1..10).
    EXPECT_DOUBLE_EQ(sum10(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 385);
    EXPECT_STREQ(join(2, "a", "b"), "2:a+b");
}

TEST(LazyBindingDeathTest, MissingLibraryOrFunctionEndsWithItsName) {
    EXPECT_EXIT(lazy_test_absent(), testing::ExitedWithCode(127),
                "libnot-installed-anywhere.so.7 cannot be loaded.*needed for the absent test");
    EXPECT_EXIT(lazy_test_no_such_function(), testing::ExitedWithCode(127),
                "lazy_test_no_such_function.*needed for the incomplete test");
}

TEST(LazyBinding, PointersLeadToTheLibrarysFunctionOnceBound) {
    void* const unbound = lazy_test_pointer;
    // The first call binds the library inside the call and goes on with its arguments.
    EXPECT_DOUBLE_EQ(reinterpret_cast<MixedFunction>(lazy_test_pointer)("abc", 2.5, "de", 0.25),
                     3000 + 250 + 20 + 0.25);
    EXPECT_NE(lazy_test_pointer, unbound); // now the library's own pointer value
    EXPECT_DOUBLE_EQ(reinterpret_cast<MixedFunction>(lazy_test_pointer)("", 1, "x", 2),
                     0 + 100 + 10 + 2);
}

TEST(LazyBindingDeathTest, AnEmptyPointerEndsWithTheLibrarysName) {
    EXPECT_EXIT(reinterpret_cast<void (*)()>(lazy_test_empty_pointer)(),
                testing::ExitedWithCode(127),
                "pointer it exports is empty.*needed for the empty test");
}
