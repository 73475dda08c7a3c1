#include "runner/graphics/text.h"

#include "runner/graphics/graphics_state.h"
#include "runner/graphics/text_font.h"
#include "runner/script/value.h"
#include "runner/script/value_text.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Both pointers stay null until set_text_font_source copies the resources' source in.
TextFontSource g_source;

TextState& state() {
    return graphics_state().text;
}

// Stands in while no font source is installed (a program that never loads resources): it has
// no glyphs, so text measures 1 × 1 and draws nothing.
class NoFont final : public TextFont {
  public:
    void ensure_texture() override {}
    int line_height() const override { return 0; }
    int line_width(std::string_view) const override { return 0; }
    void draw_line(std::string_view, double, double, double, double, double,
                   const RTextPaint&) const override {}
};

TextFont& default_font() {
    if (!state().default_font) {
        if (!g_source.make_default) {
            static NoFont none;
            return none;
        }
        state().default_font = g_source.make_default().release();
    }
    return *state().default_font;
}

// Null both when no source is installed and when the slot holds no font.
TextFont* font_at(int index) {
    return g_source.font ? g_source.font(index) : nullptr;
}

// A word runs up to and including the next space or hyphen, or to the end.
size_t word_end(std::string_view part, size_t pos) {
    // For "ab cd" from position 0 the space is at 2, so the word is "ab " and the next word starts
    // at 3; the separator stays with the word before it.
    const size_t stop = part.find_first_of(" -", pos);
    return stop == std::string_view::npos ? part.size() : stop + 1;
}

// Cuts one line into lines no wider than width: each line takes at least one word (a word
// wider than the width stays whole), then more while they fit.
void wrap_part(const TextFont& font, std::string_view part, int width,
               std::vector<std::string>& lines) {
    // An empty piece, such as the one between the two breaks of "a##b", still gives one empty line
    // so the blank line keeps its place.
    if (part.empty()) {
        lines.emplace_back();
        return;
    }
    size_t pos = 0;
    while (pos < part.size()) {
        const size_t start = pos;
        pos = word_end(part, pos);
        int line = font.line_width(part.substr(start, pos - start));
        // The first word is always taken, and more words only while the line stays within the
        // width: at width 10 with words 6 and 5 wide, 6 + 5 = 11 breaks, so the second word starts
        // a new line. Trailing spaces count toward the width.
        while (line < width && pos < part.size()) {
            const size_t end = word_end(part, pos);
            const int word = font.line_width(part.substr(pos, end - pos));
            if (line + word > width) break;
            line += word;
            pos = end;
        }
        lines.emplace_back(part.substr(start, pos - start));
    }
}

std::vector<std::string> split_lines(const TextFont& font, std::string_view text, int wrap_width) {
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a backslash directly before '#' is an escape; a lone backslash is kept as it is.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
            current += '#';
            ++i;
        } else if (c == '#' || c == '\r' || c == '\n') {
            parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // Empty text gives no pieces at all, and a break at the very end adds none.
    if (!current.empty()) parts.push_back(std::move(current));
    if (wrap_width < 0) return parts;
    std::vector<std::string> lines;
    for (const std::string& part : parts)
        wrap_part(font, part, wrap_width, lines);
    return lines;
}

// A sep of 0 is kept, so every line is drawn at the same height.
int line_step(const TextFont& font, int sep) {
    return sep < 0 ? font.line_height() : sep;
}

// The user's decimal separator, read once from the environment's numeric locale without
// changing the program's own locale (which the number formatting of scripts relies on).
char decimal_separator() {
    // Computed on the first call and kept for the rest of the run. The empty locale name reads the
    // environment into a separate locale object, so the global locale stays as it is.
    static const char separator = [] {
        char sep = '.';
        if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr))) {
            const char* radix = nl_langinfo_l(RADIXCHAR, loc);
            // Only a one-byte separator is used; a longer one leaves '.'.
            if (radix && radix[0] && !radix[1]) sep = radix[0];
            freelocale(loc);
        }
        return sep;
    }();
    return separator;
}

} // namespace

void set_text_font_source(const TextFontSource& source) {
    g_source = source;
}

// --- text state ---

void text_set_font(int font) {
    // Also gives -1 while no font source is installed, since font_at then finds nothing.
    state().font = font_at(font) ? font : -1;
}
int text_get_font() {
    return state().font;
}
void text_set_halign(int align) {
    // Only centre and right are kept, so text_set_halign(5) gives left.
    state().halign = align == 1 || align == 2 ? align : kAlignLeft;
}
void text_set_valign(int align) {
    state().valign = align == 1 || align == 2 ? align : kAlignTop;
}
int text_get_halign() {
    return state().halign;
}
int text_get_valign() {
    return state().valign;
}

