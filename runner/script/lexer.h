#pragma once
// The lexer: cuts source text into keywords, identifiers, numbers, strings and operators.
// Token kinds double as the operator codes of the tree and of expression evaluation.
#include <cstdint>
#include <string_view>
#include <vector>

enum TokenKind : int32_t {
    TK_EOF = -2,
    TK_BAD = -1,
    TK_IDENTIFIER = 0,
    TK_NUMBER = 1,
    TK_STRING = 2,
    TK_BEGIN = 11, // begin {
    TK_END = 12,   // end }
    TK_IF = 13,
    TK_THEN = 14,
    TK_ELSE = 15,
    TK_WHILE = 16,
    TK_DO = 17,
    TK_FOR = 18,
    TK_UNTIL = 19,
    TK_REPEAT = 20,
    TK_EXIT = 21,
    TK_BREAK = 22,
    TK_CONTINUE = 23,
    TK_WITH = 24,
    TK_RETURN = 25,
    TK_SWITCH = 26,
    TK_CASE = 27,
    TK_DEFAULT = 28,
    TK_VAR = 29,
    TK_GLOBALVAR = 30,
    TK_ASSIGN = 101, // = :=  (equality inside expressions)
    TK_PLUS_ASSIGN = 102,
    TK_MINUS_ASSIGN = 103,
    TK_TIMES_ASSIGN = 104,
    TK_DIVIDE_ASSIGN = 105,
    TK_LPAREN = 106,
    TK_RPAREN = 107,
    TK_SEMICOLON = 108,
    TK_COMMA = 109,
    TK_LBRACKET = 110,
    TK_RBRACKET = 111,
    TK_DOT = 112,
    TK_COLON = 113,
    TK_OR_ASSIGN = 114,
    TK_AND_ASSIGN = 115,
    TK_XOR_ASSIGN = 116,
    TK_AND = 201, // and &&
    TK_OR = 202,  // or ||
    TK_NOT = 203, // not !
    TK_LESS = 204,
    TK_LESS_EQUAL = 205,
    TK_EQUAL = 206,
    TK_NOT_EQUAL = 207, // != <>
    TK_GREATER_EQUAL = 208,
    TK_GREATER = 209,
    TK_PLUS = 210,
    TK_MINUS = 211,
    TK_TIMES = 212,
    TK_DIVIDE = 213,
    TK_DIV = 214,
    TK_MOD = 215,
    TK_XOR = 216, // xor ^^
    TK_BIT_OR = 217,
    TK_BIT_AND = 218,
    TK_BIT_XOR = 219,
    TK_BIT_NOT = 220,
    TK_SHIFT_LEFT = 221,
    TK_SHIFT_RIGHT = 222,
};

// One token. text points into the text given to tokenize() (for a string token: its
// contents without the quotes), so that text must outlive the list.
struct RToken1 {
    int32_t kind;
    std::string_view text;
    int32_t position; // 1-based; for a string, the opening quote
};

using RTokenList1 = std::vector<RToken1>;

// Tokenizes `text`, which must be the source with three spaces appended (the lexer reads
// one character past a token freely). Returns false after reporting "Unexpected symbol." to
// `report` with the 1-based position.
bool tokenize(std::string_view text, RTokenList1& out,
              void (*report)(void* ctx, int position, const char* message), void* ctx);
