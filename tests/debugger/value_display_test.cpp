// How the debugger shows values and variable lines.
#include <gtest/gtest.h>

#include "runner/debugger/value_display.h"

TEST(value_display, RealsShowTheFewestDecimalsThatCarryThem) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3"},
        {-7.0, "-7"},
        {0.0, "0"},
        {-0.0, "0"},
        {4.0 + 1e-13, "4"}, // within 1e-12 of a whole number
        {-4.0 - 1e-13, "-4"},
        {0.5, "0.50"},
        {2.5000000001, "2.5000000000"}, // ten significant digits
        {1.5, "1.50"},
        {0.1, "0.10"},
        {-0.25, "-0.25"},
        {0.125, "0.1250"},
        {0.000001, "0.000001"},
        {0.00000125, "0.00000125"},
        {1.0 / 3.0, "0.3333333333"},
        {2.0 / 3.0, "0.6666666667"},
        // Ten significant digits: the decimals beyond them read as zeros.
        {123.4567890123456, "123.4567890000"},
        {1e15, "1000000000000000"},
        // Beyond 64-bit whole numbers and with a whole part of more than ten digits.
        {1e30, "1.000000000E+30"},
        {12345678901.5, "1.234567890E+10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display_real(c.value), c.text) << c.value;
}

TEST(value_display, StringsShowUnchanged) {
    EXPECT_EQ(display_value(RValue("a b  ")), "a b  ");
    EXPECT_EQ(display_value(RValue("")), "");
    EXPECT_EQ(display_value(RValue(2.0)), "2");
}

TEST(value_display, VariableLinesPadNamesAndDropZeroBytes) {
    EXPECT_EQ(variable_line("x", "32"), "x:                  32\r\n");
    const std::string long_name(25, 'n');
    EXPECT_EQ(variable_line(long_name, "1"), long_name + ":1\r\n");
    EXPECT_EQ(variable_line("s", std::string("a\0b", 3)), "s:                  ab\r\n");
}
