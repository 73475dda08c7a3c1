// The numeric, random and string built-ins, called through the registry.
#include "runner/script/random.h"
#include "tests/script/registry_support.h"

#include <cmath>

namespace {

// Fixture for calling the math built-ins directly: the base SetUp runs first and installs the
// recording form backend over a reset script state, then the math table is registered if it is
// still missing.
class script_math : public ErrorWatch {
  protected:
    void SetUp() override {
        ErrorWatch::SetUp();
        ensure_math_functions();
        error_settings().show_errors = false; // reports are only recorded
    }
};

// The message of the last report without its located head; empty when nothing was reported.
std::string reported_message() {
    // If the report has no newline, rfind returns npos and npos + 1 wraps to 0, so the whole text
    // is returned; otherwise only the text after the last '\n' is kept, e.g. "Error in function
    // ln()." from a located report.
    if (!error_occurred()) return "";
    return error_last().substr(error_last().rfind('\n') + 1);
}

// One call and what it must produce: the result must match in kind as well as in value, and error
// stays empty for calls that must not report.
struct Case {
    const char* function;
    std::vector<RValue> args;
    RValue expected;
    const char* error = ""; // the message reported, if any
};

// Used only to label failures; reals go through std::to_string, so they show six decimals.
std::string describe(const RValue& v) {
    return v.is_string() ? "\"" + v.str() + "\"" : std::to_string(v.real());
}

// Calls every case with fresh error variables and checks the result, its kind and the report.
void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Without this reset, a report from an earlier case would still be visible to
        // reported_message and be blamed on a later case that reports nothing.
        reset_error_state();
        RValue r = call_builtin(c.function, c.args);
        std::string where = std::string(c.function) + " -> " + describe(r);
        // The kind is checked first because some functions, such as min, can return a string or a
        // real depending on the arguments.
        EXPECT_EQ(r.kind(), c.expected.kind()) << where;
        if (c.expected.is_string())
            EXPECT_EQ(r.str(), c.expected.str()) << where;
        else
            EXPECT_EQ(r.real(), c.expected.real()) << where; // exact, also the signs of zero
        // For a case that must not report, error is "" and reported_message returns "" when
        // nothing occurred, so the two match.
        EXPECT_EQ(reported_message(), c.error) << where;
    }
}

// A quiet NaN, passed to arctan2 to make it report.
const double kNaN = std::nan("");

