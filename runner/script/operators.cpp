/*
 * Applies the language's prefix and infix operators to values and reports refusals through the
 * CCode at a source position. binary_operation tries the all-real path first through binary_reals.
 * It then tries the string and string cases, comparison and concatenation, and then a real count
 * times a string; anything else gets a per-operator refusal message. Each string result is checked
 * against kMaxStringLength before anything is appended.
 */
#include "runner/script/operators.h"

#include "runner/script/compiled_code.h"
#include "runner/script/lexer.h"

namespace {

// Codes with no case here, the comparisons among them, share the last message, so comparing a
// string with a real reads "Cannot compare arguments."
const char* refusal_message(int op) {
    switch (op) {
    case TK_AND:
        return "Wrong type of arguments for &&.";
    case TK_OR:
        return "Wrong type of arguments for ||.";
    case TK_XOR:
        return "Wrong type of arguments for ^^.";
    case TK_PLUS:
        return "Wrong type of arguments to +.";
    case TK_MINUS:
        return "Wrong type of arguments to -.";
    case TK_TIMES:
        return "Wrong type of arguments to *.";
    case TK_DIVIDE:
        return "Wrong type of arguments to /.";
    case TK_DIV:
        return "Wrong type of arguments to div.";
    case TK_MOD:
        return "Wrong type of arguments to mod.";
    case TK_BIT_OR:
        return "Wrong type of arguments for |.";
    case TK_BIT_AND:
        return "Wrong type of arguments for &.";
    case TK_BIT_XOR:
        return "Wrong type of arguments for ^.";
    case TK_SHIFT_LEFT:
        return "Wrong type of arguments for <<.";
    case TK_SHIFT_RIGHT:
        return "Wrong type of arguments for >>.";
    default:
        return "Cannot compare arguments.";
    }
}

// TK_ASSIGN counts as equality because = compares inside expressions; the range runs from TK_LESS
// to TK_GREATER, codes 204 to 209.
bool is_comparison(int op) {
    return op == TK_ASSIGN || (op >= TK_LESS && op <= TK_GREATER);
}

// The result is 1.0 or 0.0 so it can be stored straight into a real; the default case serves both
// = and ==.
double compare_strings(int op, const std::string& l, const std::string& r) {
    int c = l.compare(r); // byte order; a proper prefix is smaller
    switch (op) {
    case TK_LESS:
        return c < 0;
    case TK_LESS_EQUAL:
        return c <= 0;
    case TK_NOT_EQUAL:
        return c != 0;
    case TK_GREATER_EQUAL:
        return c >= 0;
    case TK_GREATER:
        return c > 0;
    default:
        return c == 0;
    }
}

// Reports the error and returns true when the length exceeds the limit, so a caller only has to
// return false when this returns true.
bool too_long(const CCode& code, int position, size_t length) {
    if (length <= kMaxStringLength) return false;
    code.error(position, "String too long.");
    return true;
}

} // namespace

bool unary_operation(const CCode& code, int position, int op, RValue& value) {
    // A string operand is refused before the operator is looked at, for every prefix operator
    // alike.
    if (!value.is_real()) {
        code.error(position, "Wrong type of arguments to unary operator.");
        return false;
    }
    double v = value.real();
    switch (op) {
    case TK_NOT:
        // Truth means at least 0.5, so not 0.4 gives 1 and not 0.5 gives 0.
        value.set_real(v < 0.5 ? 1.0 : 0.0);
        break;
    case TK_MINUS:
        value.set_real(-v);
        break;
    case TK_BIT_NOT:
        value.set_real(static_cast<double>(~round_to_int64(v)));
        break;
    default:
        break; // unary plus
    }
    return true;
}

bool binary_operation(const CCode& code, int position, int op, RValue& left, const RValue& right) {
    if (left.is_real() && right.is_real()) {
        double out;
        // binary_reals returns false for a zero divisor of /, div or mod; left keeps its old value
        // then.
        if (binary_reals(op, left.real(), right.real(), out)) {
            left.set_real(out);
            return true;
        }
        code.error(position, op == TK_MOD ? "Modulo by 0." : "Division by 0.");
        return false;
    }
    if (left.is_string() && right.is_string()) {
        if (is_comparison(op)) {
            left.set_real(compare_strings(op, left.str(), right.str()));
            return true;
        }
        // The combined length is checked before appending, so a refused concatenation leaves left
        // unchanged.
        if (op == TK_PLUS) {
            if (too_long(code, position, left.str().size() + right.str().size())) return false;
            left.str_mut() += right.str();
            return true;
        }
    } else if (left.is_real() && op == TK_TIMES) {
        // A count times a string repeats it.
        int64_t n = round_to_int64(left.real());
        const std::string& r = right.str();
        // A count of zero or less, or an empty string, gives the empty string without error: 0 *
        // "ab" and 3 * "" both give "".
        if (n <= 0 || r.empty()) {
            left.set_string(std::string());
            return true;
        }
        // Testing n on its own first keeps n * r.size() from overflowing; 1e15 * "a" is refused
        // before any multiplication.
        if (static_cast<uint64_t>(n) > kMaxStringLength ||
            too_long(code, position, static_cast<size_t>(n) * r.size())) {
            too_long(code, position, kMaxStringLength + 1);
            return false;
        }
        std::string s;
        // Reserving the exact length lets the copies be appended without regrowth; 3 * "ab"
        // reserves 6.
        s.reserve(static_cast<size_t>(n) * r.size());
        for (int64_t i = 0; i < n; ++i)
            s += r;
        left.set_string(std::move(s));
        return true;
    }
    // Reached for mixed kinds, and for two strings under any operator other than a comparison or
    // +.
    code.error(position, refusal_message(op));
    return false;
}
