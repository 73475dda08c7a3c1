#include "runner/script/builtins_math.h"

#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace {

// Degrees are converted with this value of pi (the nearest double to it).
constexpr double kPi = 3.1415926535897932385;
// Results closer than this to an integer are snapped to it by lengthdir_x/lengthdir_y, so
// that right angles give exact zeros.
constexpr double kSnapDistance = 0.0001;
// Decimals accepted by string_format; more than any double can carry.
constexpr int kMaxDecimals = 100;
// The longest string that string_repeat and string_format build; far beyond any game's need,
// it keeps a wild count from exhausting memory.
constexpr int64_t kMaxStringLength = int64_t(1) << 28;
// Enough for every double in fixed notation with kMaxDecimals decimals.
constexpr size_t kRealTextSize = 320 + kMaxDecimals;

uint32_t g_seed = 0;

// --- number formatting -------------------------------------------------------------------

// Writes x in fixed notation with the given decimals; a result that shows only zeros carries
// no minus sign. Returns the length.
size_t format_fixed(double x, int decimals, char* buf) {
    auto r = std::to_chars(buf, buf + kRealTextSize, x, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return 0; // cannot happen: the buffer holds every double
    size_t len = static_cast<size_t>(r.ptr - buf);
    if (len > 0 && buf[0] == '-') {
        bool zero = true;
        for (size_t i = 1; i < len; ++i)
            if (buf[i] != '0' && buf[i] != '.') zero = false;
        if (zero) {
            std::copy(buf + 1, buf + len, buf);
            --len;
        }
    }
    return len;
}

// string(x) of a real: whole numbers in decimal digits, anything else with two decimals.
size_t format_real(double x, char* buf) {
    return format_fixed(x, x == std::nearbyint(x) ? 0 : 2, buf);
}

// --- argument helpers ---------------------------------------------------------------------

// Makes the result an empty string and hands out its text to build in place, so that the
// buffer a reused result already holds is kept.
std::string& begin_string(RValue& result) {
    result.set_string(std::string_view());
    return result.str_mut();
}

double snap(double v) {
    double n = std::nearbyint(v);
    return std::fabs(v - n) < kSnapDistance ? n + 0.0 : v; // + 0.0 turns -0 into 0
}

// Functions whose computation can fault report it and leave the result at 0.
void checked(RValue& result, double v, const char* message) {
    if (std::isfinite(v))
        result.set_real(v);
    else
        action_error(message, false);
}

bool is_alpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Parses a decimal number with '.' as the point and an optional exponent, whatever the
// locale. Surrounding blanks are allowed; false when the text is no number.
bool parse_real(std::string_view s, double& out) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    if (s.empty()) {
        out = 0;
        return true;
    }
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // from_chars also reads "inf" and "nan", which are no numbers here.
    if (s.empty() || !(is_digit(s[0]) || s[0] == '.')) return false;
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = negative ? -v : v;
    return true;
}

// --- value and random functions ------------------------------------------------------------

// Every handler has the registry's shape; most use only some of the parameters.
#define HANDLER(name)                                                                              \
    void name(CInstance*, CInstance*, [[maybe_unused]] int argc, [[maybe_unused]] RValue& result,  \
              [[maybe_unused]] RValue* args)

HANDLER(f_is_real) {
    result.set_real(args[0].is_real() ? 1 : 0);
}
HANDLER(f_is_string) {
    result.set_real(args[0].is_string() ? 1 : 0);
}
HANDLER(f_random) {
    result.set_real(args[0].real() * random_draw_real());
}
HANDLER(f_random_set_seed) {
    g_seed = static_cast<uint32_t>(round_to_int64(args[0].real()));
}
HANDLER(f_random_get_seed) {
    result.set_real(static_cast<int32_t>(g_seed));
}
HANDLER(f_randomize) {
    randomize_seed();
}
HANDLER(f_choose) {
    if (argc > 0) result = args[random_draw_integer(static_cast<uint32_t>(argc))];
}

// --- numeric functions ---------------------------------------------------------------------

#define REAL_FUNCTION(name, expr)                                                                  \
    HANDLER(name) {                                                                                \
        double x = args[0].real();                                                                 \
        result.set_real(expr);                                                                     \
    }
