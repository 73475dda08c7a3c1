// Whole-language cases: code text in, printed lines or the error message out.
#include "tests/script/core_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace core_test;

namespace {

enum class Expect { output, compile_error, run_error };

struct Case {
    // A plain C string that check hands to run, which compiles and executes it as a whole program
    // rather than as an expression.
    const char* code;
    Expect expect;
    const char* text; // printed lines joined by '|', or the error message
};

// Each case starts from an emptied world, so variables, globals and scripts left by an earlier
// case cannot change its result. It passes no self, so run executes the code on a temporary
// instance that serves as both self and other.
void check(const Case& c) {
    // Without this reset, a global such as g written by one row would already exist in the next,
    // and rows like "globalvar g; show_debug_message(g)" could print a stale value.
    reset_world();
    RunResult r = run(c.code);
    // The trace is opened after the run but still covers every EXPECT below, so any failure names
    // the code text that caused it.
    SCOPED_TRACE(c.code);
    switch (c.expect) {
    case Expect::output:
        // r.error is filled only when the run failed, so streaming it shows the located message
        // only in the case that matters.
        EXPECT_TRUE(r.ok) << r.error;
        // run joins the printed lines with '|' and adds no separator before the first one, so code
        // that prints nothing must be matched against "".
        EXPECT_EQ(r.output, c.text);
        break;
    case Expect::compile_error:
        // A failed compile leaves r.ok false, so run has already copied compile_error_message into
        // r.error.
        EXPECT_FALSE(r.compiled);
        // message_of drops the located prefix. For example, "...at position 6: Unknown variable c"
        // becomes "Unknown variable c". A message without "position " comes back whole.
        EXPECT_EQ(message_of(r.error), c.text) << r.error;
        break;
    case Expect::run_error:
        // Requiring a successful compile first stops a row from passing by failing earlier with
        // the same wording. "Division by 0." is produced both by folding and at run time.
        EXPECT_TRUE(r.compiled) << r.error;
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(message_of(r.error), c.text) << r.error;
        break;
    }
}

// Rows run one at a time through check, each with its own reset, so the order of rows in a table
// does not matter.
void check_all(std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        check(c);
}

// Short aliases keep each table row on a single line.
constexpr Expect OUT = Expect::output;
constexpr Expect COMPILE = Expect::compile_error;
constexpr Expect RUN = Expect::run_error;

} // namespace

// The rows pin the binding levels. "1 << 2 + 1" gives 8, so + is applied before <<: 1 << 3 = 8. "6
// | 1 & 3" gives 3, which is (6|1) = 7 and then 7 & 3 = 3. "10 mod 4 * 2" is 2 * 2 = 4. In an
// expression, = compares: (2 = 2) is 1, and 1 = 2 is 0. A doubled minus before a variable is
// refused while compiling.
TEST(script_core_language, Precedence) {
    // Every row prints through show_debug_message, so the expected text is the value's printed
    // form. Whole reals print without decimals here.
    check_all({
        {"show_debug_message(2 + 3 * 4)", OUT, "14"},
        {"show_debug_message(7 - 2 - 1)", OUT, "4"},
        {"show_debug_message(1 or 0 and 0)", OUT, "0"}, // one level, left to right
        {"show_debug_message(2 = 2 = 2)", OUT, "0"},    // (2 = 2) = 2
        {"x = 3; show_debug_message(-x * 2)", OUT, "-6"},
        {"show_debug_message(not 0 = 1)", OUT, "1"}, // (not 0) = 1
        {"show_debug_message(1 << 2 + 1)", OUT, "8"},
        {"show_debug_message(6 | 1 & 3)", OUT, "3"}, // (6 | 1) & 3
        {"show_debug_message(2 < 3 and 3 < 2)", OUT, "0"},
        {"show_debug_message(10 mod 4 * 2)", OUT, "4"},
        {"show_debug_message((1 + 2) * 3)", OUT, "9"},
        {"x = 2; show_debug_message(x == 2 && x <> 3)", OUT, "1"},
        {"x = 1; y = --x", COMPILE, "Unexpected symbol in expression."},
    });
}

// The logical operators treat 0.5 as true and 0.4 as false, so not 0.5 is 0 and 0.4 or 0.4 is 0.
// Bitwise operands are rounded half to even: 2.5 | 0 is 2 and 3.5 | 0 is 4. Shifting by 64 gives
// 0. div truncates toward zero, so -7 div 2 is -3. mod takes the sign of its left operand: 7 mod
// -2 is 1 and -7 mod 3 is -1. mod also keeps fractions, so 5.5 mod 2 is 1.5.
TEST(script_core_language, RealOperators) {
    // The two shift rows compare against a product of reals, so they hold only if << and >>
    // produce 64-bit integer patterns that are then read back as reals.
    check_all({
        {"show_debug_message(not 0.4)", OUT, "1"},
        {"show_debug_message(not 0.5)", OUT, "0"},
        {"show_debug_message(0.5 and 0.5)", OUT, "1"},
        {"show_debug_message(0.4 or 0.4)", OUT, "0"},
        {"show_debug_message(1 xor 1)", OUT, "0"},
        {"show_debug_message(1 ^^ 0)", OUT, "1"},
        {"show_debug_message(2.5 | 0)", OUT, "2"},
        {"show_debug_message(3.5 | 0)", OUT, "4"},
        {"show_debug_message(~0)", OUT, "-1"},
        {"show_debug_message(6 ^ 3)", OUT, "5"},
        {"show_debug_message(1 << 64)", OUT, "0"},
        {"show_debug_message((1 << 63) == -(1 << 62) * 2)", OUT, "1"},
        {"show_debug_message((-5 >> 1) == (1 << 62) * 2)", OUT, "1"},
        {"show_debug_message(1 == 1 + 1 / 1000000000000)", OUT, "0"}, // no tolerance
        // Literals are built digit by digit (0.3 is 3 x 0.1), so this sum compares equal.
        {"show_debug_message(0.1 + 0.2 == 0.3)", OUT, "1"},
        {"show_debug_message(7 div 2)", OUT, "3"},
        {"show_debug_message(-7 div 2)", OUT, "-3"},
        {"show_debug_message(7 mod -2)", OUT, "1"},
        {"show_debug_message(-7 mod 3)", OUT, "-1"},
        {"show_debug_message(5.5 mod 2 == 1.5)", OUT, "1"},
        {"show_debug_message(3 >= 3)", OUT, "1"},
        {"show_debug_message(3 > 3)", OUT, "0"},
        {"show_debug_message(2 <= 1)", OUT, "0"},
    });
}

