/*
 * Implements the string built-ins: conversions between reals and text, searching, copying, editing
 * and filtering. Handlers read arguments through text_arg, int64_arg and similar helpers, and
 * those that build new text do it in the result's own buffer through begin_string. Positions are
 * 1-based, and 0 stands for not found. Lengths a script controls, the repeat count and the width
 * of string_format, are bounded by kMaxStringLength and raise a non-fatal action error when
 * exceeded.
 */
#include "runner/script/builtins_strings.h"

#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/value_text.h"

#include <algorithm>
#include <cstdint>

namespace {

// The longest string that string_repeat and string_format build; far beyond any game's need,
// it keeps a wild count from exhausting memory.
constexpr int64_t kMaxStringLength = int64_t(1) << 28;

// Makes the result an empty string and hands out its text to build in place, so that the
// buffer a reused result already holds is kept.
std::string& begin_string(RValue& result) {
    result.set_string(std::string_view());
    return result.str_mut();
}

// --- conversions ---------------------------------------------------------------------------

void f_real(HANDLER_PARAMETERS) {
    // A real passes through unchanged; only text is parsed.
    if (args[0].is_real()) {
        result.set_real(real_arg(args, 0));
        return;
    }
    double v = 0;
    // Text that parse_real rejects raises a non-fatal action error and leaves the result unset.
    if (parse_real(text_arg(args, 0), v))
        result.set_real(v);
    else
        action_error("Error in function real().", false);
}
void f_string(HANDLER_PARAMETERS) {
    if (args[0].is_string()) {
        result.set_string(std::string_view(text_arg(args, 0)));
        return;
    }
    char buf[kRealTextSize];
    // format_real writes into the stack buffer and returns the number of bytes used.
    result.set_string(std::string_view(buf, format_real(real_arg(args, 0), buf)));
}
void f_string_format(HANDLER_PARAMETERS) {
    // A string is returned as it is, without formatting or padding.
    if (args[0].is_string()) {
        result.set_string(std::string_view(text_arg(args, 0)));
        return;
    }
    // total is a minimum width filled with spaces on the left: if format_fixed yields the 4 bytes
    // 3.14, a total of 8 adds four spaces in front, and a total not above the text length, or
    // negative, adds none.
    int decimals = std::clamp(int_arg(args, 2), 0, kMaxDecimals);
    int64_t total = int64_arg(args, 1);
    if (total > kMaxStringLength) {
        action_error("Error in function string_format().", false);
        return;
    }
    char buf[kRealTextSize];
    size_t len = format_fixed(real_arg(args, 0), decimals, buf);
    std::string& s = begin_string(result);
    if (total > static_cast<int64_t>(len)) s.append(static_cast<size_t>(total) - len, ' ');
    s.append(buf, len);
}
void f_chr(HANDLER_PARAMETERS) {
    // Only the low 8 bits are kept: chr(321) gives the same byte as chr(65), 'A'.
    char c = static_cast<char>(int64_arg(args, 0) & 0xFF);
    result.set_string(std::string_view(&c, 1));
}
void f_ord(HANDLER_PARAMETERS) {
    const std::string& s = text_arg(args, 0);
    // The byte is read as unsigned, so codes 128 to 255 come out positive; an empty string gives
    // 0.
    result.set_real(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

// --- searching and copying -----------------------------------------------------------------

void f_string_length(HANDLER_PARAMETERS) {
    // Counts bytes, not characters.
    result.set_real(static_cast<double>(text_arg(args, 0).size()));
}
void f_string_pos(HANDLER_PARAMETERS) {
    const std::string& sub = text_arg(args, 0);
    // The substring comes first, then the text; string_pos('lo', 'hello') finds index 3 and
    // returns 4. An empty substring counts as not found rather than matching at 1.
    size_t at = sub.empty() ? std::string::npos : text_arg(args, 1).find(sub);
    result.set_real(at == std::string::npos ? 0 : static_cast<double>(at + 1));
}

// Up to count bytes of s from the 1-based index (below 1 counts as 1).
std::string_view copy_of(const std::string& s, int64_t index, int64_t count) {
    // Example: copy_of('hello', 2, 3) gives 'ell'. substr cuts a count running past the end; an
    // index past the end or a count of 0 or less gives empty.
    int64_t i = std::max<int64_t>(index, 1);
    if (count <= 0 || i > static_cast<int64_t>(s.size())) return {};
    return std::string_view(s).substr(static_cast<size_t>(i - 1), static_cast<size_t>(count));
}
void f_string_copy(HANDLER_PARAMETERS) {
    result.set_string(copy_of(text_arg(args, 0), int64_arg(args, 1), int64_arg(args, 2)));
}
void f_string_char_at(HANDLER_PARAMETERS) {
    // An index of 0 or below reads the first byte, since copy_of treats it as 1.
    result.set_string(copy_of(text_arg(args, 0), int64_arg(args, 1), 1));
}
void f_string_count(HANDLER_PARAMETERS) {
    const std::string& sub = text_arg(args, 0);
    const std::string& s = text_arg(args, 1);
    int count = 0;
    // Each search resumes after the previous match, so matches never overlap: 'aa' in 'aaaa'
    // counts 2, not 3. An empty substring counts 0.
    if (!sub.empty())
        for (size_t at = s.find(sub); at != std::string::npos; at = s.find(sub, at + sub.size()))
            ++count;
    result.set_real(count);
}

// --- editing -------------------------------------------------------------------------------

void f_string_delete(HANDLER_PARAMETERS) {
    const std::string& s = text_arg(args, 0);
    int64_t i = int64_arg(args, 1);
    int64_t n = int64_arg(args, 2);
    std::string& out = begin_string(result);
    out.assign(s);
    // The copy is made first, so a bad index or count returns the text unchanged; erase trims n at
    // the end, so string_delete('hello', 2, 10) gives 'h'.
    if (i >= 1 && i <= static_cast<int64_t>(s.size()) && n > 0)
        out.erase(static_cast<size_t>(i - 1), static_cast<size_t>(n));
}
void f_string_insert(HANDLER_PARAMETERS) {
    const std::string& sub = text_arg(args, 0);
    const std::string& s = text_arg(args, 1);
    // Clamped to 1 .. length + 1: 0 inserts at the front, a large index appends.
    // string_insert('X', 'abc', 2) gives 'a' + 'X' + 'bc' = 'aXbc'.
    int64_t i = std::clamp<int64_t>(int64_arg(args, 2), 1, static_cast<int64_t>(s.size()) + 1);
    std::string& out = begin_string(result);
    out.reserve(s.size() + sub.size());
    out.append(s, 0, static_cast<size_t>(i - 1)).append(sub).append(s, static_cast<size_t>(i - 1));
}

template <char (*Map)(char)> void map_string(RValue& result, const std::string& s) {
    std::string& out = begin_string(result);
    out.assign(s);
    for (char& c : out)
        c = Map(c);
}
char to_lower(char c) {
    // Only ASCII letters change, by 32, the distance between the two cases; other bytes, including
    // those above 127, pass through.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char to_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
void f_string_lower(HANDLER_PARAMETERS) {
    map_string<to_lower>(result, text_arg(args, 0));
}
void f_string_upper(HANDLER_PARAMETERS) {
    map_string<to_upper>(result, text_arg(args, 0));
}

void f_string_repeat(HANDLER_PARAMETERS) {
    const std::string& s = text_arg(args, 0);
    // A negative count acts as 0.
    int64_t n = std::max<int64_t>(int64_arg(args, 1), 0);
    // Dividing instead of multiplying keeps the test from overflowing: a 10-byte text may repeat
    // at most 268435456 / 10 = 26843545 times.
    if (!s.empty() && n > kMaxStringLength / static_cast<int64_t>(s.size())) {
        action_error("Error in function string_repeat().", false);
        return;
    }
    std::string& out = begin_string(result);
    // An empty text gives an empty result whatever the count.
    if (!s.empty()) {
        out.reserve(s.size() * static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i)
            out.append(s);
    }
}

template <bool (*Keep)(char)> void filter_string(RValue& result, const std::string& s) {
    std::string& out = begin_string(result);
    for (char c : s)
        if (Keep(c)) out += c;
}
bool is_ascii_letter_or_digit(char c) {
    return is_ascii_letter(c) || is_ascii_digit(c);
}
void f_string_letters(HANDLER_PARAMETERS) {
    filter_string<is_ascii_letter>(result, text_arg(args, 0));
}
void f_string_digits(HANDLER_PARAMETERS) {
    filter_string<is_ascii_digit>(result, text_arg(args, 0));
}
void f_string_lettersdigits(HANDLER_PARAMETERS) {
    filter_string<is_ascii_letter_or_digit>(result, text_arg(args, 0));
}

// Replaces the first (or every) occurrence of sub, scanning left to right; replacements are
// not scanned again. An empty sub matches nothing.
void replace(RValue& result, const std::string& s, const std::string& sub, const std::string& by,
             bool all) {
    std::string& out = begin_string(result);
    size_t from = 0;
    if (!sub.empty()) {
        // from marks the first byte of s not yet copied; each match copies the gap before it and
        // the replacement, then skips the match. replace_all('a.b.c', '.', '-') appends 'a-',
        // 'b-', then the tail 'c'.
        for (size_t at; (at = s.find(sub, from)) != std::string::npos;) {
            out.append(s, from, at - from).append(by);
            from = at + sub.size();
            if (!all) break;
        }
    }
    out.append(s, from);
}
void f_string_replace(HANDLER_PARAMETERS) {
    // Arguments are the text, then the substring, then its replacement.
    replace(result, text_arg(args, 0), text_arg(args, 1), text_arg(args, 2), false);
}
void f_string_replace_all(HANDLER_PARAMETERS) {
    replace(result, text_arg(args, 0), text_arg(args, 1), text_arg(args, 2), true);
}

constexpr RFunctionEntry kStringFunctions[] = {
    {"real", f_real, 1},
    {"string", f_string, 1},
    {"string_format", f_string_format, 3},
    {"chr", f_chr, 1},
    {"ord", f_ord, 1},
    {"string_length", f_string_length, 1},
    {"string_pos", f_string_pos, 2},
    {"string_copy", f_string_copy, 3},
    {"string_char_at", f_string_char_at, 2},
    {"string_delete", f_string_delete, 3},
    {"string_insert", f_string_insert, 3},
    {"string_lower", f_string_lower, 1},
    {"string_upper", f_string_upper, 1},
    {"string_repeat", f_string_repeat, 2},
    {"string_letters", f_string_letters, 1},
    {"string_digits", f_string_digits, 1},
    {"string_lettersdigits", f_string_lettersdigits, 1},
    {"string_replace", f_string_replace, 3},
    {"string_replace_all", f_string_replace_all, 3},
    {"string_count", f_string_count, 2},
};

} // namespace

void register_string_functions() {
    register_functions(kStringFunctions);
}
