// The constant table: built-in values, newest-first lookup, resource names first, game constants.
#include "tests/script/registry_support.h"

#include "runner/script/constants.h"

#include <cmath>

namespace {

// The built-ins are registered only while ef_snow is missing, so every test can call this in any
// order and the table is filled once. ef_snow is also among the expected values below.
void ensure_constants() {
    RValue v;
    if (!constant_value("ef_snow", v)) register_builtin_constants();
}

// A missing name, or a value that is not a real, fails the current test with the name shown. The
// function still returns v.real(), so the caller goes on.
double constant(const char* name) {
    RValue v;
    EXPECT_TRUE(constant_value(name, v)) << name;
    EXPECT_TRUE(v.is_real()) << name;
    return v.real();
}

// Each row ties a name to its number. c_silver and c_ltgray both give 12632256, so two names may
// share one value.
TEST(script_constants, BuiltinValues) {
    ensure_constants();
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"self", -1},
        {"local", -7},
        {"true", 1},
        {"pi", 3.141592653589793},
        {"pr_trianglefan", 6},
        {"c_aqua", 16776960},
        {"c_orange", 4235519},
        {"c_silver", 12632256},
        {"c_ltgray", 12632256},
        {"bm_zero", 1},
        {"bm_src_alpha_sat", 11},
        {"se_equalizer", 64},
        {"fa_archive", 32},
        {"mb_any", -1},
        {"vk_return", 13},
        {"vk_f12", 123},
        {"vk_numpad9", 105},
        {"vk_ralt", 165},
        {"ev_keyrelease", 10},
        {"ev_joystick1_button8", 28},
        {"ev_joystick2_left", 31},
        {"ev_mouse_wheel_down", 61},
        {"ev_user15", 25},
        {"ev_close_button", 30},
        {"ev_step_end", 2},
        {"dll_stdcall", 1},
        {"cr_arrrow", -2},
        {"cr_size_all", -22},
        {"pt_shape_snow", 13},
        {"ps_change_motion", 2},
        {"ef_snow", 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(constant(c.name), c.value) << c.name;
    // The value must equal M_PI exactly, not just to the printed digits.
    EXPECT_EQ(constant("pi"), M_PI);
    RValue v;
    // Lookup is case-sensitive: c_Red is absent although c_red gives 255 further down. vk_f13 is
    // absent because the function keys end at vk_f12.
    EXPECT_FALSE(constant_value("c_Red", v));
    EXPECT_FALSE(constant_value("vk_f13", v));
}

// The second definition wins on lookup, and it may change the value's type, here from a real to a
// string.
TEST(script_constants, LaterDefinitionsHideEarlierOnes) {
    ensure_constants();
    define_constant("constant_test_hidden", RValue(1.0));
    define_constant("constant_test_hidden", RValue("two"));
    RValue v;
    ASSERT_TRUE(constant_value("constant_test_hidden", v));
    EXPECT_EQ(v.str(), "two");
}

// Knows only c_red, at index 4. Every other name returns false, so the lookup falls through to the
// constant table.
bool resources(std::string_view name, int& index) {
    if (name != "c_red") return false;
    index = 4;
    return true;
}

// While this lookup is installed, c_red gives its resource index 4 instead of the colour. c_blue,
// which the lookup does not know, still gives the built-in value. Passing nullptr removes the
// lookup, and c_red is 255 again.
TEST(script_constants, ResourceNamesComeFirst) {
    ensure_constants();
    set_resource_index_lookup(resources);
    EXPECT_EQ(constant("c_red"), 4);
    EXPECT_EQ(constant("c_blue"), 16711680);
    set_resource_index_lookup(nullptr);
    EXPECT_EQ(constant("c_red"), 255);
}

// The ui from ErrorWatch collects the user-facing messages that these tests count and compare.
class script_game_constants : public ErrorWatch {};

// Each refused name gives exactly one message. The expected text drops two characters when the
// name starts with a space, so "  " shows as an empty name. Spaces at the ends are trimmed before
// the name is judged.
TEST_F(script_game_constants, InvalidNamesAreRefused) {
    const char* names[] = {"", "  ", "1abc", "a-b", "a b", "\xe4x"};
    for (const char* name : names) {
        ui->messages.clear();
        EXPECT_FALSE(define_game_constant(name, "1")) << name;
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0], "Constant name " +
                                       std::string(name).substr(name[0] == ' ' ? 2 : 0) +
                                       " is not valid.");
    }
}

} // namespace

namespace {

// Game constants compile their value as an expression and may use earlier constants.
TEST_F(script_game_constants, ValuesAreEvaluatedExpressions) {
    // The functions the values call must be registered before any value is compiled.
    ensure_constants();
    ensure_math_functions();
    // Spaces, tabs and line ends around the name are trimmed, since the constant is found later as
    // plain gc_test_two_pi. gc_test_half then reads it: 2π / 4 = π / 2.
    EXPECT_TRUE(define_game_constant(" \tgc_test_two_pi\r\n", "2 * pi"));
    EXPECT_TRUE(define_game_constant("gc_test_half", "gc_test_two_pi / 4"));
    EXPECT_TRUE(define_game_constant("gc_test_text", "string_upper(\"abc\")"));
    EXPECT_TRUE(define_game_constant("gc_test_empty", "")); // an empty expression is 0
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(constant("gc_test_two_pi"), 6.283185307179586);
    EXPECT_EQ(constant("gc_test_half"), M_PI / 2);
    EXPECT_EQ(constant("gc_test_empty"), 0);
    RValue v;
    ASSERT_TRUE(constant_value("gc_test_text", v));
    EXPECT_EQ(v.str(), "ABC");

    // Each bad value fails with exactly one message, and the name stays undefined afterwards. A
    // failed definition leaves nothing behind, even after several attempts under the same name.
    const char* bad_values[] = {"2 +", "\"a\" - 1", "no_such_function(1)"};
    for (const char* value : bad_values) {
        ui->messages.clear();
        EXPECT_FALSE(define_game_constant("gc_test_bad", value)) << value;
        ASSERT_EQ(ui->messages.size(), 1u) << value;
        EXPECT_EQ(ui->messages[0], "Value for constant gc_test_bad is not valid.");
        EXPECT_FALSE(constant_value("gc_test_bad", v));
    }
}

} // namespace
