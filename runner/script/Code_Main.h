#pragma once
// Compiled code objects: source text compiled once and executed with a self and an other.
#include "runner/script/Variable_Class.h"

#include <string_view>

// Compiles text as an expression and executes it quietly with a temporary blank instance as
// self and other; false when it does not compile or fails to run. Used for game constants.
bool evaluate_expression_quietly(std::string_view text, RValue& out);