// A real times a string repeats the string that many times; 0 times gives "", so "[" + "" + "]"
// prints "[]". String comparison is case-sensitive and goes character by character. "10" < "9"
// holds because '1' sorts before '9', "B" < "a" because capitals sort first, and "ab" > "a"
// because the shorter prefix sorts first.
TEST(script_core_language, StringOperators) {
    check_all({
        {"show_debug_message(3 * \"ab\")", OUT, "ababab"},
        {"show_debug_message(\"[\" + 0 * \"ab\" + \"]\")", OUT, "[]"},
        {"show_debug_message(\"a\" + \"b\")", OUT, "ab"},
        {"show_debug_message(\"abc\" == \"ABC\")", OUT, "0"},
        {"show_debug_message(\"10\" < \"9\")", OUT, "1"},
        {"show_debug_message(\"B\" < \"a\")", OUT, "1"},
        {"show_debug_message(\"ab\" > \"a\")", OUT, "1"},
    });
}

// Refusals between constants are found while folding; through variables at run time.
TEST(script_core_language, OperatorRefusals) {
    // The messages differ by operator family: arithmetic says "to", logical and bitwise say "for",
    // and ordering or equality says "Cannot compare arguments.". Equality between a string and a
    // real is refused even though two strings can be compared.
    check_all({
        {"x = \"a\" + 1", COMPILE, "Wrong type of arguments to +."},
        {"x = \"ab\" * 3", COMPILE, "Wrong type of arguments to *."},
        {"x = 1 / 0", COMPILE, "Division by 0."},
        {"x = 1 div 0", COMPILE, "Division by 0."},
        {"x = 1 mod 0", COMPILE, "Modulo by 0."},
        {"x = -\"a\"", COMPILE, "Wrong type of arguments to unary operator."},
        {"z = 0; x = 1 / z", RUN, "Division by 0."},
        {"z = 0; x = 1 mod z", RUN, "Modulo by 0."},
        {"s = \"a\"; x = s * s", RUN, "Wrong type of arguments to *."},
        {"s = \"a\"; x = s < 1", RUN, "Cannot compare arguments."},
        {"s = \"a\"; x = 1 == s", RUN, "Cannot compare arguments."},
        {"s = \"a\"; x = s and s", RUN, "Wrong type of arguments for &&."},
        {"s = \"a\"; x = s or 1", RUN, "Wrong type of arguments for ||."},
        {"s = \"a\"; x = s xor 1", RUN, "Wrong type of arguments for ^^."},
        {"s = \"a\"; x = s - s", RUN, "Wrong type of arguments to -."},
        {"s = \"a\"; x = s / 1", RUN, "Wrong type of arguments to /."},
        {"s = \"a\"; x = s div 1", RUN, "Wrong type of arguments to div."},
        {"s = \"a\"; x = s mod 1", RUN, "Wrong type of arguments to mod."},
        {"s = \"a\"; x = s | 1", RUN, "Wrong type of arguments for |."},
        {"s = \"a\"; x = s & 1", RUN, "Wrong type of arguments for &."},
        {"s = \"a\"; x = s ^ 1", RUN, "Wrong type of arguments for ^."},
        {"s = \"a\"; x = s << 1", RUN, "Wrong type of arguments for <<."},
        {"s = \"a\"; x = 1 >> s", RUN, "Wrong type of arguments for >>."},
        {"s = \"a\"; x = not s", RUN, "Wrong type of arguments to unary operator."},
        {"s = \"a\"; x = s + 1", RUN, "Wrong type of arguments to +."},
    });
}

// A bare array name reads element 0 of row 0, and a one-index subscript i is the same element as
// [0, i]. Reading past the written length fails, for example a[6] after a[5] was written. After
// b[2, 3], the earlier rows hold no elements, so b[1, 0] fails while b[2, 1] reads 0. Index 31999
// is the largest accepted. Indices round half to even, so 2.5 gives 2 and -0.4 gives 0. Empty
// brackets address element 0.
TEST(script_core_language, Arrays) {
    check_all({
        {"a[5] = 1; show_debug_message(a); show_debug_message(a[3])", OUT, "0|0"},
        {"a[5] = 1; x = a[6]", RUN, "Unknown variable a or array index out of bounds"},
        {"a[0] = 7; show_debug_message(a); show_debug_message(a[0, 0])", OUT, "7|7"},
        {"a[0, 3] = 2; show_debug_message(a[3])", OUT, "2"},
        {"a[3] = 2; x = a[1, 0]", RUN, "Unknown variable a or array index out of bounds"},
        {"b[2, 3] = 1; show_debug_message(b[2, 1])", OUT, "0"},
        {"b[2, 3] = 1; x = b[1, 0]", RUN, "Unknown variable b or array index out of bounds"},
        {"a[31999, 31999] = 4; show_debug_message(a[31999, 31999])", OUT, "4"},
        {"a[32000] = 1", RUN, "Array index >= 32000"},
        {"a[-1] = 1", RUN, "Negative array index"},
        {"a[-0.4] = 1; show_debug_message(a)", OUT, "1"}, // rounds to 0
        {"a[\"x\"] = 1", RUN, "Wrong type of array index"},
        {"a[2.5] = 1; show_debug_message(a[2])", OUT, "1"}, // halves to even
        {"a[] = 3; show_debug_message(a)", OUT, "3"},
        {"a[1, 2, 3] = 0", COMPILE, "Only 1- and 2-dimensional arrays are supported."},
        {"a[1 2] = 0", COMPILE, "Symbol , or ] expected."},
        {"a[1", COMPILE, "Symbol ] expected."},
        {"var v; v[2] = 5; v[1, 1] = 6; show_debug_message(v[2] + v[1, 1])", OUT, "11"},
    });
}

