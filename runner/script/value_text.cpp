#include "runner/script/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Every control character counts as a blank around a number, as the lexer treats them.
bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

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

size_t format_real(double x, char* buf) {
    return format_fixed(x, x == std::nearbyint(x) ? 0 : 2, buf);
}

std::string real_to_string(double x) {
    char buf[kRealTextSize];
    return std::string(buf, format_real(x, buf));
}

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
    if (s.empty() || !(is_ascii_digit(s[0]) || s[0] == '.')) return false;
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = negative ? -v : v;
    return true;
}
