#pragma once
// How the data structures compare values: the tolerant order every search and sort uses, set by
// ds_set_precision, and the exact order beneath it that their indexes keep.
#include "runner/datastructures/datastructures_state.h"
#include "runner/script/value.h"

// Strings compare by their bytes; a real is smaller than any string; two reals are equal when
// they lie within the precision of each other (with precision 0, within a relative 1e-12). NaN
// is equal to NaN and greater than every other real, so that every search and sort sees one
// consistent order.
inline double ds_precision() {
    return datastructures_state().precision;
}
void ds_set_precision(double precision);
// Two reals when the fast test below cannot decide: NaN and the precision 0.
int ds_compare_reals_slow(double x, double y);
// Strings and mixed kinds (and reals, through the function above).
int ds_compare_slow(const RValue& a, const RValue& b);
// -1, 0 or 1. Two ordinary reals with a nonzero precision are the common case of every search
// and take the inline path.
inline int ds_compare_reals(double x, double y) {
    const double precision = ds_precision();
    if (precision > 0) {
        const double d = x - y;
        if (d > precision) return 1;
        if (d < -precision) return -1;
        if (d == d) return 0; // NaN falls through to the full rules
    }
    return ds_compare_reals_slow(x, y);
}
inline int ds_compare(const RValue& a, const RValue& b) {
    if (a.is_real() && b.is_real()) return ds_compare_reals(a.real(), b.real());
    return ds_compare_slow(a, b);
}
inline bool ds_equal(const RValue& a, const RValue& b) {
    return ds_compare(a, b) == 0;
}
// The exact order beneath ds_compare (no tolerance): reals by value with NaN last, then strings.
// Indexes use it; where the tolerance could make a result differ from the exact order, the
// structures check for that and take the slow, literal path.
bool ds_exact_less(const RValue& a, const RValue& b);
