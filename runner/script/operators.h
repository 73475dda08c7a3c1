#pragma once
// The operators of the language. Operators never convert between reals and strings: each
// accepts the kinds its table names and refuses the rest with its own message. The executor
// and the compiler's constant folding share these routines.
#include "runner/script/value.h"

#include <cmath>
#include <cstdint>

class CCode;

// Longest string an operator builds; beyond it the operation fails instead of exhausting
// memory ("a" * 1e15, or doubling a string in a loop).
constexpr size_t kMaxStringLength = size_t(1) << 27;

// Applies a prefix operator in place; errors are reported at `position` of `code`.
bool unary_operation(const CCode& code, int position, int op, RValue& value);
// Applies an infix operator; the result replaces left. On failure left is unchanged.
bool binary_operation(const CCode& code, int position, int op, RValue& left, const RValue& right);

// Truncation toward zero without a library call: below 2^52 a value converts to a 64-bit
// integer exactly; larger values (and infinities and NaN) are already what trunc gives. Inline
// always: `mod` and `div` in a loop otherwise pay a call for three instructions.
[[gnu::always_inline]] inline double truncate_real(double v) {
    if (v > -4503599627370496.0 && v < 4503599627370496.0)
        return static_cast<double>(static_cast<int64_t>(v));
    return v;
}

// A comparison operator on two reals. The difference is compared with 0 (two infinities of
// the same sign are not equal, as their difference is not a number); for < and > that gives
// what comparing the two reals gives, so they compare directly.
[[gnu::always_inline]] inline bool compare_reals(int op, double l, double r) {
    switch (op) {
    case 204:
        return l < r;
    case 205:
        return (l - r) <= 0;
    case 101:
    case 206:
        return (l - r) == 0;
    case 207:
        return (l - r) != 0;
    case 208:
        return (l - r) >= 0;
    default: // 209
        return l > r;
    }
}

// The all-real case of binary_operation without any checks of kinds: true with the result,
// false for a zero divisor (the caller then takes the slow path, which reports it).
[[gnu::always_inline]] inline bool binary_reals(int op, double l, double r, double& out) {
    switch (op) {
    case 210:
        out = l + r;
        return true;
    case 211:
        out = l - r;
        return true;
    case 212:
        out = l * r;
        return true;
    case 213:
        if (r == 0) return false;
        out = l / r;
        return true;
    case 101:
    case 204:
    case 205:
    case 206:
    case 207:
    case 208:
    case 209:
        out = compare_reals(op, l, r) ? 1.0 : 0.0;
        return true;
    case 201:
        out = (l >= 0.5 && r >= 0.5) ? 1.0 : 0.0;
        return true;
    case 202:
        out = (l >= 0.5 || r >= 0.5) ? 1.0 : 0.0;
        return true;
    case 216:
        out = ((l >= 0.5) != (r >= 0.5)) ? 1.0 : 0.0;
        return true;
    case 214:
        if (r == 0) return false;
        out = truncate_real(l / r);
        return true;
    case 215:
        if (r == 0) return false;
        out = l - truncate_real(l / r) * r;
        return true;
    case 217:
        out = static_cast<double>(round_to_int64(l) | round_to_int64(r));
        return true;
    case 218:
        out = static_cast<double>(round_to_int64(l) & round_to_int64(r));
        return true;
    case 219:
        out = static_cast<double>(round_to_int64(l) ^ round_to_int64(r));
        return true;
    case 221: {
        int64_t n = round_to_int64(r);
        uint64_t v = static_cast<uint64_t>(round_to_int64(l));
        // Counts of 64 and more (and negative ones) shift everything out.
        out = static_cast<double>(static_cast<int64_t>(n >= 0 && n < 64 ? v << n : 0));
        return true;
    }
    case 222: {
        int64_t n = round_to_int64(r);
        uint64_t v = static_cast<uint64_t>(round_to_int64(l));
        out = static_cast<double>(n >= 0 && n < 64 ? v >> n : 0);
        return true;
    }
    default:
        return false;
    }
}
