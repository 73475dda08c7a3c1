#include "runner/graphics/text.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/textures.h"
#include "runner/resources/font.h"
#include "runner/script/builtins_math.h"
#include "runner/script/function_registry.h"
#include "runner/script/value.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

struct TextState {
    int font = -1; // -1: the default font
    int halign = kAlignLeft;
    int valign = kAlignTop;
    // Not freed at exit: its texture would go back to a texture list that may be gone by then.
    CFont* default_font = nullptr;
};

TextState g_text;

CFont& default_font() {
    if (!g_text.default_font) {
        g_text.default_font = new CFont;
        g_text.default_font->build_from_system("Arial", 12, false, false, 32, 127);
    }
    return *g_text.default_font;
}

// A word runs up to and including the next space or hyphen, or to the end.
size_t word_end(std::string_view part, size_t pos) {
    const size_t stop = part.find_first_of(" -", pos);
    return stop == std::string_view::npos ? part.size() : stop + 1;
}

// Cuts one line into lines no wider than width: each line takes at least one word (a word
// wider than the width stays whole), then more while they fit.
void wrap_part(const CFont& font, std::string_view part, int width,
               std::vector<std::string>& lines) {
    if (part.empty()) {
        lines.emplace_back();
        return;
    }
    size_t pos = 0;
    while (pos < part.size()) {
        const size_t start = pos;
        pos = word_end(part, pos);
        int line = font.line_width(part.substr(start, pos - start));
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

std::vector<std::string> split_lines(const CFont& font, std::string_view text, int wrap_width) {
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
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
    if (!current.empty()) parts.push_back(std::move(current));
    if (wrap_width < 0) return parts;
    std::vector<std::string> lines;
    for (const std::string& part : parts)
        wrap_part(font, part, wrap_width, lines);
    return lines;
}

int line_step(const CFont& font, int sep) {
    return sep < 0 ? font.line_height() : sep;
}

// The user's decimal separator, read once from the environment's numeric locale without
// changing the program's own locale (which the number formatting of scripts relies on).
char decimal_separator() {
    static const char separator = [] {
        char sep = '.';
        if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr))) {
            const char* radix = nl_langinfo_l(RADIXCHAR, loc);
            if (radix && radix[0] && !radix[1]) sep = radix[0];
            freelocale(loc);
        }
        return sep;
    }();
    return separator;
}

} // namespace

// --- text state ---

void text_set_font(int font) {
    g_text.font = font_exists(font) ? font : -1;
}
int text_get_font() {
    return g_text.font;
}
void text_set_halign(int align) {
    g_text.halign = align == 1 || align == 2 ? align : kAlignLeft;
}
void text_set_valign(int align) {
    g_text.valign = align == 1 || align == 2 ? align : kAlignTop;
}
int text_get_halign() {
    return g_text.halign;
}
int text_get_valign() {
    return g_text.valign;
}

CFont& text_current_font() {
    CFont* font = font_get(g_text.font);
    CFont& current = font ? *font : default_font();
    // Fonts loaded before the device existed get their texture on first use.
    if (device_exists() && !texture_exists(current.m_texture)) current.make_texture();
    return current;
}

void text_reset() {
    delete g_text.default_font;
    g_text = TextState{};
}

// --- lines and measures ---

std::vector<std::string> text_split_lines(std::string_view text, int wrap_width) {
    return split_lines(text_current_font(), text, wrap_width);
}

int text_width(std::string_view text, int wrap_width) {
    const CFont& font = text_current_font();
    int widest = 1;
    for (const std::string& line : split_lines(font, text, wrap_width))
        widest = std::max(widest, font.line_width(line));
    return widest;
}

int text_height(std::string_view text, int sep, int wrap_width) {
    const CFont& font = text_current_font();
    const auto lines = split_lines(font, text, wrap_width);
    if (lines.empty()) return 1;
    // Wide arithmetic: a script may ask for any line distance.
    const int64_t height =
        int64_t(font.line_height()) + int64_t(line_step(font, sep)) * int64_t(lines.size() - 1);
    return int(std::clamp<int64_t>(height, 1, INT32_MAX));
}

// --- drawing ---

void text_draw(double x, double y, std::string_view text, int sep, int wrap_width,
               const RTextPaint& paint) {
    const CFont& font = text_current_font();
    const auto lines = split_lines(font, text, wrap_width);
    const int step = line_step(font, sep);
    const double total = double(lines.size()) * step;
    if (g_text.valign == kAlignMiddle)
        y -= std::trunc(total / 2); // div: toward zero
    else if (g_text.valign == kAlignBottom)
        y -= total;
    for (const std::string& line : lines) {
        int offset = 0;
        if (g_text.halign == kAlignCenter)
            offset = -(font.line_width(line) / 2);
        else if (g_text.halign == kAlignRight)
            offset = -font.line_width(line);
        font.draw_line(line, x + offset, y, 1, 1, 0, paint);
        y += step;
    }
}