// Each comparison has a test of its own, and a local's step runs the loop test after it when
// both sides are reals; other kinds and the instance's own variables keep their rules.
TEST(script_core_language, ComparisonTestsAndSteppedLoops) {
    // The counts follow the bounds: < 5 from 0 runs 5 turns and <= 5 runs 6. The infinity row
    // multiplies 10 by 10 four hundred times, so only != adds to n and it prints 4. After a string
    // is stored, hp -= 0.5 still works once hp holds 2 again, printing "1.50" because fractional
    // reals print two decimals. In the j loop, j goes 0, 2, 4, so the step runs twice and i ends
    // at 2.
    check_all({
        {"var i, n; n = 0; for (i = 0; i < 5; i += 1) n += 1; show_debug_message(n)", OUT, "5"},
        {"var i, n; n = 0; for (i = 0; i <= 5; i += 1) n += 1; show_debug_message(n)", OUT, "6"},
        {"var i, n; n = 0; for (i = 5; i > 0; i -= 1) n += 1; show_debug_message(n)", OUT, "5"},
        {"var i, n; n = 0; for (i = 5; i >= 0; i -= 1) n += 1; show_debug_message(n)", OUT, "6"},
        {"var i, n; n = 0; for (i = 0; i != 5; i += 1) n += 1; show_debug_message(n)", OUT, "5"},
        {"var i, n; n = 0; for (i = 0; i == 0; i += 1) n += 1; show_debug_message(n)", OUT, "1"},
        {"var i, n; n = 0; i = 0; while (i = 0) { n += 1; i += 1 } show_debug_message(n)", OUT,
         "1"},
        // Two infinities of one sign differ by no number, so they are not equal.
        {"var a, n; a = 10; repeat (400) a *= 10; n = 0; if (a == a) n += 1;"
         "if (a >= a) n += 2; if (a != a) n += 4; show_debug_message(n)",
         OUT, "4"},
        // A string reaches the test or the step after the loop has run on reals.
        {"var i, s; s = 5; for (i = 0; i < s; i += 1) s = \"a\"", RUN, "Cannot compare arguments."},
        {"var i; i = 3; while (i > 0) i -= \"x\"", RUN, "Wrong type of arguments to -."},
        {"hp = \"s\"; hp += 1", RUN, "Wrong type of arguments to +."},
        {"hp = \"s\"; hp = 2; hp -= 0.5; show_debug_message(hp)", OUT, "1.50"},
        {"a[0] = 0; a[1] = 1; n = 0; if (a[1]) n += 1; if (a[0]) n += 2; show_debug_message(n)",
         OUT, "1"},
        {"a[2] = \"t\"; if (a[2]) n = 9", RUN, "Expression expected"},
        {"a[2] = 1; while (a[2]) a[2] -= 0.25; show_debug_message(a[2])", OUT, "0.25"},
        {"x = 3; y = x + 1; show_debug_message(y)", OUT, "4"},
        // A step taken the general way, then its test in full; a test of another local.
        {"var s, n; n = 0; for (s = \"a\"; s != \"aaaa\"; s += \"a\") n += 1;"
         "show_debug_message(n)",
         OUT, "3"},
        {"var i, j; j = 0; for (i = 0; j < 3; i += 1) j += 2; show_debug_message(i)", OUT, "2"},
        {"var i, n; n = 0; while (n < 2) { n += 1; i += 1 }", RUN, "Unknown variable i"},
    });
}

// Locals declared with var take the executor's short paths (array elements read in place,
// conditions of two leaves, the usual for step); anything unusual must still end as before.
TEST(script_core_language, LocalLoopsAndArrays) {
    // The first row stores 0, 1, 4, 9 and 16 and sums the truthy ones to 30. When the body also
    // adds 1 to i, i moves 0→2→4→6→8→10, giving 5 turns. 31999.5 rounds to 32000 and is refused,
    // while 31999.4 rounds to 31999. A scalar read of an array-only local gives element 0, so a +
    // a[2] is 0 + 1.
    check_all({
        {"var a, i, s; for (i = 0; i < 5; i += 1) a[i] = i * i; s = 0;"
         "for (i = 4; i >= 0; i -= 1) if (a[i]) s += a[i]; show_debug_message(s)",
         OUT, "30"},
        {"var i, n; n = 0; for (i = 0; i < 10; i += 1) { i += 1; n += 1 } show_debug_message(n)",
         OUT, "5"},
        {"var i; for (i = 0; i < 3; i += 1) {} show_debug_message(i)", OUT, "3"},
        {"var i; for (i = 0; i < 3; i += \"x\") {}", RUN, "Wrong type of arguments to +."},
        {"var i, j; for (j = 0; j < 1; i += 1) j = 1", RUN, "Unknown variable i"},
        {"var a; a[2] = \"s\"; if (a[2]) x = 1", RUN, "Expression expected"},
        {"var a; a[2] = 1; if (a[3]) x = 1", RUN,
         "Unknown variable a or array index out of bounds"},
        {"var a; a[2] = 1; while (a[1] < a[3]) x = 1", RUN,
         "Unknown variable a or array index out of bounds"},
        {"var g, i, j; g[1, 2] = 5; i = 1; j = 2; show_debug_message(g[i, j] + g[1, 2])", OUT,
         "10"},
        {"var a, i; i = 31999.5; a[i] = 1", RUN, "Array index >= 32000"},
        {"var a, i; i = 31999.4; a[i] = 1; show_debug_message(a[31999])", OUT, "1"},
        {"var a, i; i = -0.4; a[i] = 3; show_debug_message(a)", OUT, "3"},
        {"var a, i; i = 2.5; a[i] = 1; show_debug_message(a[2])", OUT, "1"},
        {"var a, i; i = -1; x = a[i]", RUN, "Negative array index"},
        // A local not yet written, in every place an operand can stand, is reported by name;
        // one written only as an array reads its scalar as 0.
        {"var a; x = a + 1", RUN, "Unknown variable a"},
        {"var a; x = 1 - a", RUN, "Unknown variable a"},
        {"var a; if (a) x = 1", RUN, "Unknown variable a"},
        {"var a; while (a < 3) x = 1", RUN, "Unknown variable a"},
        {"var a, b; b[a] = 1", RUN, "Unknown variable a"},
        {"var a, b; b[1] = 1; x = b[a]", RUN, "Unknown variable a"},
        {"var a, b; b = a", RUN, "Unknown variable a"},
        {"var a; repeat (a) x = 1", RUN, "Unknown variable a"},
        {"var a; x = string_length(a)", RUN, "Unknown variable a"},
        {"var a; a[2] = 1; show_debug_message(a + a[2])", OUT, "1"},
        {"var a; a[2] = \"s\"; a += 4; show_debug_message(a)", OUT, "4"},
        // Counting loops (local against a leaf, moved by a leaf): values that change kind or
        // go missing mid-loop end as the general statements would.
        {"var i, n; n = 0; for (i = 0; i < 3; i += 1) { n += 1; if (n == 2) i = \"s\" }", RUN,
         "Wrong type of arguments to +."},
        {"var i, l; l = \"x\"; for (i = 0; i < l; i += 1) {}", RUN, "Cannot compare arguments."},
        {"var i, k; k = \"a\"; for (i = 1; i < 5; i += k) {}", RUN,
         "Wrong type of arguments to +."},
        {"var i, k; k = 0; for (i = 1; i mod k; i += 1) {}", RUN, "Modulo by 0."},
        {"var i, k, n; k = 2; n = 0; for (i = 10; i > 0; i -= k) n += 1;"
         "show_debug_message(string(n) + \" \" + string(i))",
         OUT, "5 0"},
        {"var i, s; s = 0; for (i = 0; i < 2.5; i += 0.5) s += i; show_debug_message(s)", OUT, "5"},
        {"var i, n; n = 0; for (i = 0; i < 5; i += 1) { n += 1; if (n == 2) i = 10 }"
         "show_debug_message(n)",
         OUT, "2"},
        // A body that writes none of the loop's locals runs with the limit and step read once;
        // a write to any of them, however it is named, must still be seen on the next turn.
        {"var i, s; s = 0; for (i = 0; i < 9; i += 1) { if (i == 3) continue; if (i == 6) break;"
         "s += i } show_debug_message(s)",
         OUT, "12"},
        {"var i, s; s = 0; for (i = 1; i <= 4; i += 1) s += i; show_debug_message(s)", OUT, "10"},
        {"var i, n, m; m = 0; n = 5; for (i = 0; i < n; i += 1) { n -= 1; m += 1 }"
         "show_debug_message(m)",
         OUT, "3"},
        {"var i, k, m; k = 1; m = 0; for (i = 0; i < 10; i += k) { k *= 2; m += 1 }"
         "show_debug_message(m)",
         OUT, "3"},
        {"var i, t, m; t = -7; m = 0; for (i = 0; i < 5; i += 1) { m += 1; t.i = 10 }"
         "show_debug_message(m)",
         OUT, "1"},
        {"var i, j, m; m = 0; for (i = 0; i < 6; i += 1) for (j = 0; j < 2; j += 1) { i += 1;"
         "m += 1 } show_debug_message(m)",
         OUT, "4"},
        {"var i, n; n = 2; for (i = 0; i < n; i += 1) { n = \"x\" }", RUN,
         "Cannot compare arguments."},
    });
}

