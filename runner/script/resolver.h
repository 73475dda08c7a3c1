#pragma once
// Resolution: literals get their values and identifiers become functions, constants or
// variables, all at compile time.
#include "runner/script/lexer.h"
#include "runner/script/value.h"

#include <vector>

class CCode;

enum ResolvedKind : int32_t { RK_CONSTANT = 5, RK_FUNCTION = 6, RK_VARIABLE = 7 };

struct RToken2 {
    int32_t kind;  // RK_* or the lexer's kind for keywords and operators
    int32_t index; // function index or variable id
    RValue value;  // the constant
    int32_t position;
};

using RTokenList2 = std::vector<RToken2>;

// The value of a number token: "$" starts hexadecimal; further points change nothing.
double number_value(std::string_view text);

bool resolve(CCode& code, const RTokenList1& tokens, RTokenList2& out);