TEST_F(script_math, NumericFunctions) {
    // Inputs outside a function's domain, or whose result overflows a double (exp(1000)), return 0
    // and report "Error in function name()."; power(-8, 1/3) reports because a negative base needs
    // an integral exponent, while power(-2, 3) gives -8.
    std::vector<Case> cases = {
        {"is_real", {1.5}, 1.0},
        {"is_real", {"1.5"}, 0.0},
        {"is_string", {""}, 1.0},
        {"is_string", {0.0}, 0.0},
        {"abs", {-2.5}, 2.5},
        {"sign", {-0.1}, -1.0},
        {"sign", {0.0}, 0.0},
        {"sign", {7.0}, 1.0},
        {"floor", {-1.5}, -2.0},
        {"ceil", {1.2}, 2.0},
        {"frac", {3.75}, 0.75},
        {"frac", {-3.75}, -0.75},
        {"sqr", {-3.0}, 9.0},
        {"sqrt", {16.0}, 4.0},
        {"sqrt", {-1.0}, 0.0, "Error in function sqrt()."},
        {"exp", {0.0}, 1.0},
        {"exp", {1000.0}, 0.0, "Error in function exp()."},
        // halves go to the even neighbour
        {"round", {0.5}, 0.0},
        {"round", {1.5}, 2.0},
        {"round", {2.5}, 2.0},
        {"round", {-2.5}, -2.0},
        {"round", {2.6}, 3.0},
        {"ln", {1.0}, 0.0},
        {"ln", {0.0}, 0.0, "Error in function ln()."},
        {"ln", {-1.0}, 0.0, "Error in function ln()."},
        {"log2", {8.0}, 3.0},
        {"log2", {0.0}, 0.0, "Error in function log2()."},
        {"log10", {1000.0}, 3.0},
        {"log10", {-5.0}, 0.0, "Error in function log10()."},
        {"sin", {0.0}, 0.0},
        {"cos", {0.0}, 1.0},
        {"tan", {0.0}, 0.0},
        {"arcsin", {1.0}, std::asin(1.0)},
        {"arcsin", {1.5}, 0.0, "Error in function arcsin()."},
        {"arccos", {1.0}, 0.0},
        {"arccos", {-1.01}, 0.0, "Error in function arccos()."},
        {"arctan", {1.0}, std::atan(1.0)},
        {"arctan2", {1.0, 0.0}, std::atan2(1.0, 0.0)},
        {"arctan2", {kNaN, 1.0}, 0.0, "Error in function arctan2()."},
        {"degtorad", {180.0}, M_PI},
        {"radtodeg", {M_PI}, 180.0},
        {"power", {2.0, 10.0}, 1024.0},
        {"power", {-8.0, 1.0 / 3.0}, 0.0, "Error in function power()."},
        {"power", {0.0, -1.0}, 0.0, "Error in function power()."},
        {"power", {-2.0, 3.0}, -8.0},
        {"logn", {2.0, 1024.0}, 10.0},
        {"logn", {1.0, 5.0}, 0.0, "Error in function logn()."},
        {"logn", {2.0, 0.0}, 0.0, "Error in function logn()."},
        {"min3", {3.0, -1.0, 2.0}, -1.0},
        {"max3", {3.0, -1.0, 2.0}, 3.0},
        {"point_distance", {0.0, 0.0, 3.0, 4.0}, 5.0},
        // y points down: straight down is 270, straight up 90
        {"point_direction", {0.0, 0.0, 0.0, 5.0}, 270.0},
        {"point_direction", {0.0, 0.0, 0.0, -5.0}, 90.0},
        {"point_direction", {3.0, 3.0, 3.0, 3.0}, 0.0},
        {"point_direction", {0.0, 0.0, -1.0, 0.0}, 180.0},
        {"point_direction", {0.0, 0.0, 1.0, 0.0}, 0.0},
        {"point_direction", {0.0, 0.0, 1.0, -1.0}, 45.0},
        {"point_direction", {0.0, 0.0, 1.0, 1.0}, 315.0},
        // within 0.0001 of an integer snaps to it, zero without a sign
        {"lengthdir_x", {10.0, 90.0}, 0.0},
        {"lengthdir_y", {10.0, 90.0}, -10.0},
        {"lengthdir_x", {10.0, 60.0}, 5.0},
        {"lengthdir_y", {0.0, 0.0}, 0.0},
        {"lengthdir_x", {1.0, 45.0}, std::cos(M_PI / 4)},
    };
    // The == comparison in expect_cases treats 0.0 and -0.0 as equal, so the unsigned zero
    // produced by snapping lengthdir is checked separately with signbit below.
    expect_cases(cases);
    // The snapped zero carries no sign, so string() shows it as 0.
    EXPECT_FALSE(std::signbit(call_builtin("lengthdir_y", {0.0, 0.0}).real()));
}

TEST_F(script_math, MinMaxMeanMedianKeepKinds) {
    // Empty argument lists give 0. For an even count, median takes the lower of the two middle
    // values after sorting: {2, 2, 1, 1} sorts to 1, 1, 2, 2 and gives 1.
    std::vector<Case> cases = {
        {"min", {}, 0.0},
        {"max", {}, 0.0},
        {"min", {3.0, 1.0, 2.0}, 1.0},
        {"max", {3.0, 7.0, 2.0}, 7.0},
        {"min", {"b", "a", "c"}, "a"},
        {"max", {"b", "a", "c"}, "c"},
        // a real result is beaten by a string whose real field (0) is smaller: kind changes
        {"min", {1.0, "x"}, "x"},
        // a string result compares string fields: the real's is empty, so it wins
        {"min", {"x", 5.0}, 5.0},
        {"mean", {}, 0.0},
        {"mean", {1.0, 2.0, 6.0}, 3.0},
        {"median", {}, 0.0},
        {"median", {1.0, 2.0, 3.0, 4.0}, 2.0},
        {"median", {5.0, 1.0, 3.0}, 3.0},
        {"median", {2.0, 2.0, 1.0, 1.0}, 1.0},
        {"median", {7.0}, 7.0},
    };
    expect_cases(cases);
}

