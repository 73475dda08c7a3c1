#pragma once
// Conversions between reals and text as the language makes them: the text string() gives for
// a real, fixed notation with a chosen number of decimals, and reading a number from text.
// All of them use '.' as the decimal point whatever the locale, so a game reads and writes the
// same text on every machine.
#include <cstddef>
#include <string>
#include <string_view>

// Decimals accepted by format_fixed; more than any double can carry.
constexpr int kMaxDecimals = 100;
// Enough for every double in fixed notation with kMaxDecimals decimals.
constexpr size_t kRealTextSize = 320 + kMaxDecimals;

// Writes x in fixed notation with the given decimals (0 .. kMaxDecimals) into buf, which holds
// kRealTextSize bytes; a result that shows only zeros carries no minus sign. Returns the length.
size_t format_fixed(double x, int decimals, char* buf);
// The text string() gives for a real: whole numbers in decimal digits, any other value in
// fixed notation with two decimals. Written into buf as format_fixed does.
size_t format_real(double x, char* buf);
std::string real_to_string(double x);

// Parses a decimal number with an optional sign and exponent; surrounding blanks are allowed
// and an empty text is 0. False when the text is no number.
bool parse_real(std::string_view s, double& out);

// Character classes of plain ASCII, independent of the locale.
inline bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