// Instance, global and built-in variables take their own short paths for real values; the
// odd cases must end as the general statement does.
TEST(script_core_language, InstanceGlobalAndBuiltInAssignments) {
    // The fixture runs with self and other as the same instance, so hp goes 1, then 3 through
    // self, then 9 through other. x = 7, then x -= 2.5 gives 4.5, y is 9, and y - x prints 4.50.
    // After x is given a string, the row expects it to print 0. After globalvar hp, a bare hp
    // reads the global 0 rather than the instance's 1, so hp + 1 prints 1. y was never written,
    // yet x * 2 + y prints 6, so y reads as 0.
    check_all({
        {"hp = 1; self.hp += 2; other.hp *= 3; show_debug_message(hp)", OUT, "9"},
        {"globalvar g; g = 2; g += 1; show_debug_message(global.g)", OUT, "3"},
        {"global.k = 1; global.k -= 3; show_debug_message(global.k)", OUT, "-2"},
        {"x = 2; x += x * 2; x |= 1; show_debug_message(x)", OUT, "7"},
        {"hp += 1", RUN, "Unknown variable hp"},
        {"hp = \"a\"; hp += 1", RUN, "Wrong type of arguments to +."},
        {"x += \"a\"", RUN, "Wrong type of arguments to +."},
        {"x = 3; x /= 0", RUN, "Division by 0."},
        {"instance_count = 1", RUN, "Cannot assign to the variable"},
        {"instance_count += 1", RUN, "Cannot assign to the variable"},
        {"x = 7; x -= 2.5; y = x; y *= 2; show_debug_message(y - x)", OUT, "4.50"},
        {"x = \"s\"; show_debug_message(x)", OUT, "0"},
        {"var s; x = 1; x += s", RUN, "Unknown variable s"},
        // Read as operands: the declared-global test is made on every read.
        {"hp = 1; globalvar hp; show_debug_message(hp + 1)", OUT, "1"},
        {"hp = 3; var k; k = hp * 2 + hp; show_debug_message(k)", OUT, "9"},
        {"if (hp2 > 0) x = 1", RUN, "Unknown variable hp2"},
        {"s = \"a\"; if (s > 0) x = 1", RUN, "Cannot compare arguments."},
        // Built-in variables as operands are read through their handlers.
        {"x = 3; if (x > 2) show_debug_message(x * 2 + y)", OUT, "6"},
        {"other.x = 5; show_debug_message(other.x + 1 - self.y)", OUT, "6"},
        {"room_caption = \"a\"; if (room_caption > 0) x = 1", RUN, "Cannot compare arguments."},
        {"keyboard_string = \"k\"; show_debug_message(keyboard_string + \"z\")", OUT, "kz"},
    });
}

// if (0.5) takes the else branch, while the while row keeps looping on 0.5 until break at n = 3.
// repeat counts round half to even, so 2.5 gives 2 and 3.5 gives 4, and a negative count runs
// nothing. do ... until 1 still runs its body once. Outside a loop, exit, break and continue each
// end the program. The compound chain on a goes 5, 10, 2, 6, 6, 7.
TEST(script_core_language, Statements) {
    // An empty statement such as "if (1) ;" compiles and is only refused when run. if and for
    // report "Expression expected", while and do say "Boolean expression expected", and repeat has
    // its own message.
    check_all({
        {"if (0.5) a = 1 else a = 2; show_debug_message(a)", OUT, "2"},
        {"if 0.6 then a = 1 else a = 2; show_debug_message(a)", OUT, "1"},
        {"n = 0; while (0.5) { n += 1; if n > 2 break } show_debug_message(n)", OUT, "3"},
        {"n = 0; while n < 3 do n += 1; show_debug_message(n)", OUT, "3"},
        {"n = 0; repeat (2.5) n += 1; show_debug_message(n)", OUT, "2"},
        {"n = 0; repeat (3.5) n += 1; show_debug_message(n)", OUT, "4"},
        {"n = 0; repeat (-1) n += 1; show_debug_message(n)", OUT, "0"},
        {"n = 0; do n += 1 until n >= 3; show_debug_message(n)", OUT, "3"},
        {"n = 5; do n += 1 until 1; show_debug_message(n)", OUT, "6"},
        {"s = 0; for (i = 0; i < 5; i += 1) s += i; show_debug_message(s)", OUT, "10"},
        {"s = 0; for (i = 0 i < 5 i += 1) { if i == 2 continue; s += i } show_debug_message(s)",
         OUT, "8"},
        {"s = 0; for (i = 0; i < 9; i += 1) { if i == 3 break; s += 1 } show_debug_message(s)", OUT,
         "3"},
        {"show_debug_message(\"a\"); exit; show_debug_message(\"b\")", OUT, "a"},
        {"show_debug_message(\"a\"); break; show_debug_message(\"b\")", OUT, "a"},
        {"show_debug_message(\"a\"); continue; show_debug_message(\"b\")", OUT, "a"},
        {"begin x = 1; show_debug_message(x) end", OUT, "1"},
        {"a := 4; show_debug_message(a)", OUT, "4"},
        {"a = 6; a -= 1; a *= 2; a /= 5; a |= 4; a &= 7; a ^= 1; show_debug_message(a)", OUT, "7"},
        {"if (1) ;", RUN, "Statement expected."},
        {"{ ; }", RUN, "Statement expected."},
        {"if (\"a\") x = 1", RUN, "Expression expected"},
        {"while (\"a\") x = 1", RUN, "Boolean expression expected"},
        {"do x = 1 until \"a\"", RUN, "Boolean expression expected"},
        {"for (i = 0; \"a\"; i += 1) x = 1", RUN, "Expression expected"},
        {"repeat (\"a\") x = 1", RUN, "Repeat count must be a number"},
        {"case 1: x = 1", RUN, "Case statement only allowed inside switch statement."},
        {"default: x = 1", RUN, "Default statement only allowed inside switch statement."},
        {"x = 1; x += \"a\"", RUN, "Wrong type of arguments to +."},
    });
}

