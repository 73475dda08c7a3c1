/*
 * Implements the value, random and numeric built-ins as handlers that read their arguments through
 * real_arg and similar helpers and write one RValue result. Handlers whose computation can yield a
 * non-finite value go through checked, which reports a non-fatal action error and sets no result.
 * Angles are in degrees on a screen whose y axis points down, which is why point_direction and
 * lengthdir_y flip the vertical part. register_math_functions hands the kMathFunctions table to
 * the registry and then registers the string functions.
 */
#include "runner/script/builtins_math.h"

#include "runner/script/builtin_args.h"
#include "runner/script/builtins_strings.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/random.h"
#include "runner/script/value_text.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees are converted with this value of pi (the nearest double to it).
constexpr double kPi = 3.1415926535897932385;
// Results closer than this to an integer are snapped to it by lengthdir_x/lengthdir_y, so
// that right angles give exact zeros.
constexpr double kSnapDistance = 0.0001;

// Example: 10 * cos(90°) computes about 6e-16; nearbyint gives 0, the distance is below 0.0001, so
// 0 is returned, while 0.5 is left as it is.
double snap(double v) {
    double n = std::nearbyint(v);
    return std::fabs(v - n) < kSnapDistance ? n + 0.0 : v; // + 0.0 turns -0 into 0
}

// Functions whose computation can fault report it and leave the result at 0.
void checked(RValue& result, double v, const char* message) {
    // isfinite rejects both NaN (sqrt(-1), arccos(2)) and infinities (exp(1000), ln(0)), so domain
    // errors and overflows are reported the same way; the error is passed as not fatal.
    if (std::isfinite(v))
        result.set_real(v);
    else
        action_error(message, false);
}

// --- value and random functions ------------------------------------------------------------

void f_is_real(HANDLER_PARAMETERS) {
    set_bool(result, args[0].is_real());
}
void f_is_string(HANDLER_PARAMETERS) {
    set_bool(result, args[0].is_string());
}
void f_random(HANDLER_PARAMETERS) {
    // The argument scales one draw of the shared generator, so random(0) gives 0.
    result.set_real(real_arg(args, 0) * random_draw_real());
}
void f_random_set_seed(HANDLER_PARAMETERS) {
    // Only the low 32 bits of the argument are kept, so -1 is stored as 0xFFFFFFFF.
    random_seed() = static_cast<uint32_t>(int64_arg(args, 0));
}
void f_random_get_seed(HANDLER_PARAMETERS) {
    // Read back as a signed 32-bit value, so a seed set from -1 is reported as -1 again rather
    // than 4294967295.
    result.set_real(static_cast<int32_t>(random_seed()));
}
void f_randomize(HANDLER_PARAMETERS) {
    randomize_seed();
}
void f_choose(HANDLER_PARAMETERS) {
    // With no arguments the result is left as it is; otherwise the argument at an index drawn by
    // random_draw_integer with argc as its bound is copied whole, string or real.
    if (argc > 0) result = args[random_draw_integer(static_cast<uint32_t>(argc))];
}

// --- numeric functions ---------------------------------------------------------------------

// One handler of one real argument x: its result is expr, or for CHECKED_FUNCTION an error
// report when expr is not finite.
#define REAL_FUNCTION(name, expr)                                                                  \
    void name(HANDLER_PARAMETERS) {                                                                \
        double x = real_arg(args, 0);                                                              \
        result.set_real(expr);                                                                     \
    }
#define CHECKED_FUNCTION(name, expr, message)                                                      \
    void name(HANDLER_PARAMETERS) {                                                                \
        double x = real_arg(args, 0);                                                              \
        checked(result, expr, message);                                                            \
    }

