#pragma once
// Text drawing: the current font and alignment, splitting a string into lines ('#' and line
// breaks, word wrapping to a width), measuring, and drawing the lines with the current font in
// one colour or a four-corner gradient, plain or scaled and rotated. The glyphs themselves are
// drawn by the font (TextFont::draw_line, found through the installed TextFontSource); when no
// font is chosen, the source's default font is made on first need.
#include <string>
#include <string_view>
#include <vector>

class RValue;
class TextFont;
struct RTextPaint;

constexpr int kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2; // fa_left, fa_center, fa_right
constexpr int kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2; // fa_top, fa_middle, fa_bottom

// --- text state ---
// A font that does not exist selects the default font (index -1).
void text_set_font(int font);
int text_get_font();
void text_set_halign(int align); // 1 and 2 kept, anything else left
void text_set_valign(int align); // 1 and 2 kept, anything else top
int text_get_halign();
int text_get_valign();
// The font at the current index when it exists, else the default font. Its texture is made
// here when it has none yet (fonts loaded before the device existed).
TextFont& text_current_font();

// --- lines and measures, in the current font ---
// '#' breaks a line ("\#" is a '#' character), as do carriage returns and line feeds; a break
// at the very end adds no empty line. With wrap_width ≥ 0 each line is cut into words (up to
// and including a space or hyphen) and filled up to that width.
std::vector<std::string> text_split_lines(std::string_view text, int wrap_width);
int text_width(std::string_view text, int wrap_width);           // widest line, at least 1
int text_height(std::string_view text, int sep, int wrap_width); // at least 1; sep < 0: line height

// --- drawing; sep < 0 means the line height, wrap_width < 0 no wrapping ---
void text_draw(double x, double y, std::string_view text, int sep, int wrap_width,
               const RTextPaint& paint);
void text_draw_transformed(double x, double y, std::string_view text, int sep, int wrap_width,
                           double xscale, double yscale, double angle, const RTextPaint& paint);

// The text a script value stands for: a string as it is; a whole number without decimals,
// any other real with two decimals and the decimal separator of the user's locale.
std::string text_of_value(const RValue& value);
