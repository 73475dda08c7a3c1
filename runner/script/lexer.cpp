#include "runner/script/lexer.h"

#include <cstring>

namespace {

struct Keyword {
    const char* text;
    TokenKind kind;
};

const Keyword kKeywords[] = {
    {"begin", TK_BEGIN},
    {"end", TK_END},
    {"if", TK_IF},
    {"then", TK_THEN},
    {"else", TK_ELSE},
    {"while", TK_WHILE},
    {"do", TK_DO},
    {"for", TK_FOR},
    {"until", TK_UNTIL},
    {"repeat", TK_REPEAT},
    {"exit", TK_EXIT},
    {"break", TK_BREAK},
    {"continue", TK_CONTINUE},
    {"with", TK_WITH},
    {"return", TK_RETURN},
    {"switch", TK_SWITCH},
    {"case", TK_CASE},
    {"default", TK_DEFAULT},
    {"var", TK_VAR},
    {"globalvar", TK_GLOBALVAR},
    {"and", TK_AND},
    {"or", TK_OR},
    {"not", TK_NOT},
    {"div", TK_DIV},
    {"mod", TK_MOD},
    {"xor", TK_XOR},
};

// Two-character operators are tried before any single character.
const Keyword kPairs[] = {
    {":=", TK_ASSIGN},       {"+=", TK_PLUS_ASSIGN},   {"-=", TK_MINUS_ASSIGN},
    {"*=", TK_TIMES_ASSIGN}, {"/=", TK_DIVIDE_ASSIGN}, {"&&", TK_AND},
    {"||", TK_OR},           {"<=", TK_LESS_EQUAL},    {"==", TK_EQUAL},
    {"!=", TK_NOT_EQUAL},    {"<>", TK_NOT_EQUAL},     {">=", TK_GREATER_EQUAL},
    {"|=", TK_OR_ASSIGN},    {"&=", TK_AND_ASSIGN},    {"^=", TK_XOR_ASSIGN},
    {"<<", TK_SHIFT_LEFT},   {">>", TK_SHIFT_RIGHT},   {"^^", TK_XOR},
};

TokenKind single_char_kind(char c) {
    switch (c) {
    case '!':
        return TK_NOT;
    case '&':
        return TK_BIT_AND;
    case '(':
        return TK_LPAREN;
    case ')':
        return TK_RPAREN;
    case '*':
        return TK_TIMES;
    case '+':
        return TK_PLUS;
    case ',':
        return TK_COMMA;
    case '-':
        return TK_MINUS;
    case '.':
        return TK_DOT;
    case '/':
        return TK_DIVIDE;
    case ':':
        return TK_COLON;
    case ';':
        return TK_SEMICOLON;
    case '<':
        return TK_LESS;
    case '=':
        return TK_ASSIGN;
    case '>':
        return TK_GREATER;
    case '[':
        return TK_LBRACKET;
    case ']':
        return TK_RBRACKET;
    case '^':
        return TK_BIT_XOR;
    case '{':
        return TK_BEGIN;
    case '|':
        return TK_BIT_OR;
    case '}':
        return TK_END;
    case '~':
        return TK_BIT_NOT;
    default:
        return TK_BAD;
    }
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

bool tokenize(std::string_view t, RTokenList1& out,
              void (*report)(void* ctx, int position, const char* message), void* ctx) {
    out.clear();
    const size_t n = t.size();
    size_t i = 0; // 0-based here; positions are reported 1-based
    auto at = [&](size_t k) -> char { return k < n ? t[k] : '\0'; };
    for (;;) {
        while (i < n && static_cast<unsigned char>(t[i]) <= 32)
            ++i;
        if (i >= n) {
            out.push_back({TK_EOF, {}, static_cast<int32_t>(i + 1)});
            return true;
        }
        const int32_t pos = static_cast<int32_t>(i + 1);
        const char c = t[i];
        if (c == '/' && at(i + 1) == '/') {
            while (i < n && t[i] != '\r' && t[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && at(i + 1) == '*') {
            // The search starts on the opening '/', so "/*/" is a whole comment.
            while (i + 1 < n && !(t[i] == '*' && t[i + 1] == '/'))
                ++i;
            i += 2;
            continue;
        }
        if (is_letter(c)) {
            size_t s = i;
            while (i < n && (is_letter(t[i]) || is_digit(t[i])))
                ++i;
            std::string_view word = t.substr(s, i - s);
            int32_t kind = TK_IDENTIFIER;
            for (const Keyword& k : kKeywords)
                if (word == k.text) kind = k.kind;
            out.push_back({kind, word, pos});
            continue;
        }
        if (is_digit(c) || c == '$' || (c == '.' && is_digit(at(i + 1)))) {
            size_t s = i;
            if (c == '$') {
                ++i;
                while (i < n && is_hex(t[i]))
                    ++i;
            } else {
                while (i < n && (is_digit(t[i]) || t[i] == '.'))
                    ++i;
            }
            out.push_back({TK_NUMBER, t.substr(s, i - s), pos});
            continue;
        }
        if (c == '\'' || c == '"') {
            size_t s = i + 1;
            size_t e = t.find(c, s);
            if (e == std::string_view::npos) e = n;
            out.push_back({TK_STRING, t.substr(s, e - s), pos});
            i = e + 1;
            continue;
        }
        int32_t kind = TK_BAD;
        for (const Keyword& k : kPairs) {
            if (c == k.text[0] && at(i + 1) == k.text[1]) {
                kind = k.kind;
                i += 2;
                break;
            }
        }
        if (kind == TK_BAD) {
            kind = single_char_kind(c);
            if (kind == TK_BAD) {
                report(ctx, pos, "Unexpected symbol.");
                return false;
            }
            ++i;
        }
        out.push_back({kind, {}, pos});
    }
}