void text_draw_transformed(double x, double y, std::string_view text, int sep, int wrap_width,
                           double xscale, double yscale, double angle, const RTextPaint& paint) {
    const CFont& font = text_current_font();
    const auto lines = split_lines(font, text, wrap_width);
    const double h = line_step(font, sep) * yscale;
    const double a = angle * std::numbers::pi / 180.0;
    const double s = std::sin(a), c = std::cos(a);
    // Alignment moves the start back along the rotated vertical axis (s, c).
    const double n = double(lines.size());
    if (g_text.valign == kAlignMiddle) {
        y -= std::nearbyint(n * h * c / 2);
        x -= std::nearbyint(n * h * s / 2);
    } else if (g_text.valign == kAlignBottom) {
        y -= std::nearbyint(n * h * c);
        x -= std::nearbyint(n * h * s);
    }
    for (const std::string& line : lines) {
        double o = 0;
        if (g_text.halign == kAlignCenter)
            o = -std::nearbyint(xscale * font.line_width(line) / 2);
        else if (g_text.halign == kAlignRight)
            o = -std::nearbyint(xscale * font.line_width(line));
        font.draw_line(line, x + o * c, y - o * s, xscale, yscale, angle, paint);
        x += h * s;
        y += h * c;
    }
}

std::string text_of_value(const RValue& value) {
    if (value.is_string()) return value.str();
    std::string text = real_to_string(value.real());
    const char sep = decimal_separator();
    if (sep != '.') std::replace(text.begin(), text.end(), '.', sep);
    return text;
}

// --- functions of the scripting language ---

namespace {

#define HANDLER [](CInstance*, CInstance*, int, RValue& result, RValue* args)

int int_arg(const RValue* args, int i) {
    return round_to_int(args[i].real());
}
double real_arg(const RValue* args, int i) {
    return args[i].real();
}

// The draw colour and alpha.
RTextPaint draw_paint() {
    RTextPaint paint;
    paint.c1 = paint.c2 = paint.c3 = paint.c4 = draw_get_color();
    paint.alpha = draw_get_alpha();
    return paint;
}

// Four colours c1..c4 and an alpha starting at args[i].
RTextPaint gradient_paint(const RValue* args, int i) {
    RTextPaint paint;
    paint.c1 = int_arg(args, i);
    paint.c2 = int_arg(args, i + 1);
    paint.c3 = int_arg(args, i + 2);
    paint.c4 = int_arg(args, i + 3);
    paint.alpha = std::clamp(real_arg(args, i + 4), 0.0, 1.0);
    paint.gradient = true;
    return paint;
}

const RFunctionEntry kTextFunctions[] = {{"draw_set_font", HANDLER{text_set_font(int_arg(args, 0));
} // namespace
, 1
}
, {"draw_set_halign", HANDLER{text_set_halign(int_arg(args, 0));
}
, 1
}
, {"draw_set_valign", HANDLER{text_set_valign(int_arg(args, 0));
}
, 1
}
, {"string_width", HANDLER{result.set_real(text_width(text_of_value(args[0]), -1));
}
, 1
}
, {"string_height", HANDLER{result.set_real(text_height(text_of_value(args[0]), -1, -1));
}
, 1
}
, {"string_width_ext",
   HANDLER{result.set_real(text_width(text_of_value(args[0]), int_arg(args, 2)));
}
, 3
}
, {"string_height_ext",
   HANDLER{result.set_real(text_height(text_of_value(args[0]), int_arg(args, 1), int_arg(args, 2)));
}
, 3
}
, {"draw_text", HANDLER{text_draw(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), -1,
                                  -1, draw_paint());
}
, 3
}
, {"draw_text_ext", HANDLER{text_draw(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]),
                                      int_arg(args, 3), int_arg(args, 4), draw_paint());
}
, 5
}
, {"draw_text_transformed",
   HANDLER{text_draw_transformed(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), -1,
                                 -1, real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                                 draw_paint());
}
, 6
}
, {"draw_text_ext_transformed",
   HANDLER{text_draw_transformed(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]),
                                 int_arg(args, 3), int_arg(args, 4), real_arg(args, 5),
                                 real_arg(args, 6), real_arg(args, 7), draw_paint());
}
, 8
}
, {"draw_text_color", HANDLER{text_draw(real_arg(args, 0), real_arg(args, 1),
                                        text_of_value(args[2]), -1, -1, gradient_paint(args, 3));
}
, 8
}
, {"draw_text_transformed_color",
   HANDLER{text_draw_transformed(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), -1,
                                 -1, real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                                 gradient_paint(args, 6));
}
, 11
}
, {"draw_text_ext_color",
   HANDLER{text_draw(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), int_arg(args, 3),
                     int_arg(args, 4), gradient_paint(args, 5));
}
, 10
}
, {"draw_text_ext_transformed_color",
   HANDLER{text_draw_transformed(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]),
                                 int_arg(args, 3), int_arg(args, 4), real_arg(args, 5),
                                 real_arg(args, 6), real_arg(args, 7), gradient_paint(args, 8));
}
, 13
}
,
}
;

#undef HANDLER

} // namespace

void register_text_functions() {
    register_functions(kTextFunctions);
}
