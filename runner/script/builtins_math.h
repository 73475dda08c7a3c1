#pragma once
// The value, random-number and numeric functions of the language.
//
// The random generator and the real-to-text conversion that lived here have their own units;
// the includes stay until every caller outside runner/script names those headers itself.
#include "runner/script/random.h"
#include "runner/script/value_text.h"

// Registers the value, random and numeric functions, then the string functions
// (builtins_strings.h): their function indexes follow each other in that order.
void register_math_functions();
