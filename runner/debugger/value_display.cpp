#include "runner/debugger/value_display.h"

#include "runner/script/value_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A value this close to a whole number (or to one after scaling by 10^k) is shown as one.
constexpr double kDisplayTolerance = 1e-12;
// Shown values carry at most this many significant digits.
constexpr int kSignificantDigits = 10;
// Whole numbers of 64 bits end here; larger ones are shown in scientific notation.
constexpr double kInt64Limit = 9223372036854775807.0;

bool near_whole(double v) {
    return std::fabs(v - std::nearbyint(v)) < kDisplayTolerance;
}

std::string scientific(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", kSignificantDigits - 1, v);
    return buf;
}

// v with the given decimals after rounding it to the significant digits shown.
std::string fixed(double v, int decimals) {
    const double rounded = std::strtod(scientific(v).c_str(), nullptr);
    if (std::fabs(rounded) >= 1e10) return scientific(v);
    char buf[kRealTextSize];
    return std::string(buf, format_fixed(rounded, decimals, buf));
}

} // namespace

std::string display_real(double v) {
    if (!std::isfinite(v)) return real_to_string(v);
    if (near_whole(v)) {
        const double whole = std::nearbyint(v);
        if (std::fabs(whole) < kInt64Limit) return std::to_string(int64_t(whole));
        return scientific(v);
    }
    double scale = 1;
    for (int decimals = 2; decimals <= 8; decimals += 2) {
        scale *= 100;
        if (near_whole(v * scale)) return fixed(v, decimals);
    }
    return fixed(v, 10);
}

std::string display_value(const RValue& value) {
    return value.is_string() ? value.str() : display_real(value.real());
}

std::string variable_line(std::string_view name, std::string_view value_text) {
    constexpr size_t kNameWidth = 20;
    std::string line(name);
    line += ':';
    if (line.size() < kNameWidth) line.append(kNameWidth - line.size(), ' ');
    line += value_text;
    std::string kept;
    kept.reserve(line.size() + 2);
    for (char c : line)
        if (c != '\0') kept += c;
    return kept + "\r\n";
}
