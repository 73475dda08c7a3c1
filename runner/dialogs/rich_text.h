#pragma once
// The rich text of game information and text splash screens: a reader for the subset of the
// rich-text format an author's text uses, and the layout of the result into lines.
//
// Kept: paragraphs (\par), line breaks (\line), tabs, bold, italic, underline, font size (\fs),
// text colour (\cf with the colour table), paragraph alignment (\ql \qc \qr \qj), the
// paragraph and character resets (\pard, \plain), escaped characters (\'hh in the Western
// code page, \uN with its \ucN replacement count, \\ \{ \}, \~) and the named quotes and dashes.
// Ignored (the text inside is still shown unless the group is skipped):
//
// | What | How |
// |---|---|
// | font table, style sheet, document information, pictures, objects, headers, footers, fields'
// instructions, any `{\*\...}` group | the whole group is skipped | | font faces (\f), highlight
// and background colours, strike-through, sub- and superscript | the text shows in the kept style |
// | indents, spacing, tab stops, tables (\trowd \cell \row) | cells are separated by a tab, rows
// end the paragraph | | any other control word | dropped |
//
// A document that does not begin with "{\rtf" is plain text: one paragraph per line. Damage
// never fails the reader: groups left open at the end are closed, an unmatched "}" is dropped,
// groups nested deeper than a limit take their parent's style; what was damaged is reported.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct RTextStyle {
    bool bold = false, italic = false, underline = false;
    int size = 12;     // points
    int32_t color = 0; // 0xBBGGRR
    bool operator==(const RTextStyle&) const = default;
};

// Bytes [begin, end) of RRichText::characters. Text is kept as offsets, not pointers, so a
// document and its layout can be moved and copied freely; 32 bits keep the arrays small (the
// reader takes at most kMaxRichTextBytes of a document).
struct RTextBytes {
    uint32_t begin = 0, end = 0;
};

// A stretch of text of one style.
struct RTextRun {
    RTextBytes bytes;
    RTextStyle style;
};

enum class RTextAlign { left, center, right, justify };

// A paragraph: runs [first_run, end_run) of RRichText::runs.
struct RParagraph {
    RTextAlign align = RTextAlign::left;
    uint32_t first_run = 0, end_run = 0;
};

// The whole document in three flat arrays, so that reading it costs a few growing buffers
// rather than a string per run and a vector per paragraph.
struct RRichText {
    std::string characters; // UTF-8 of every run in order; "\n" is a line break, "\t" a tab
    std::vector<RTextRun> runs;
    std::vector<RParagraph> paragraphs;
    // Empty, or what was wrong with a damaged document (it was read as well as it could be).
    std::string damage;

    std::string_view text_of(RTextBytes bytes) const {
        return std::string_view(characters).substr(bytes.begin, bytes.end - bytes.begin);
    }
    std::span<const RTextRun> runs_of(const RParagraph& paragraph) const {
        return std::span<const RTextRun>(runs).subspan(paragraph.first_run,
                                                       paragraph.end_run - paragraph.first_run);
    }
};

// The longest document read; the rest of a longer one is dropped and reported as damage. A
// byte becomes at most three bytes of UTF-8, so the characters of a document this long still
// have 32-bit offsets.
constexpr size_t kMaxRichTextBytes = size_t(1) << 30;

// Reads a rich-text or plain-text document. default_color is the colour of text that names no
// colour (a colour table entry left empty means it too).
RRichText read_rich_text(std::string_view document, int32_t default_color = 0);

// The document as plain text: paragraphs separated by "\n" (for logs and tests).
std::string plain_text(const RRichText& text);

// --- Layout ---

// One piece of a laid-out document: text of one style at a position (pixels from the top left
// of the text area, y the top of its line); its bytes are those of the document laid out.
struct RPlacedText {
    float x = 0, y = 0;
    float width = 0, line_height = 0;
    RTextBytes bytes;
    RTextStyle style;
};

struct RTextLayout {
    std::vector<RPlacedText> pieces;
    float height = 0; // of all lines together
};

// The width of a text in a style, in pixels (the forms measure with their font).
using TextMeasure = std::function<float(std::string_view text, const RTextStyle& style)>;

// Pixels per point of the font sizes.
constexpr float kPixelsPerPoint = 96.0f / 72.0f;

// Breaks the paragraphs into lines no wider than width (a word wider than the line gets a line
// of its own), then aligns each line; justified lines but the last of their paragraph spread
// their words over the width. Line height is the largest size on the line.
RTextLayout lay_out_rich_text(const RRichText& text, float width, const TextMeasure& measure);
