#pragma once
// How the debugger shows values: the value text of a watch or variable, and the line of a
// variable in the information windows.
#include "runner/script/value.h"

#include <string>
#include <string_view>

// A string unchanged. A real as a whole number when it lies within 1e-12 of one; else with the
// fewest of 2, 4, 6 or 8 decimals that carry it to within 1e-12, or with 10 decimals. Decimals
// are rounded to 10 significant digits; a whole part of more than 10 digits gives scientific
// notation.
std::string display_value(const RValue& value);
std::string display_real(double v);

// "name:" padded with spaces to 20 characters, the value text, "\r\n"; zero bytes dropped.
std::string variable_line(std::string_view name, std::string_view value_text);
