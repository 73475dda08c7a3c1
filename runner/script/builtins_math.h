#pragma once
// The value, random-number and numeric functions of the language.

// Registers the value, random and numeric functions, then the string functions
// (builtins_strings.h): their function indexes follow each other in that order.
void register_math_functions();