TEST_F(script_math, RandomGeneratorIsExact) {
    // Running twice shows that setting the same seed repeats the same draw.
    for (int round = 0; round < 2; ++round) {
        call_builtin("random_set_seed", {1.0});
        // Seed 1 steps to 1 * 134775813 + 1 = 134775814, and random(1) scales that state by 1 /
        // 2^32.
        EXPECT_EQ(call_builtin("random", {1.0}).real(), 134775814.0 / 4294967296.0);
    }
    // The seed is the low 32 bits of the rounded value, read back as a signed integer.
    call_builtin("random_set_seed", {4294967295.0});
    // 4294967295 is 0xFFFFFFFF, which reads back as -1 when interpreted as a signed 32-bit value.
    EXPECT_EQ(call_builtin("random_get_seed", {}).real(), -1.0);
    // 2.5 is stored as the seed 2.
    call_builtin("random_set_seed", {2.5});
    EXPECT_EQ(random_seed(), 2u);
    // Integer draws take the upper half of seed * n.
    random_seed() = 0;
    // From seed 0, one step gives 1, and (1 * 10) >> 32 is 0.
    uint32_t next = 1; // 0 * 134775813 + 1
    EXPECT_EQ(random_draw_integer(10), static_cast<uint32_t>((uint64_t(next) * 10) >> 32));
    random_seed() = 0x7fffffff;
    // The unsigned multiplication wraps modulo 2^32, matching the generator's 32-bit state.
    uint32_t s = 0x7fffffffu * 134775813u + 1u;
    EXPECT_EQ(random_draw_integer(1000), static_cast<uint32_t>((uint64_t(s) * 1000) >> 32));
    // The draw leaves the stepped state in the seed, so the next draw continues from s.
    EXPECT_EQ(random_seed(), s);
}

TEST_F(script_math, ChooseKeepsKindAndCoversAll) {
    // With no arguments, choose returns 0.
    EXPECT_EQ(call_builtin("choose", {}).real(), 0.0);
    bool saw_string = false, saw_real = false;
    // A fixed seed keeps the 100 picks the same on every run; the test needs both kinds to appear.
    call_builtin("random_set_seed", {12345.0});
    for (int i = 0; i < 100; ++i) {
        RValue r = call_builtin("choose", {"a", 1.0});
        if (r.is_string()) {
            EXPECT_EQ(r.str(), "a");
            saw_string = true;
        } else {
            EXPECT_EQ(r.real(), 1.0);
            saw_real = true;
        }
    }
    EXPECT_TRUE(saw_string && saw_real);
    // The pick is the integer draw over the count.
    random_seed() = 99;
    // The expected pick is computed by hand from one step of state 99: (s * 3) >> 32 gives an
    // index 0, 1 or 2. The seed is then set to 99 again so that choose starts from the same state.
    uint32_t s = 99u * 134775813u + 1u;
    int expected = static_cast<int>((uint64_t(s) * 3) >> 32);
    random_seed() = 99;
    // Index i selects the (i + 1)th argument, which is 10 * (i + 1) for this list.
    EXPECT_EQ(call_builtin("choose", {10.0, 20.0, 30.0}).real(), 10.0 * (expected + 1));
}

