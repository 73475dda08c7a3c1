#pragma once
// Numeric, random-number and string functions of the language.
#include <cstdint>
#include <string>

void register_math_functions();

// The one random generator shared by everything that draws random numbers.
uint32_t& random_seed();
double random_draw_real();                // in [0, 1)
uint32_t random_draw_integer(uint32_t n); // in 0 .. n-1
void randomize_seed();                    // from the high-resolution counter

// The text string() gives for a real: whole numbers in decimal digits, any other value in
// fixed notation with two decimals, '.' as the decimal point.
std::string real_to_string(double x);