TextFont& text_current_font() {
    TextFont* font = font_at(state().font);
    TextFont& current = font ? *font : default_font();
    // Called on every use, so a font loaded before the device existed gets its texture on its
    // first draw or measure.
    current.ensure_texture();
    return current;
}

// --- lines and measures ---

std::vector<std::string> text_split_lines(std::string_view text, int wrap_width) {
    return split_lines(text_current_font(), text, wrap_width);
}

int text_width(std::string_view text, int wrap_width) {
    const TextFont& font = text_current_font();
    int widest = 1;
    for (const std::string& line : split_lines(font, text, wrap_width))
        widest = std::max(widest, font.line_width(line));
    return widest;
}

int text_height(std::string_view text, int sep, int wrap_width) {
    const TextFont& font = text_current_font();
    const auto lines = split_lines(font, text, wrap_width);
    // The last line counts its own height, not the step. For example, 3 lines of height 16 with
    // sep 20 give 16 + 20 × 2 = 56.
    if (lines.empty()) return 1;
    // Wide arithmetic: a script may ask for any line distance.
    const int64_t height =
        int64_t(font.line_height()) + int64_t(line_step(font, sep)) * int64_t(lines.size() - 1);
    // The clamp keeps the 64-bit sum inside int before it is narrowed.
    return int(std::clamp<int64_t>(height, 1, INT32_MAX));
}

// --- drawing ---

void text_draw(double x, double y, std::string_view text, int sep, int wrap_width,
               const RTextPaint& paint) {
    const TextFont& font = text_current_font();
    const auto lines = split_lines(font, text, wrap_width);
    const int step = line_step(font, sep);
    // Unlike text_height, the whole block is counted as lines × step here, so bottom alignment
    // puts the last line's step, not its height, above y.
    const double total = double(lines.size()) * step;
    // Middle truncates toward zero: 3 lines with step 15 give 45, so y moves up by 22.
    if (state().valign == kAlignMiddle)
        y -= std::trunc(total / 2); // div: toward zero
    else if (state().valign == kAlignBottom)
        y -= total;
    for (const std::string& line : lines) {
        int offset = 0;
        if (state().halign == kAlignCenter)
            offset = -(font.line_width(line) / 2);
        else if (state().halign == kAlignRight)
            offset = -font.line_width(line);
        font.draw_line(line, x + offset, y, 1, 1, 0, paint);
        y += step;
    }
}

void text_draw_transformed(double x, double y, std::string_view text, int sep, int wrap_width,
                           double xscale, double yscale, double angle, const RTextPaint& paint) {
    const TextFont& font = text_current_font();
    const auto lines = split_lines(font, text, wrap_width);
    // The line step scales with yscale, so lines stay apart in proportion to the glyphs.
    const double h = line_step(font, sep) * yscale;
    const double a = angle * std::numbers::pi / 180.0;
    const double s = std::sin(a), c = std::cos(a);
    // Alignment moves the start back along the rotated vertical axis (s, c).
    const double n = double(lines.size());
    // Here the shifts are rounded with nearbyint, not truncated as in text_draw. At angle 0 (s =
    // 0, c = 1) only y moves; at 90 degrees (s = 1, c = 0) the whole shift goes to x.
    if (state().valign == kAlignMiddle) {
        y -= std::nearbyint(n * h * c / 2);
        x -= std::nearbyint(n * h * s / 2);
    } else if (state().valign == kAlignBottom) {
        y -= std::nearbyint(n * h * c);
        x -= std::nearbyint(n * h * s);
    }
    for (const std::string& line : lines) {
        double o = 0;
        if (state().halign == kAlignCenter)
            o = -std::nearbyint(xscale * font.line_width(line) / 2);
        else if (state().halign == kAlignRight)
            o = -std::nearbyint(xscale * font.line_width(line));
        // The horizontal offset runs along the rotated baseline (c, −s); y is subtracted because a
        // positive angle turns anticlockwise on a screen whose y axis points down.
        font.draw_line(line, x + o * c, y - o * s, xscale, yscale, angle, paint);
        // Each next line starts one scaled step further along the rotated vertical axis (s, c).
        x += h * s;
        y += h * c;
    }
}

std::string text_of_value(const RValue& value) {
    if (value.is_string()) return value.str();
    // Every '.' in the formatted number is replaced, and only when the locale's separator is not
    // '.'.
    std::string text = real_to_string(value.real());
    const char sep = decimal_separator();
    if (sep != '.') std::replace(text.begin(), text.end(), '.', sep);
    return text;
}
