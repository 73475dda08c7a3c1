#pragma once
// The string functions of the language: conversions between reals and text, searching,
// copying, editing and filtering strings.

// Registered by register_math_functions, right after the numeric functions.
void register_string_functions();