TEST_F(script_math, ConversionsBetweenRealsAndStrings) {
    // Integral reals print without decimals and others with two, so -0.001 rounds to "0.00" with
    // no sign, and 1e20 prints every digit. Width and decimals in string_format are clamped:
    // negative decimals act as 0, and a 1e12 width reports. real accepts an optionally signed
    // decimal surrounded by spaces, treats blank text as 0, and reports anything else, including
    // hex, "inf" and overflow. chr keeps the low byte: 321 = 256 + 65 gives "A".
    std::vector<Case> cases = {
        {"string", {"text"}, "text"},
        {"string", {2.0}, "2"},
        {"string", {-3.0}, "-3"},
        {"string", {2.345678}, "2.35"},
        {"string", {1.5}, "1.50"},
        {"string", {0.001}, "0.00"},
        {"string", {-0.001}, "0.00"},
        {"string", {-0.0}, "0"},
        {"string", {-2.5}, "-2.50"},
        {"string", {1e20}, "100000000000000000000"},
        {"string", {123456789012.0}, "123456789012"},
        {"string_format", {3.14159, 8.0, 3.0}, "   3.142"},
        {"string_format", {3.14159, 2.0, 0.0}, " 3"},
        {"string_format", {-12.5, 1.0, 2.0}, "-12.50"},
        {"string_format", {7.0, 0.0, -3.0}, "7"},
        {"string_format", {"as is", 10.0, 2.0}, "as is"},
        {"string_format", {1.0, 1e12, 2.0}, 0.0, "Error in function string_format()."},
        {"real", {12.5}, 12.5},
        {"real", {"12.5"}, 12.5},
        {"real", {"1e3"}, 1000.0},
        {"real", {"-.5"}, -0.5},
        {"real", {"+4"}, 4.0},
        {"real", {" 42 "}, 42.0},
        {"real", {""}, 0.0},
        {"real", {"  "}, 0.0},
        {"real", {"1,5"}, 0.0, "Error in function real()."},
        {"real", {"abc"}, 0.0, "Error in function real()."},
        {"real", {"1e"}, 0.0, "Error in function real()."},
        {"real", {"inf"}, 0.0, "Error in function real()."},
        {"real", {"0x10"}, 0.0, "Error in function real()."},
        {"real", {"1e999"}, 0.0, "Error in function real()."},
        {"chr", {65.0}, "A"},
        {"chr", {321.0}, "A"}, // the low byte
        {"ord", {"A"}, 65.0},
        {"ord", {"\xff"}, 255.0},
        {"ord", {""}, 0.0},
    };
    expect_cases(cases);
    // decimals are capped at 100; the largest double still fits
    RValue wide = call_builtin("string_format", {-1.7e308, 0.0, 1000.0});
    // 1 for the sign, 309 integer digits of 1.7e308, 1 for the point, and 100 decimals, although
    // 1000 were asked for.
    EXPECT_EQ(wide.str().size(), 1u + 309u + 1u + 100u);
    EXPECT_EQ(wide.str().substr(0, 2), "-1");
    // chr(0) gives a one-character string that holds the NUL, not an empty string.
    RValue nul = call_builtin("chr", {0.0});
    EXPECT_EQ(nul.str(), std::string(1, '\0'));
}

TEST_F(script_math, StringFunctions) {
    // Positions are 1-based. A start of 0 reads from the first character in string_copy and
    // string_char_at, but string_delete at 0 leaves the text unchanged. string_insert clamps its
    // position to the ends. string_lower and string_upper change only ASCII letters, so bytes such
    // as \xc4 stay. string_count counts matches without overlap: "aa" occurs twice in "aaaa" but
    // once in "aaa". An empty pattern never matches, and repeating an empty string 1e12 times is
    // allowed while repeating "ab" reports.
    std::vector<Case> cases = {
        {"string_length", {"hello"}, 5.0},
        {"string_length", {""}, 0.0},
        {"string_pos", {"ll", "hello"}, 3.0},
        {"string_pos", {"z", "hello"}, 0.0},
        {"string_pos", {"", "hello"}, 0.0},
        {"string_copy", {"hello", 0.0, 2.0}, "he"},
        {"string_copy", {"hello", 2.0, 3.0}, "ell"},
        {"string_copy", {"hello", 4.0, 10.0}, "lo"},
        {"string_copy", {"hello", 6.0, 1.0}, ""},
        {"string_copy", {"hello", 2.0, -1.0}, ""},
        {"string_copy", {"hello", 1.5, 1.0}, "e"}, // 1.5 rounds to 2
        {"string_char_at", {"hello", 5.0}, "o"},
        {"string_char_at", {"hello", 0.0}, "h"},
        {"string_char_at", {"hello", 9.0}, ""},
        {"string_delete", {"hello", 9.0, 1.0}, "hello"},
        {"string_delete", {"hello", 0.0, 1.0}, "hello"},
        {"string_delete", {"hello", 2.0, 2.0}, "hlo"},
        {"string_delete", {"hello", 4.0, 99.0}, "hel"},
        {"string_insert", {"XY", "hello", 1.0}, "XYhello"},
        {"string_insert", {"XY", "hello", -4.0}, "XYhello"},
        {"string_insert", {"XY", "hello", 3.0}, "heXYllo"},
        {"string_insert", {"XY", "hello", 6.0}, "helloXY"},
        {"string_insert", {"XY", "hello", 60.0}, "helloXY"},
        {"string_lower", {"AbC-\xc4z"}, "abc-\xc4z"},
        {"string_upper", {"aBc-\xe4z"}, "ABC-\xe4Z"},
        {"string_repeat", {"ab", 3.0}, "ababab"},
        {"string_repeat", {"ab", 0.0}, ""},
        {"string_repeat", {"ab", -2.0}, ""},
        {"string_repeat", {"ab", 2.5}, "abab"},
        {"string_repeat", {"ab", 1e12}, 0.0, "Error in function string_repeat()."},
        {"string_repeat", {"", 1e12}, ""},
        {"string_letters", {"a1-B2_c"}, "aBc"},
        {"string_digits", {"a1-B2_c"}, "12"},
        {"string_lettersdigits", {"a1-B2_c"}, "a1B2c"},
        {"string_replace", {"aXbXc", "X", "--"}, "a--bXc"},
        {"string_replace_all", {"aXbXc", "X", "--"}, "a--b--c"},
        {"string_replace_all", {"aaa", "a", "aa"}, "aaaaaa"}, // no rescan of replacements
        {"string_replace_all", {"abc", "", "x"}, "abc"},
        {"string_replace", {"abc", "B", "x"}, "abc"}, // case-sensitive
        {"string_count", {"aa", "aaaa"}, 2.0},
        {"string_count", {"aa", "aaa"}, 1.0},
        {"string_count", {"", "aaa"}, 0.0},
        {"string_count", {"x", "abc"}, 0.0},
    };
    expect_cases(cases);
}