REAL_FUNCTION(f_abs, std::fabs(x))
REAL_FUNCTION(f_sign, x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0))
REAL_FUNCTION(f_floor, std::floor(x))
REAL_FUNCTION(f_ceil, std::ceil(x))
REAL_FUNCTION(f_frac, x - std::trunc(x))
CHECKED_FUNCTION(f_sqrt, std::sqrt(x), "Error in function sqrt().")
REAL_FUNCTION(f_sqr, x* x)
CHECKED_FUNCTION(f_exp, std::exp(x), "Error in function exp().")
REAL_FUNCTION(f_round, std::nearbyint(x))
CHECKED_FUNCTION(f_ln, std::log(x), "Error in function ln().")
CHECKED_FUNCTION(f_log2, std::log2(x), "Error in function log2().")
CHECKED_FUNCTION(f_log10, std::log10(x), "Error in function log10().")
REAL_FUNCTION(f_sin, std::sin(x))
REAL_FUNCTION(f_cos, std::cos(x))
REAL_FUNCTION(f_tan, std::tan(x))
CHECKED_FUNCTION(f_arcsin, std::asin(x), "Error in function arcsin().")
CHECKED_FUNCTION(f_arccos, std::acos(x), "Error in function arccos().")
REAL_FUNCTION(f_arctan, std::atan(x))
REAL_FUNCTION(f_degtorad, x* kPi / 180.0)
REAL_FUNCTION(f_radtodeg, x * 180.0 / kPi)

#undef REAL_FUNCTION
#undef CHECKED_FUNCTION

void f_arctan2(HANDLER_PARAMETERS) {
    // The first argument is y and the second x, as atan2 takes them.
    checked(result, std::atan2(real_arg(args, 0), real_arg(args, 1)),
            "Error in function arctan2().");
}
void f_power(HANDLER_PARAMETERS) {
    // pow(-8, 1/3) is NaN and pow(0, -1) is infinite; both are reported.
    checked(result, std::pow(real_arg(args, 0), real_arg(args, 1)), "Error in function power().");
}
void f_logn(HANDLER_PARAMETERS) {
    // The base is the first argument: logn(2, 8) is ln 8 / ln 2 = 3. A base of 1 divides by ln 1 =
    // 0, and the resulting infinity or NaN is reported.
    checked(result, std::log(real_arg(args, 1)) / std::log(real_arg(args, 0)),
            "Error in function logn().");
}

// min and max keep the first argument while no later one beats it; a real is beaten by a
// smaller (larger) real field, a string by a smaller (larger) string field.
template <bool Less> void min_max(int argc, RValue& result, RValue* args) {
    // No arguments leave the result unchanged. Only a strict < or > moves best, so ties keep the
    // earlier argument; min(5, 2, 7) moves best to 2 and keeps it.
    if (argc == 0) return;
    int best = 0;
    for (int i = 1; i < argc; ++i) {
        const RValue& b = args[best];
        const RValue& a = args[i];
        bool beats = b.is_real() ? (Less ? a.real() < b.real() : a.real() > b.real())
                                 : (Less ? a.str() < b.str() : a.str() > b.str());
        if (beats) best = i;
    }
    result = args[best];
}
void f_min(HANDLER_PARAMETERS) {
    min_max<true>(argc, result, args);
}
void f_max(HANDLER_PARAMETERS) {
    min_max<false>(argc, result, args);
}

// Unlike min and max, these take exactly three reals and always produce a real.
void f_min3(HANDLER_PARAMETERS) {
    result.set_real(std::min(std::min(real_arg(args, 0), real_arg(args, 1)), real_arg(args, 2)));
}
void f_max3(HANDLER_PARAMETERS) {
    result.set_real(std::max(std::max(real_arg(args, 0), real_arg(args, 1)), real_arg(args, 2)));
}
void f_mean(HANDLER_PARAMETERS) {
    // The argc test leaves the result unchanged instead of dividing 0 by 0; mean(1, 2, 6) is 9 / 3
    // = 3.
    if (argc == 0) return;
    double sum = 0;
    for (int i = 0; i < argc; ++i)
        sum += real_arg(args, i);
    result.set_real(sum / argc);
}
// The first argument with fewer than half of all arguments below it and at least half at or
// below it: for an even count the lower middle value.
void f_median(HANDLER_PARAMETERS) {
    for (int i = 0; i < argc; ++i) {
        double v = real_arg(args, i);
        int below = 0, at_or_below = 0;
        for (int j = 0; j < argc; ++j) {
            below += real_arg(args, j) < v;
            at_or_below += real_arg(args, j) <= v;
        }
        // Example with 4, 1, 3, 2: for 4, below is 3 (6 < 4 fails); for 1, at_or_below is 1 (2 >=
        // 4 fails); for 3, below is 2 (4 < 4 fails); for 2, below is 1 and at_or_below 2, so 2 is
        // chosen. With no arguments the result is unchanged.
        if (2 * below < argc && 2 * at_or_below >= argc) {
            result.set_real(v);
            return;
        }
    }
}