#define CHECKED_FUNCTION(name, expr, message)                                                      \
    HANDLER(name) {                                                                                \
        double x = args[0].real();                                                                 \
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

HANDLER(f_arctan2) {
    checked(result, std::atan2(args[0].real(), args[1].real()), "Error in function arctan2().");
}
HANDLER(f_power) {
    checked(result, std::pow(args[0].real(), args[1].real()), "Error in function power().");
}
HANDLER(f_logn) {
    checked(result, std::log(args[1].real()) / std::log(args[0].real()),
            "Error in function logn().");
}

// min and max keep the first argument while no later one beats it; a real is beaten by a
// smaller (larger) real field, a string by a smaller (larger) string field.
template <bool Less> void min_max(int argc, RValue& result, RValue* args) {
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
HANDLER(f_min) {
    min_max<true>(argc, result, args);
}
HANDLER(f_max) {
    min_max<false>(argc, result, args);
}

HANDLER(f_min3) {
    result.set_real(std::min(std::min(args[0].real(), args[1].real()), args[2].real()));
}
HANDLER(f_max3) {
    result.set_real(std::max(std::max(args[0].real(), args[1].real()), args[2].real()));
}
HANDLER(f_mean) {
    if (argc == 0) return;
    double sum = 0;
    for (int i = 0; i < argc; ++i)
        sum += args[i].real();
    result.set_real(sum / argc);
}
// The first argument with fewer than half of all arguments below it and at least half at or
// below it: for an even count the lower middle value.
HANDLER(f_median) {
    for (int i = 0; i < argc; ++i) {
        double v = args[i].real();
        int below = 0, at_or_below = 0;
        for (int j = 0; j < argc; ++j) {
            below += args[j].real() < v;
            at_or_below += args[j].real() <= v;
        }
        if (2 * below < argc && 2 * at_or_below >= argc) {
            result.set_real(v);
            return;
        }
    }
}

HANDLER(f_point_distance) {
    double dx = args[2].real() - args[0].real();
    double dy = args[3].real() - args[1].real();
    result.set_real(std::sqrt(dx * dx + dy * dy));
}
// Degrees counter-clockwise on a screen whose y axis points down, in [0, 360).
HANDLER(f_point_direction) {
    double dx = args[2].real() - args[0].real();
    double dy = args[3].real() - args[1].real();
    if (dx == 0) {
        result.set_real(dy > 0 ? 270 : (dy < 0 ? 90 : 0));
        return;
    }
    double a = std::atan2(dy, dx) * 180.0 / kPi;
    result.set_real(a > 0 ? 360 - a : -a);
}
HANDLER(f_lengthdir_x) {
    result.set_real(snap(args[0].real() * std::cos(args[1].real() * kPi / 180.0)));
}
HANDLER(f_lengthdir_y) {
    result.set_real(snap(-args[0].real() * std::sin(args[1].real() * kPi / 180.0)));
}

// --- string functions ----------------------------------------------------------------------

HANDLER(f_real) {
    if (args[0].is_real()) {
        result.set_real(args[0].real());
        return;
    }
    double v = 0;
    if (parse_real(args[0].str(), v))
        result.set_real(v);
    else
        action_error("Error in function real().", false);
}
HANDLER(f_string) {
    if (args[0].is_string()) {
        result.set_string(std::string_view(args[0].str()));
        return;
    }
    char buf[kRealTextSize];
    result.set_string(std::string_view(buf, format_real(args[0].real(), buf)));
}
HANDLER(f_string_format) {
    if (args[0].is_string()) {
        result.set_string(std::string_view(args[0].str()));
        return;
    }
    int decimals = std::clamp(round_to_int(args[2].real()), 0, kMaxDecimals);
    int64_t total = round_to_int64(args[1].real());
    if (total > kMaxStringLength) {
        action_error("Error in function string_format().", false);
        return;
    }
    char buf[kRealTextSize];
    size_t len = format_fixed(args[0].real(), decimals, buf);
    std::string& s = begin_string(result);
    if (total > static_cast<int64_t>(len)) s.append(static_cast<size_t>(total) - len, ' ');
    s.append(buf, len);
}
HANDLER(f_chr) {
    char c = static_cast<char>(round_to_int64(args[0].real()) & 0xFF);
    result.set_string(std::string_view(&c, 1));
}
HANDLER(f_ord) {
    const std::string& s = args[0].str();
    result.set_real(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}
HANDLER(f_string_length) {
    result.set_real(static_cast<double>(args[0].str().size()));
}
HANDLER(f_string_pos) {
    const std::string& sub = args[0].str();
    size_t at = sub.empty() ? std::string::npos : args[1].str().find(sub);
    result.set_real(at == std::string::npos ? 0 : static_cast<double>(at + 1));
}

// Up to count bytes of s from the 1-based index (below 1 counts as 1).
std::string_view copy_of(const std::string& s, double index, double count) {
    int64_t i = std::max<int64_t>(round_to_int64(index), 1);
    int64_t n = round_to_int64(count);
    if (n <= 0 || i > static_cast<int64_t>(s.size())) return {};
    return std::string_view(s).substr(static_cast<size_t>(i - 1), static_cast<size_t>(n));
}
HANDLER(f_string_copy) {
    result.set_string(copy_of(args[0].str(), args[1].real(), args[2].real()));
}
HANDLER(f_string_char_at) {
    result.set_string(copy_of(args[0].str(), args[1].real(), 1));
}
HANDLER(f_string_delete) {
    const std::string& s = args[0].str();
    int64_t i = round_to_int64(args[1].real());
    int64_t n = round_to_int64(args[2].real());
    std::string& out = begin_string(result);
    out.assign(s);
    if (i >= 1 && i <= static_cast<int64_t>(s.size()) && n > 0)
        out.erase(static_cast<size_t>(i - 1), static_cast<size_t>(n));
}
HANDLER(f_string_insert) {
    const std::string& sub = args[0].str();
    const std::string& s = args[1].str();
    int64_t i =
        std::clamp<int64_t>(round_to_int64(args[2].real()), 1, static_cast<int64_t>(s.size()) + 1);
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
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char to_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
HANDLER(f_string_lower) {
    map_string<to_lower>(result, args[0].str());
}
HANDLER(f_string_upper) {
    map_string<to_upper>(result, args[0].str());
}

HANDLER(f_string_repeat) {
    const std::string& s = args[0].str();
    int64_t n = std::max<int64_t>(round_to_int64(args[1].real()), 0);
    if (!s.empty() && n > kMaxStringLength / static_cast<int64_t>(s.size())) {
        action_error("Error in function string_repeat().", false);
        return;
    }
    std::string& out = begin_string(result);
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
bool is_alnum(char c) {
    return is_alpha(c) || is_digit(c);
}
HANDLER(f_string_letters) {
    filter_string<is_alpha>(result, args[0].str());
}
HANDLER(f_string_digits) {
    filter_string<is_digit>(result, args[0].str());
}
HANDLER(f_string_lettersdigits) {
    filter_string<is_alnum>(result, args[0].str());
}

// Replaces the first (or every) occurrence of sub, scanning left to right; replacements are
// not scanned again. An empty sub matches nothing.
void replace(RValue& result, const std::string& s, const std::string& sub, const std::string& by,
             bool all) {
    std::string& out = begin_string(result);
    size_t from = 0;
    if (!sub.empty()) {
        for (size_t at; (at = s.find(sub, from)) != std::string::npos;) {
            out.append(s, from, at - from).append(by);
            from = at + sub.size();
            if (!all) break;
        }
    }
    out.append(s, from);
}
HANDLER(f_string_replace) {
    replace(result, args[0].str(), args[1].str(), args[2].str(), false);
}
HANDLER(f_string_replace_all) {
    replace(result, args[0].str(), args[1].str(), args[2].str(), true);
}
HANDLER(f_string_count) {
    const std::string& sub = args[0].str();
    const std::string& s = args[1].str();
    int count = 0;
    if (!sub.empty())
        for (size_t at = s.find(sub); at != std::string::npos; at = s.find(sub, at + sub.size()))
            ++count;
    result.set_real(count);
}

#undef REAL_FUNCTION
#undef CHECKED_FUNCTION
#undef HANDLER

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

void register_math_functions() {
    register_functions(kMathFunctions);
}

uint32_t& random_seed() {
    return g_seed;
}

double random_draw_real() {
    g_seed = g_seed * 134775813u + 1u;
    return g_seed / 4294967296.0;
}

uint32_t random_draw_integer(uint32_t n) {
    g_seed = g_seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(g_seed) * n) >> 32);
}

void randomize_seed() {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    g_seed = static_cast<uint32_t>(ticks);
}

std::string real_to_string(double x) {
    char buf[kRealTextSize];
    return std::string(buf, format_real(x, buf));
}