TEST_F(script_math, ErrorsAreLocatedAndNotFatal) {
    // The expected report head below shows this context as action number 3 of Create Event.
    event_context() = REventContext{4, 0, 0, 2};
    call_builtin("ln", {0.0});
    EXPECT_TRUE(error_occurred());
    // A math error is recorded but does not abort the running code.
    EXPECT_FALSE(error_aborted());
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(error_last().rfind("ERROR in\r\naction number 3\r\nof Create Event\r\n", 0), 0u)
        << error_last();
    EXPECT_EQ(reported_message(), "Error in function ln().");
}

TEST_F(script_math, TableHasEveryFunctionWithItsCount) {
    struct Count {
        const char* name;
        int count;
    };
    const Count counts[] = {
        {"choose", -1},       {"min", -1},
        {"max", -1},          {"mean", -1},
        {"median", -1},       {"random_get_seed", 0},
        {"randomize", 0},     {"arctan2", 2},
        {"power", 2},         {"logn", 2},
        {"min3", 3},          {"point_direction", 4},
        {"lengthdir_y", 2},   {"string_format", 3},
        {"string_insert", 3}, {"string_replace_all", 3},
        {"string_count", 2},
    };
    for (const Count& c : counts) {
        int index = function_index(c.name);
        // The assert stops the loop for a missing name, because argument_count of -1 only answers
        // kNoSuchFunction.
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(argument_count(index), c.count) << c.name;
    }
}

} // namespace

namespace {

// Hostile arguments of every kind end in a result or a report, never a crash or a hang.
TEST_F(script_math, EveryFunctionSurvivesHostileArguments) {
    // Eight samples: NaN, both infinities, huge finite values of both signs, negative zero, an
    // empty string and a non-numeric string.
    const RValue samples[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, -0.0, "", "x1"};
    const int first = function_index("is_real");
    const int last = function_index("string_count");
    // A difference of 59 means 60 functions with consecutive indexes from is_real to string_count;
    // the loop below walks that range.
    ASSERT_EQ(last - first, 59); // the table is registered in one piece
    for (int f = first; f <= last; ++f) {
        const RFunctionEntry& e = function_entry(f);
        // Functions taking any number of arguments are tried with 3.
        int argc = e.argument_count == kAnyArgumentCount ? 3 : e.argument_count;
        // There are 8^argc combinations, e.g. 8^4 = 4096 calls for point_direction.
        size_t combinations = 1;
        for (int i = 0; i < argc; ++i)
            combinations *= std::size(samples);
        for (size_t k = 0; k < combinations; ++k) {
            RValue argv[kMaxArguments];
            // k is read as base-8 digits, one digit choosing the sample for each argument, so
            // every combination is visited once.
            for (size_t i = 0, rest = k; i < static_cast<size_t>(argc); ++i) {
                argv[i] = samples[rest % std::size(samples)];
                rest /= std::size(samples);
            }
            RValue result;
            // The result is discarded: the test passes as long as every call returns. The instance
            // arguments are null, as in call_builtin.
            e.handler(nullptr, nullptr, argc, result, argv);
        }
    }
}

} // namespace
