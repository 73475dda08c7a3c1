/*
 * Implements the slow paths of the tolerant comparison and the exact order beneath it, reading the
 * precision from the global state.
 */
#include "runner/datastructures/ds_compare.h"

#include <algorithm>
#include <cmath>

void ds_set_precision(double precision) {
    // The sign is dropped, so -0.5 acts as 0.5; a precision of 0 selects the relative tolerance
    // below.
    datastructures_state().precision = std::fabs(precision);
}

int ds_compare_reals_slow(double x, double y) {
    if (x == y) return 0;
    const bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny) return nx && ny ? 0 : (nx ? 1 : -1);
    double tolerance = ds_precision();
    // For 3e6 and 3e6 + 1e-6 the tolerance is 3e-6, so they compare equal; near zero the floor of
    // 1e-12 applies.
    if (tolerance == 0) tolerance = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
    if (std::fabs(x - y) <= tolerance) return 0;
    return x < y ? -1 : 1;
}

int ds_compare_slow(const RValue& a, const RValue& b) {
    if (a.is_string() != b.is_string()) return a.is_string() ? 1 : -1;
    if (a.is_string()) {
        const int c = a.str().compare(b.str()); // byte order, like memcmp
        return (c > 0) - (c < 0);
    }
    // Reals of equal value compare equal whatever their string fields hold.
    return ds_compare_reals_slow(a.real(), b.real());
}

bool ds_exact_less(const RValue& a, const RValue& b) {
    if (a.is_string() != b.is_string()) return b.is_string();
    if (a.is_string()) return a.str() < b.str();
    const double x = a.real(), y = b.real();
    if (std::isnan(x)) return false;
    return std::isnan(y) || x < y;
}