void f_point_distance(HANDLER_PARAMETERS) {
    // Euclidean distance from (arg0, arg1) to (arg2, arg3).
    double dx = real_arg(args, 2) - real_arg(args, 0);
    double dy = real_arg(args, 3) - real_arg(args, 1);
    result.set_real(std::sqrt(dx * dx + dy * dy));
}
// Degrees counter-clockwise on a screen whose y axis points down, in [0, 360).
void f_point_direction(HANDLER_PARAMETERS) {
    double dx = real_arg(args, 2) - real_arg(args, 0);
    double dy = real_arg(args, 3) - real_arg(args, 1);
    // A vertical or zero vector is handled apart: straight down gives 270, straight up 90, no
    // movement 0.
    if (dx == 0) {
        result.set_real(dy > 0 ? 270 : (dy < 0 ? 90 : 0));
        return;
    }
    double a = std::atan2(dy, dx) * 180.0 / kPi;
    // atan2 with y pointing down measures clockwise; negating turns it counter-clockwise and 360 -
    // a folds positive angles into the range. dx=1, dy=-1: a is -45, giving 45; dx=1, dy=1: a is
    // 45, giving 315.
    result.set_real(a > 0 ? 360 - a : -a);
}
void f_lengthdir_x(HANDLER_PARAMETERS) {
    result.set_real(snap(real_arg(args, 0) * std::cos(real_arg(args, 1) * kPi / 180.0)));
}
void f_lengthdir_y(HANDLER_PARAMETERS) {
    // The sign is negated because y grows downward: lengthdir_y(10, 90) is -10, pointing up.
    result.set_real(snap(-real_arg(args, 0) * std::sin(real_arg(args, 1) * kPi / 180.0)));
}

// Each entry gives name, handler and argument count; kAnyArgumentCount lets choose, min, max, mean
// and median take any count, which is why they test argc themselves.
constexpr RFunctionEntry kMathFunctions[] = {
    {"is_real", f_is_real, 1},
    {"is_string", f_is_string, 1},
    {"random", f_random, 1},
    {"random_set_seed", f_random_set_seed, 1},
    {"random_get_seed", f_random_get_seed, 0},
    {"randomize", f_randomize, 0},
    {"choose", f_choose, kAnyArgumentCount},
    {"abs", f_abs, 1},
    {"sign", f_sign, 1},
    {"floor", f_floor, 1},
    {"ceil", f_ceil, 1},
    {"frac", f_frac, 1},
    {"sqrt", f_sqrt, 1},
    {"sqr", f_sqr, 1},
    {"exp", f_exp, 1},
    {"round", f_round, 1},
    {"ln", f_ln, 1},
    {"log2", f_log2, 1},
    {"log10", f_log10, 1},
    {"sin", f_sin, 1},
    {"cos", f_cos, 1},
    {"tan", f_tan, 1},
    {"arcsin", f_arcsin, 1},
    {"arccos", f_arccos, 1},
    {"arctan", f_arctan, 1},
    {"arctan2", f_arctan2, 2},
    {"degtorad", f_degtorad, 1},
    {"radtodeg", f_radtodeg, 1},
    {"power", f_power, 2},
    {"logn", f_logn, 2},
    {"min", f_min, kAnyArgumentCount},
    {"max", f_max, kAnyArgumentCount},
    {"min3", f_min3, 3},
    {"max3", f_max3, 3},
    {"mean", f_mean, kAnyArgumentCount},
    {"median", f_median, kAnyArgumentCount},
    {"point_distance", f_point_distance, 4},
    {"point_direction", f_point_direction, 4},
    {"lengthdir_x", f_lengthdir_x, 2},
    {"lengthdir_y", f_lengthdir_y, 2},
};

} // namespace

void register_math_functions() {
    register_functions(kMathFunctions);
    register_string_functions();
}
