#include "runner/script/lexer.h"

#include "runner/script/value_text.h"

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
    return is_ascii_letter(c) || c == '_';
}
bool is_hex(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads the text from left to right, one token at a time; every token kind has its own rule.
class Lexer {
  public:
    Lexer(std::string_view text, RTokenList1& out) : m_t(text), m_out(out) {}

    // tokens -> { blanks | comment | token } EOF
    // Returns 0 when the whole text was read, else the 1-based position of the byte that
    // starts no token.
    int32_t run() {
        for (;;) {
            skip_blanks();
            if (m_i >= m_t.size()) {
                m_out.push_back({TK_EOF, {}, position()});
                return 0;
            }
            if (!comment() && !word() && !number() && !string() && !symbol()) return position();
        }
    }

  private:
    char at(size_t k) const { return k < m_t.size() ? m_t[k] : '\0'; }
    int32_t position() const { return static_cast<int32_t>(m_i + 1); }
    // The token that started at start and ends here.
    std::string_view taken(size_t start) const { return m_t.substr(start, m_i - start); }

    // Space and every control character (all bytes up to 32) separate tokens, so text from
    // any editor reads the same, whatever its line ends and tabs.
    void skip_blanks() {
        while (m_i < m_t.size() && static_cast<unsigned char>(m_t[m_i]) <= 32)
            ++m_i;
    }

    // comment -> "//" { byte } line end | "/*" { byte } "*/"
    bool comment() {
        if (m_t[m_i] != '/') return false;
        if (at(m_i + 1) == '/') {
            while (m_i < m_t.size() && m_t[m_i] != '\r' && m_t[m_i] != '\n')
                ++m_i;
            return true;
        }
        if (at(m_i + 1) == '*') {
            // The search starts on the opening '/', so "/*/" is a whole comment.
            while (m_i + 1 < m_t.size() && !(m_t[m_i] == '*' && m_t[m_i + 1] == '/'))
                ++m_i;
            m_i += 2;
            return true;
        }
        return false;
    }

    // word -> letter { letter | digit }      (a keyword, else an identifier)
    bool word() {
        if (!is_letter(m_t[m_i])) return false;
        const int32_t pos = position();
        const size_t start = m_i;
        while (m_i < m_t.size() && (is_letter(m_t[m_i]) || is_ascii_digit(m_t[m_i])))
            ++m_i;
        std::string_view text = taken(start);
        int32_t kind = TK_IDENTIFIER;
        for (const Keyword& k : kKeywords)
            if (text == k.text) kind = k.kind;
        m_out.push_back({kind, text, pos});
        return true;
    }

    // number -> digit { digit | "." } | "." digit { digit | "." } | "$" { hex digit }
    bool number() {
        const char c = m_t[m_i];
        if (!(is_ascii_digit(c) || c == '$' || (c == '.' && is_ascii_digit(at(m_i + 1)))))
            return false;
        const int32_t pos = position();
        const size_t start = m_i;
        if (c == '$') {
            ++m_i;
            while (m_i < m_t.size() && is_hex(m_t[m_i]))
                ++m_i;
        } else {
            while (m_i < m_t.size() && (is_ascii_digit(m_t[m_i]) || m_t[m_i] == '.'))
                ++m_i;
        }
        m_out.push_back({TK_NUMBER, taken(start), pos});
        return true;
    }

    // string -> '"' { byte } '"' | "'" { byte } "'"     (an unclosed string runs to the end)
    bool string() {
        const char quote = m_t[m_i];
        if (quote != '\'' && quote != '"') return false;
        const size_t start = m_i + 1;
        size_t end = m_t.find(quote, start);
        if (end == std::string_view::npos) end = m_t.size();
        m_out.push_back({TK_STRING, m_t.substr(start, end - start), position()});
        m_i = end + 1;
        return true;
    }

    // symbol -> two-byte operator | one-byte operator     (the longer one wins)
    bool symbol() {
        const char c = m_t[m_i];
        const int32_t pos = position();
        for (const Keyword& k : kPairs) {
            if (c == k.text[0] && at(m_i + 1) == k.text[1]) {
                m_out.push_back({k.kind, {}, pos});
                m_i += 2;
                return true;
            }
        }
        const int32_t kind = single_char_kind(c);
        if (kind == TK_BAD) return false;
        m_out.push_back({kind, {}, pos});
        ++m_i;
        return true;
    }

    std::string_view m_t;
    RTokenList1& m_out;
    size_t m_i = 0; // 0-based here; positions are 1-based
};

} // namespace

bool tokenize(std::string_view t, RTokenList1& out,
              void (*report)(void* ctx, int position, const char* message), void* ctx) {
    out.clear();
    const int32_t bad = Lexer(t, out).run();
    if (bad == 0) return true;
    report(ctx, bad, "Unexpected symbol.");
    return false;
}