// break and continue go to the statement of the innermost loop that owns them, across nested
// loops and switches; continue in a `do` loop still tests its condition.
TEST(script_core_language, LoopControlReachesItsOwnLoop) {
    // In the nested for, j = 0 counts, j = 1 continues and j = 2 breaks the inner loop only, so
    // each outer turn adds 1, giving 3. The while row adds only even i: 2 + 4 = 6. A break inside
    // a switch leaves just the switch, so the row with the switch inside a for gives 11, then 12,
    // then 23. A continue inside a switch goes to the enclosing loop and skips s += i for i = 2,
    // giving 1 + 3 + 4 = 8.
    check_all({
        {"s = 0; for (i = 0; i < 3; i += 1) for (j = 0; j < 3; j += 1) { if j == 1 continue; "
         "if j == 2 break; s += 1 } show_debug_message(s)",
         OUT, "3"},
        {"i = 0; s = 0; while (i < 5) { i += 1; if (i mod 2) continue; s += i } "
         "show_debug_message(s)",
         OUT, "6"},
        {"n = 0; repeat (3) { n += 1; continue; n += 10 } show_debug_message(n)", OUT, "3"},
        {"n = 0; repeat (5) { n += 1; if n == 2 break } show_debug_message(n)", OUT, "2"},
        {"n = 0; do { n += 1; if (n < 10) continue } until n >= 1; show_debug_message(n)", OUT,
         "1"},
        {"n = 0; do { n += 1; if (n == 4) break } until n >= 9; show_debug_message(n)", OUT, "4"},
        {"s = 0; for (i = 0; i < 3; i += 1) { switch (i) { case 1: break; default: s += 10 } "
         "s += 1 } show_debug_message(s)",
         OUT, "23"},
        {"s = 0; i = 0; while (i < 4) { i += 1; switch (i) { case 2: continue; } s += i } "
         "show_debug_message(s)",
         OUT, "8"},
        {"s = \"\"; switch (2) { case 1: s += \"1\"; default: s += \"d\"; case 2: s += \"2\" } "
         "show_debug_message(s)",
         OUT, "d2"},
        {"for (i = 0; i < 3; i += 1) for (j = 0; j < 3; j += 1) if j == 1 exit; "
         "show_debug_message(\"after\")",
         OUT, ""},
        {"var i; for (i = 0; i < 3; i += 1) { if i == 1 return 7; } show_debug_message(i)", OUT,
         ""},
        {"switch (1) { case 1: continue; } show_debug_message(\"after\")", OUT, ""},
    });
}

// Operands read straight from locals report a local that was never written where it stands.
TEST(script_core_language, UnwrittenLocalOperands) {
    // Every row declares a with var and never writes it. Whether a is an operand, a condition, a
    // repeat count, a case label, a with target or a call argument, the error names a.
    check_all({
        {"var a; b = a + 1", RUN, "Unknown variable a"},
        {"var a; b = 1 + a", RUN, "Unknown variable a"},
        {"var a; if (a < 1) b = 1", RUN, "Unknown variable a"},
        {"var a; while (a) b = 1", RUN, "Unknown variable a"},
        {"var a; repeat (a) b = 1", RUN, "Unknown variable a"},
        {"var a; b = a", RUN, "Unknown variable a"},
        {"var a; a += 1", RUN, "Unknown variable a"},
        {"var a; switch (1) { case a: b = 1 }", RUN, "Unknown variable a"},
        {"var a; with (a) b = 1", RUN, "Unknown variable a"},
        {"var a; show_debug_message(a)", RUN, "Unknown variable a"},
        {"var a, s; a = \"x\"; s = a + a; if (a < \"y\") show_debug_message(s)", OUT, "xx"},
    });
    // The left operand is read, and refused, before a call on the right runs.
    for (const char* code : {"var a; b = a + string_length(show_debug_message(1))",
                             "var a; if (a == show_debug_message(1)) b = 1"}) {
        // Each code in the list gets a fresh world, because run is called directly here without
        // check.
        reset_world();
        RunResult r = run(code);
        // Both codes would print 1 if the right-hand call ran first, so matching the message on a
        // shows the left operand is read first.
        EXPECT_EQ(message_of(r.error), "Unknown variable a") << code;
        // Empty output shows the refusal on a stopped the code before show_debug_message on the
        // right was reached.
        EXPECT_EQ(r.output, "") << code;
    }
}

// switch ("1") does not match case 1, since a string and a real are never equal, so a is never
// written. A case label is evaluated when the switch runs, so the unknown z is a run error. The
// remaining rows test the braces, colons and closing brace that the parser requires.
TEST(script_core_language, Switch) {
    check_all({
        {"x = 1; switch (x) { default: a = 1; case 1: a = 2; } show_debug_message(a)", OUT, "2"},
        {"switch (\"1\") { case 1: a = 5; } show_debug_message(variable_local_exists(\"a\"))", OUT,
         "0"},
        {"x = 1; s = \"\"; switch (x) { case 1: s += \"a\"; case 2: s += \"b\"; break; "
         "case 3: s += \"c\"; } show_debug_message(s)",
         OUT, "ab"},
        {"switch (\"k\") begin case \"j\": a = 1; case \"k\": a = 2; end show_debug_message(a)",
         OUT, "2"},
        {"switch (3) { case 1: a = 1; } show_debug_message(\"none\")", OUT, "none"},
        {"s = 0; for (i = 0; i < 3; i += 1) { switch (i) { case 1: continue; } s += 1 } "
         "show_debug_message(s)",
         OUT, "2"},
        {"switch (1) { case z: a = 1; }", RUN, "Unknown variable z"},
        {"switch (1) a = 1", COMPILE, "Symbol { expected."},
        {"switch (1) { case 1 a = 1 }", COMPILE, "Symbol : expected."},
        {"switch (1) { default a = 1 }", COMPILE, "Symbol : expected."},
        {"switch (1) { case 1: a = 1;", COMPILE, "Symbol } expected."},
    });
}

TEST(script_core_language, LocalsAndGlobals) {
    check_all({
        {"globalvar g; show_debug_message(g)", OUT, "0"},
        {"globalvar g; g = 3; show_debug_message(global.g)", OUT, "3"},
        {"if (0) { globalvar h; } x = h", RUN, "Unknown variable h"},
        {"global.q = 2; show_debug_message(global.q)", OUT, "2"},
        {"global.q = 2; x = q", RUN, "Unknown variable q"},
        {"v = 1; var v; v = 2; show_debug_message(self.v); show_debug_message(v)", OUT, "1|2"},
        {"var a b, c; a = 1; b = 2; c = 3; show_debug_message(self.a)", RUN, "Unknown variable a"},
        {"var v; x = v", RUN, "Unknown variable v"},
        {"local.w = 5; show_debug_message(local.w)", OUT, "5"},
        {"var n; n = 0; n += 2; show_debug_message(n)", OUT, "2"},
        {"var n; n += 2", RUN, "Unknown variable n"},
        {"var v; v = 1; with (self) v += 1; show_debug_message(v)", OUT, "2"},
        {"t = local; t.z = 4; show_debug_message(local.z)", OUT, "4"},
        {"var argument0;", COMPILE, "Cannot redeclare a builtin variable."},
        {"globalvar argument_relative;", COMPILE, "Cannot redeclare a builtin variable."},
    });
}

// noone can be read through but not assigned through, and a string as a target is refused as an
// index type. A parenthesised real target such as (5) accepts writes, but reading n through it
// fails. For (-8), both reading and writing n fail. argument[3] and argument3 name the same slot,
// and argument[20] reads 0, so 4 + 0 prints 4.
TEST(script_core_language, TargetsAndAssignmentErrors) {
    check_all({
        {"x = 5; show_debug_message(other.x); show_debug_message(self.x)", OUT, "5|5"},
        {"noone.x = 3", RUN, "Cannot assign to the variable"},
        {"x = noone.y", RUN, "Unknown variable y"},
        {"argument_relative = 1", RUN, "Cannot assign to the variable"},
        {"t = \"a\"; t.x = 1", RUN, "Wrong type of variable index"},
        {"\"abc\".x = 1", COMPILE, "Left hand side must be a real value."},
        {"(other).x = 1; show_debug_message(x)", OUT, "1"},
        {"(5).n = 1; show_debug_message(\"ok\")", OUT, "ok"},
        {"x = (5).n", RUN, "Unknown variable n"},
        {"x = (-8).n", RUN, "Unknown variable n"},
        {"(-8).n = 1", RUN, "Cannot assign to the variable"},
        {"argument[3] = 5; show_debug_message(argument3)", OUT, "5"},
        {"argument1 = 4; show_debug_message(argument[1] + argument[20])", OUT, "4"},
    });
}

// A program that opens with a block must end with it, yet a block after a statement is fine.
// Function calls accept a trailing comma and at most 16 arguments: max over 16 prints 16 and over
// 17 fails to compile. A constant name such as c_red cannot be assigned. Empty code and a lone
// line comment compile and print nothing.
TEST(script_core_language, ParserErrors) {
    check_all({
        {"{ a = 1 } b = 2", COMPILE, "Program ends before end of the code."},
        {"a = 1; { b = 2 } show_debug_message(b)", OUT, "2"},
        {"5;", COMPILE, "Variable name expected."},
        {"x;", COMPILE, "Assignment operator expected."},
        {"c_red = 1", COMPILE, "Variable name expected."},
        {"x = ", COMPILE, "Unexpected symbol in expression."},
        {"x = (1", COMPILE, "Symbol ) expected."},
        {"x = 1 # 2", COMPILE, "Unexpected symbol."},
        {"x = nothing_like_this(1)", COMPILE, "Unknown function or script: nothing_like_this"},
        {"x = sqrt(1, 2)", COMPILE, "Wrong number of arguments to function or script."},
        {"x = sqrt(4,); show_debug_message(x)", OUT, "2"},
        {"x = sqrt(4 4)", COMPILE, "Symbol , or ) expected."},
        {"x = sqrt(4", COMPILE, "Symbol ) expected."},
        {"x = max(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)", COMPILE,
         "Wrong number of arguments to function or script."},
        {"show_debug_message(max(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16))", OUT, "16"},
        {"do x = 1", COMPILE, "Keyword until expected."},
        {"for i = 0", COMPILE, "Symbol ( expected."},
        {"for (i = 0; i < 1; i += 1 x = 1", COMPILE, "Symbol ) expected."},
        {"{ x = 1", COMPILE, "Symbol } expected."},
        {"if", COMPILE, "Unexpected symbol in expression."},
        {"if 1", COMPILE, "Unexpected end of code reached."},
        {"x.5 = 1", COMPILE, "Assignment operator expected."},
        {"x = a.sqrt(1)", COMPILE, "Variable name expected."},
        {"/*/ text */", COMPILE, "Assignment operator expected."},
        {"// only a comment", OUT, ""},
        {"", OUT, ""},
    });
}

// Both the parenthesis case and the chain of additions must be refused with the nesting message,
// not by exhausting the stack.
TEST(script_core_language, NestingIsBounded) {
    reset_world();
    // That makes 5000 opening and 5000 closing parentheses around a single 1.
    std::string deep = "x = " + std::string(5000, '(') + "1" + std::string(5000, ')');
    RunResult r = run(deep);
    EXPECT_FALSE(r.compiled);
    EXPECT_EQ(message_of(r.error), "Code is nested too deeply.");

    // The 3000 additions build one long left-leaning chain, nesting as deeply as the parentheses
    // without any brackets.
    std::string chain = "x = 0";
    for (int i = 0; i < 3000; ++i)
        chain += " + x";
    r = run(chain);
    EXPECT_FALSE(r.compiled);
    EXPECT_EQ(message_of(r.error), "Code is nested too deeply.");

    // For the 3000 chained ifs, only the failed compile is checked, not its message.
    std::string ifs;
    for (int i = 0; i < 3000; ++i)
        ifs += "if 1 ";
    r = run(ifs + "x = 1");
    EXPECT_FALSE(r.compiled);
}

TEST(script_core_language, LocatedMessage) {
    reset_world();
    RunResult r = run("a = 1;\r\nb = c");
    EXPECT_EQ(r.error, "Error in code at line 2:\r   \nb = c\r\rat position 6: Unknown variable c");
}

// Adding a string to the real v fails, and the check below shows the stored v is still the real 1,
// not a partial result.
TEST(script_core_language, FailedCompoundAssignmentStoresNothing) {
    reset_world();
    CInstance self;
    RunResult r = run("v = 1; v += \"a\"", &self);
    EXPECT_FALSE(r.ok);
    // The lookup reads v directly from the instance that was passed to run as self.
    const RValue* x = self.m_variables.lookup(variable_id("v"), 0);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->is_real());
    EXPECT_EQ(x->real(), 1);
}

TEST(script_core_language, UninitialisedVariablesAreZero) {
    reset_world();
    // This flag is not among the settings that reset_world restores.
    uninitialised_variables_are_zero() = true;
    RunResult r = run("x = y + 1; a[5] = 1; q += 2; var v; v += 3; "
                      "show_debug_message(x); show_debug_message(a[9]); "
                      "show_debug_message(q); show_debug_message(v); "
                      "show_debug_message(variable_global_exists(\"anything\"))");
    // With the flag set, y reads 0 so x is 1, a[9] reads 0 past the written length, q += 2 starts
    // from 0, and local v += 3 gives 3. variable_global_exists("anything") reports 1.
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "1|0|2|3|1");
}

// The result holds the value of the last assignment that ran. "a = 1; b = \"s\"" leaves "s",
// return 4 leaves 4, an if whose body never runs leaves 2, and x += 4 leaves 7.
TEST(script_core_language, ProgramResultSlot) {
    reset_world();
    RunResult r = run("a = 1; b = \"s\"");
    EXPECT_EQ(r.result.str(), "s");
    r = run("return 4; a = 1");
    EXPECT_EQ(r.result.real(), 4);
    r = run("a = 2; if (0) {}");
    EXPECT_EQ(r.result.real(), 2);
    r = run("x = 3; x += 4");
    EXPECT_EQ(r.result.real(), 7);
    // A result of 3 could come either from x = 3 or from x's final value. The next case tells them
    // apart.
    r = run("x = 3; for (x = 1; x < 3; x += 1) {}");
    EXPECT_EQ(r.result.real(), 3);
    // The first and step statements of a `for` write a slot of their own.
    r = run("a = 5; for (i = 0; i < 3; i += 1) {}");
    EXPECT_EQ(r.result.real(), 5);
}

// A CCode built with true compiles an expression, and folding turns an all-constant expression
// into kConstant.
TEST(script_core_language, ExpressionCodeObjects) {
    reset_world();
    CCode folded("2 * 3", true);
    ASSERT_TRUE(folded.compile());
    EXPECT_EQ(folded.kind(), CCode::kConstant);
    RValue v;
    // Null self and other are accepted here because a constant needs no instance.
    EXPECT_TRUE(execute_code(nullptr, nullptr, folded, v)); // no instance needed
    EXPECT_EQ(v.real(), 6);

    // An empty expression compiles to the constant 0.
    CCode empty("", true);
    ASSERT_TRUE(empty.compile());
    EXPECT_EQ(empty.kind(), CCode::kConstant);
    EXPECT_TRUE(execute_code(nullptr, nullptr, empty, v));
    EXPECT_EQ(v.real(), 0);

    // Text after the first complete expression is ignored, so "3 4" yields 3.
    CCode extra("3 4", true);
    ASSERT_TRUE(extra.compile());
    EXPECT_TRUE(execute_code(nullptr, nullptr, extra, v));
    EXPECT_EQ(v.real(), 3);

    // An expression that reads a variable stays kExpression and needs an instance, so running it
    // with null fails with an internal error.
    CCode variable("x + 1", true);
    ASSERT_TRUE(variable.compile());
    EXPECT_EQ(variable.kind(), CCode::kExpression);
    EXPECT_FALSE(execute_code(nullptr, nullptr, variable, v));
    EXPECT_EQ(message_of(compile_error_message()),
              "Internal Error: Executing code for nil instance.");

    // folded was already compiled above, so compiling it again fails.
    EXPECT_FALSE(folded.compile());
    EXPECT_EQ(message_of(compile_error_message()), "Internal Error: Recompiling compiled code.");

    // Code that was never compiled is refused before anything runs.
    CCode never("x = 1", false);
    EXPECT_FALSE(execute_code(nullptr, nullptr, never, v));
    EXPECT_EQ(message_of(compile_error_message()), "Internal Error: Executing non-compiled code.");

    CCode program("", false);
    ASSERT_TRUE(program.compile());
    v = RValue(9.0);
    CInstance self;
    EXPECT_TRUE(execute_code(&self, &self, program, v));
    EXPECT_EQ(v.real(), 9); // an empty program leaves the result unchanged

    RValue out;
    // pi is read as the constant it names, so 2 * pi compares exactly with the double shown.
    EXPECT_TRUE(evaluate_expression_quietly("2 * pi", out));
    EXPECT_EQ(out.real(), 6.283185307179586);
    // On failure out is set to the string "ERROR", as the next check shows for an unknown name.
    EXPECT_FALSE(evaluate_expression_quietly("1 +", out));
    EXPECT_FALSE(evaluate_expression_quietly("undefined_name", out));
    EXPECT_EQ(out.str(), "ERROR");
}

TEST(script_core_language, SourceIsStoredScrambled) {
    CCode code("secret = 1", false);
    // However the text is kept, source() must give back exactly the text passed in.
    EXPECT_EQ(code.source(), "secret = 1");
}

TEST(script_core_language, StepBudgetStopsEndlessLoops) {
    reset_world();
    // The budget is set before the run and set back to -1 right after it, so later tests are not
    // limited.
    set_step_budget(1000);
    RunResult r = run("while (1) {}");
    set_step_budget(-1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(message_of(r.error), "Step budget exhausted.");
}

// Every loop counts a turn before each test of its condition (repeat: before each run of its
// body), whether the test is one instruction at the end of the turn or several: a budget of ten
// steps lets a loop test its condition ten times and stops it at the eleventh.
TEST(script_core_language, StepBudgetCountsEveryLoopTurn) {
    // Each entry is a printf format whose %d is filled with the loop's count.
    struct Loop {
        const char* code; // %d: the loop's count
    };
    // The entries vary how the condition is built (a plain comparison, a computed operand, && and
    // || joins), how the step moves, and whether the body uses continue or break. Every one must
    // use up steps at the same rate.
    const Loop loops[] = {
        {"var i; for (i = 0; i < %d; i += 1) {}"},
        {"var i, n; n = %d; i = 0; while (i < n) i += 1"},
        {"var i; for (i = 0; i < %d + 0; i += 1) {}"},       // operand computed
        {"var i; for (i = 0; (i < %d) && 1; i += 1) {}"},    // not a comparison
        {"var i; for (i = 0; i < %d; i += 1) { continue }"}, // continue reaches the test
        {"repeat (%d) {}"},
        {"var i; for (i = %d; i > 0; i -= 1) {}"}, // a step down
        {"var i, n; n = %d; i = 0; while (i < n) { if (i < 0) break; i += 1 }"},
        {"var i; for (i = 0; i < %d && i >= 0; i += 1) {}"}, // comparisons joined
        {"var i, n; n = %d; i = 0; while (i < n && (i >= 0 || i < -1)) i += 1"},
    };
    for (const Loop& loop : loops) {
        // With a budget of 10, nine body runs use exactly ten tests and must pass, while ten body
        // runs need an eleventh and must fail.
        for (int runs : {9, 10}) {
            // A loop whose body runs `runs` times takes runs + 1 turns; repeat (n) takes n.
            char code[128];
            // Only the repeat entry starts with 'r'; every other entry begins with "var".
            const bool repeat = loop.code[0] == 'r';
            // repeat is given runs + 1 so its turns match the other loops. With runs = 9, repeat
            // (10) takes 10 turns, and with runs = 10, repeat (11) takes 11.
            std::snprintf(code, sizeof code, loop.code, repeat ? runs + 1 : runs);
            SCOPED_TRACE(code);
            reset_world();
            // The budget is set after reset_world and set back to -1 straight after the run.
            set_step_budget(10);
            RunResult r = run(code);
            set_step_budget(-1);
            if (runs == 9) {
                EXPECT_TRUE(r.ok) << r.error;
            } else {
                EXPECT_FALSE(r.ok);
                EXPECT_EQ(message_of(r.error), "Step budget exhausted.");
            }
        }
    }
}

// The executor stores reals into existing elements, applies any operator to two reals and
// assigns the instance's own built-in variables without the general routines; what those
// routines decide (strings, missing elements, refusals) must come out the same.
TEST(script_core_language, ShortcutsKeepTheGeneralRules) {
    // Element stores: a[2] takes a string over a real, and a[1] += 2 starts from 0, so "s" + "2"
    // prints s2. For b, 4 * 3 is 12 and 12 mod 5 is 2. With i = 7: 7 mod 3 = 1, 7 div 2 = 3, 7 | 8
    // = 15, and the || gives 1, so the total is 20. x = 2, + 1.5 = 3.5, * 2 = 7.
    check_all({
        {"var a; a[2] = 1; a[2] = \"s\"; a[1] += 2; show_debug_message(a[2] + string(a[1]))", OUT,
         "s2"},
        {"var a; a[1] = \"s\"; a[1] += 1", RUN, "Wrong type of arguments to +."},
        {"var a; a[0] = 1; a[3] -= 1", RUN, "Unknown variable a or array index out of bounds"},
        {"b[1] = 4; b[1] *= 3; b[5] = b[1] mod 5; show_debug_message(b[5])", OUT, "2"},
        {"var i; i = 7; show_debug_message((i mod 3) + (i div 2) + (i | 8) + (i > 2 || i < 0))",
         OUT, "20"},
        {"var s; s = \"a\"; show_debug_message(s mod 2)", RUN, "Wrong type of arguments to mod."},
        {"x = 2; x += 1.5; x *= 2; show_debug_message(x)", OUT, "7"},
        {"x = 1; x += \"a\"", RUN, "Wrong type of arguments to +."},
        {"instance_count += 1", RUN, "Cannot assign to the variable"},
    });
}

// A condition of comparisons joined by || and && is decided by jumps, yet both sides of each
// operator are still evaluated, left before right, with the same messages; a side that does not
// change the outcome still runs its calls and its refusals.
TEST(script_core_language, JoinedComparisonConditions) {
    // The pairs run as (0,0), (0,1), (1,0), (1,1), so || writes "-", "o", "o", "o" and && writes
    // "-", "-", "-", "a", giving "--o-o-oa". In the second row, the first if counts 5 of 8 cases
    // and the second counts 3, adding 30. The third also counts 3, adding 300 for 335, because ||
    // and && share one level left to right.
    check_all({
        // Every outcome of two and three comparisons, in an if, a while and a do loop.
        {"var a, b, n; n = \"\"; for (a = 0; a < 2; a += 1) for (b = 0; b < 2; b += 1) {"
         "if (a == 1 || b == 1) n += \"o\" else n += \"-\";"
         "if (a == 1 && b == 1) n += \"a\" else n += \"-\" } show_debug_message(n)",
         OUT, "--o-o-oa"},
        {"var a, b, c, n; n = 0; for (a = 0; a < 2; a += 1) for (b = 0; b < 2; b += 1)"
         "for (c = 0; c < 2; c += 1) { if ((a == 1 && b == 1) || c == 1) n += 1;"
         "if (a == 1 && (b == 1 || c == 1)) n += 10; if (a == 1 || b == 1 && c == 1) n += 100 }"
         "show_debug_message(n)",
         OUT, "335"},
        {"var i, n; i = 0; n = 0; while (i < 10 && (i mod 3 != 2 || i < 5)) { i += 1; n += 1 }"
         "show_debug_message(n)",
         OUT, "5"},
        {"var i; i = 0; do i += 1 until (i > 4 || i == 2); show_debug_message(i)", OUT, "2"},
        {"var s; s = \"b\"; if (s == \"a\" || s == \"b\") show_debug_message(\"y\")", OUT, "y"},
        // Nine comparisons: past the joined form, decided by the operators' values.
        {"var i; i = 9; if (i == 1 || i == 2 || i == 3 || i == 4 || i == 5 || i == 6 || i == 7"
         "|| i == 8 || i == 9) show_debug_message(\"nine\")",
         OUT, "nine"},
        // The side the outcome does not need is still evaluated.
        {"var s; s = \"a\"; if (1 == 1 || s mod 2 == 0) x = 1", RUN,
         "Wrong type of arguments to mod."},
        {"var s; s = \"a\"; if (1 == 2 && s < 1) x = 1", RUN, "Cannot compare arguments."},
        {"var s; s = \"a\"; while (1 == 2 && s < 1) x = 1", RUN, "Cannot compare arguments."},
        {"var u; if (1 == 2 && u == 1) x = 1", RUN, "Unknown variable u"},
        {"if (1 == 1 || show_debug_message(\"r\") == 0) show_debug_message(\"b\")", OUT, "r|b"},
        {"var i; i = 0; while (i < 3 || show_debug_message(i) == 1) i += 1", OUT, "0|1|2|3"},
        // The left comparison's refusal comes before anything on the right.
        {"var s; s = \"a\"; if (s < 1 || show_debug_message(\"r\") == 0) x = 1", RUN,
         "Cannot compare arguments."},
    });
    // A condition writes nothing to the code's result.
    reset_world();
    // The if only tests a, so the result still holds 4 from the assignment a = 4.
    RunResult r = run("a = 4; if (a == 4 || a == 5) {}");
    EXPECT_EQ(r.result.real(), 4);
}

// Element stores without the general routines: a value without text over an element without
// text is copied in place; what is left (text, a local never written, a missing element) goes
// the general way.
TEST(script_core_language, ElementStoresKeepTheGeneralRules) {
    // An empty string stored over a real is still a string. a[2] = a[1] copies the value, so
    // changing a[1] afterwards leaves a[2] at 2. The growing array ends with a[i] = i, so the sum
    // is 1 + … + 4999 = 12497500. The two-array row gives 3 + 6 + 2 = 11, and a[0] ends as the
    // last a[i] written, which is 2.
    check_all({
        {"var a; a[1] = 2; a[1] = \"\"; show_debug_message(is_string(a[1]))", OUT, "1"},
        {"var a; a[1] = \"t\"; a[1] = 3; show_debug_message(a[1] + 1)", OUT, "4"},
        {"var a, u; a[1] = 2; a[1] = u", RUN, "Unknown variable u"},
        {"var a; a[1] = 2; a[1] -= \"x\"", RUN, "Wrong type of arguments to -."},
        {"var a; a[1] = 2; a[2] = a[1]; a[1] = 5; show_debug_message(a[2])", OUT, "2"},
        {"a[1] = 1; a[1] = \"s\"; a[1] = a[1] + \"t\"; show_debug_message(a[1])", OUT, "st"},
        // The row of a local array found once must follow the array as it grows, and two
        // arrays taken in turn must each be found again.
        {"var a, i, s; a[1] = 1; s = a[1]; for (i = 2; i < 5000; i += 1) a[i] = i; s = 0;"
         "for (i = 1; i < 5000; i += 1) s += a[i]; show_debug_message(s)",
         OUT, "12497500"},
        {"var a, b, i; a[1] = 0; b[1] = 0; for (i = 1; i < 4; i += 1) { a[i] = i; b[i] = a[i] * 2 }"
         "show_debug_message(a[3] + b[3] + b[1])",
         OUT, "11"},
        {"var a, i; for (i = 1; i < 3; i += 1) { a[i] = i; a[0] = a[i] } show_debug_message(a)",
         OUT, "2"},
    });
}
