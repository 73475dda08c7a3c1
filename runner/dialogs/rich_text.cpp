#include "runner/dialogs/rich_text.h"

#include "runner/platform/utf8_encoding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Deeper groups take their parent's style, so a hostile document cannot grow the stack.
constexpr size_t kMaxGroupDepth = 100;
// Font sizes are kept within what a text area can show.
constexpr int kMinPoints = 1, kMaxPoints = 400;
constexpr int kDefaultPoints = 12;
// Parameters are 16-bit numbers; one with more digits than this is held at kHugeParameter
// rather than overflowed.
constexpr size_t kMaxParameterDigits = 9;
constexpr long kHugeParameter = 999999999L;
// Documents with more runs than this may move their array of runs as it grows.
constexpr size_t kMaxReservedRuns = 1 << 20;
// Tabs advance to the next multiple of this many pixels.
constexpr float kTabPixels = 40;
// Lines are this much taller than their largest font size.
constexpr float kLineSpacing = 1.15f;

// The characters 0x80 .. 0x9F of the Western code page; the others equal their code point.
constexpr std::array<char32_t, 32> kWestern80 = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

char32_t western(uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWestern80[byte - 0x80] : char32_t(byte);
}

bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_digit(char c) {
    if (digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What a known control word does.
enum class Word {
    skip_group, // a destination whose whole group is skipped
    color_table,
    red,
    green,
    blue,
    paragraph,
    row,
    paragraph_reset,
    plain,
    bold,
    italic,
    underline_none,
    font_size,
    color,
    align_left,
    align_center,
    align_right,
    align_justify,
    unicode_skip,
    unicode,
    symbol, // stands for one character
};

struct KnownWord {
    std::string_view word;
    Word action;
    std::string_view text = {}; // of a symbol
};

constexpr KnownWord kKnownWords[] = {
    {"b", Word::bold},
    {"blue", Word::blue},
    {"bullet", Word::symbol, "\u2022"},
    {"cell", Word::symbol, "\t"},
    {"cf", Word::color},
    {"colorschememapping", Word::skip_group},
    {"colortbl", Word::color_table},
    {"datastore", Word::skip_group},
    {"emdash", Word::symbol, "\u2014"},
    {"emspace", Word::symbol, " "},
    {"endash", Word::symbol, "\u2013"},
    {"enspace", Word::symbol, " "},
    {"filetbl", Word::skip_group},
    {"fldinst", Word::skip_group},
    {"fonttbl", Word::skip_group},
    {"footer", Word::skip_group},
    {"footerf", Word::skip_group},
    {"footerl", Word::skip_group},
    {"footerr", Word::skip_group},
    {"footnote", Word::skip_group},
    {"fs", Word::font_size},
    {"generator", Word::skip_group},
    {"green", Word::green},
    {"header", Word::skip_group},
    {"headerf", Word::skip_group},
    {"headerl", Word::skip_group},
    {"headerr", Word::skip_group},
    {"i", Word::italic},
    {"info", Word::skip_group},
    {"latentstyles", Word::skip_group},
    {"ldblquote", Word::symbol, "\u201C"},
    {"line", Word::symbol, "\n"},
    {"listoverridetable", Word::skip_group},
    {"listtable", Word::skip_group},
    {"lquote", Word::symbol, "\u2018"},
    {"nonshppict", Word::skip_group},
    {"object", Word::skip_group},
    {"par", Word::paragraph},
    {"pard", Word::paragraph_reset},
    {"pict", Word::skip_group},
    {"plain", Word::plain},
    {"qc", Word::align_center},
    {"qj", Word::align_justify},
    {"ql", Word::align_left},
    {"qr", Word::align_right},
    {"rdblquote", Word::symbol, "\u201D"},
    {"red", Word::red},
    {"revtbl", Word::skip_group},
    {"row", Word::row},
    {"rquote", Word::symbol, "\u2019"},
    {"rsidtbl", Word::skip_group},
    {"shp", Word::skip_group},
    {"stylesheet", Word::skip_group},
    {"tab", Word::symbol, "\t"},
    {"themedata", Word::skip_group},
    {"u", Word::unicode},
    {"uc", Word::unicode_skip},
    {"ulnone", Word::underline_none},
    {"xmlnstbl", Word::skip_group},
};

constexpr uint32_t word_hash(std::string_view word) {
    uint32_t h = 2166136261u;
    for (char c : word)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// An open-addressing table of the known words by hash, built at compile time: a control word is
// found with one hash and usually one comparison.
constexpr size_t kWordSlots = 256; // a power of two well above the number of known words
constexpr uint8_t kNoWord = 0xFF;
static_assert(std::size(kKnownWords) < kWordSlots / 2);
constexpr auto kWordSlotTable = [] {
    std::array<uint8_t, kWordSlots> slots{};
    slots.fill(kNoWord);
    for (size_t i = 0; i < std::size(kKnownWords); ++i) {
        size_t at = word_hash(kKnownWords[i].word) & (kWordSlots - 1);
        while (slots[at] != kNoWord)
            at = (at + 1) & (kWordSlots - 1);
        slots[at] = uint8_t(i);
    }
    return slots;
}();

const KnownWord* known_word(std::string_view word) {
    for (size_t at = word_hash(word) & (kWordSlots - 1); kWordSlotTable[at] != kNoWord;
         at = (at + 1) & (kWordSlots - 1)) {
        const KnownWord& known = kKnownWords[kWordSlotTable[at]];
        if (known.word == word) return &known;
    }
    return nullptr;
}

// Bytes that end a stretch of plain text: braces, control words, line ends, and the bytes above
// ASCII (characters of the Western code page, converted one by one).
constexpr auto kSpecialByte = [] {
    std::array<bool, 256> special{};
    for (char c : {'{', '}', '\\', '\r', '\n'})
        special[uint8_t(c)] = true;
    for (size_t byte = 0x80; byte < special.size(); ++byte)
        special[byte] = true;
    return special;
}();

struct Group {
    RTextStyle style;
    RTextAlign align = RTextAlign::left;
    bool skip = false;
    bool color_table = false;
    int unicode_skip = 1; // characters that stand in for a \u character
};

// A control word as written: its letters and its optional signed number.
struct ControlWord {
    std::string_view word;
    bool has_parameter = false;
    long parameter = 0;
};

class Reader {
  public:
    Reader(std::string_view doc, int32_t default_color) : m_doc(doc), m_default(default_color) {
        m_stack.emplace_back();
        m_stack.back().style.color = default_color;
        // Room reserved up front, so that the arrays seldom move as they grow (memory reserved
        // but never written costs no pages): the characters kept are about as many as the
        // document's bytes (only bytes above ASCII grow, to at most three of UTF-8), and a run
        // takes at least two bytes (a character and the style change before it).
        m_result.characters.reserve(doc.size());
        m_result.runs.reserve(std::min(doc.size() / 2 + 1, kMaxReservedRuns));
    }

    RRichText read() {
        while (m_at < m_doc.size()) {
            const char c = m_doc[m_at++];
            if (c == '{')
                open_group();
            else if (c == '}')
                close_group();
            else if (c == '\\')
                control();
            else if (c != '\r' && c != '\n')
                plain_characters();
        }
        if (m_stack.size() > 1 || m_overflow > 0) note("the text ends inside a group");
        if (m_result.runs.size() > m_first_run) push_paragraph();
        return std::move(m_result);
    }

  private:
    Group& group() { return m_stack.back(); }

    void note(const char* what) {
        if (m_result.damage.find(what) != std::string::npos) return;
        if (!m_result.damage.empty()) m_result.damage += "; ";
        m_result.damage += what;
    }

    void open_group() {
        if (m_stack.size() >= kMaxGroupDepth) {
            ++m_overflow;
            note("groups nested too deeply");
            return;
        }
        m_stack.push_back(group());
        m_stack.back().color_table = false;
    }

    void close_group() {
        if (m_overflow > 0) {
            --m_overflow;
        } else if (m_stack.size() > 1) {
            m_stack.pop_back();
        } else {
            note("a \"}\" closes no group");
        }
    }

    // A text character; the replacement characters after a \u are dropped.
    void character(char32_t c) {
        if (m_unicode_pending > 0) {
            --m_unicode_pending;
            return;
        }
        if (group().color_table) {
            if (c == ';') {
                m_colors.push_back(m_entry_set ? m_entry : -1);
                m_entry = 0;
                m_entry_set = false;
            }
            return;
        }
        if (!start_text()) return;
        append_utf8(m_result.characters, c);
        end_text();
    }

    // A stretch of plain ASCII text goes into the run at once; other characters one by one.
    void plain_characters() {
        const size_t start = m_at - 1;
        size_t end = start;
        while (end < m_doc.size() && plain(m_doc[end]))
            ++end;
        if (end == start || m_unicode_pending > 0 || group().color_table) {
            character(western(uint8_t(m_doc[start])));
            return;
        }
        m_at = end;
        text(m_doc.substr(start, end - start));
    }

    static bool plain(char c) { return !kSpecialByte[uint8_t(c)]; }

    // Makes the last run one of the current paragraph in the group's style, ready to take
    // characters; false when the group's text is not shown.
    bool start_text() {
        const Group& g = group();
        if (g.skip || g.color_table) return false;
        m_align = g.align;
        std::vector<RTextRun>& runs = m_result.runs;
        if (runs.size() == m_first_run || !(runs.back().style == g.style)) {
            const auto at = uint32_t(m_result.characters.size());
            runs.push_back(RTextRun{{at, at}, g.style});
        }
        return true;
    }

    // The last run takes the characters appended since start_text.
    void end_text() { m_result.runs.back().bytes.end = uint32_t(m_result.characters.size()); }

    void text(std::string_view utf8) {
        if (!start_text()) return;
        m_result.characters += utf8;
        end_text();
    }

    void push_paragraph() {
        const auto end = uint32_t(m_result.runs.size());
        m_result.paragraphs.push_back(RParagraph{m_align, m_first_run, end});
        m_first_run = end;
    }

    void end_paragraph() {
        if (group().skip || group().color_table) return;
        m_align = group().align;
        push_paragraph();
    }

    // The row's last cell ended with a tab that separates nothing.
    void end_row() {
        if (m_result.runs.size() > m_first_run && m_result.characters.ends_with('\t')) {
            m_result.characters.pop_back();
            --m_result.runs.back().bytes.end;
        }
        end_paragraph();
    }

    void control() {
        if (m_at >= m_doc.size()) {
            note("the text ends inside a control word");
            return;
        }
        const char c = m_doc[m_at];
        if (!letter(c)) {
            ++m_at;
            control_symbol(c);
            return;
        }
        control_word(read_control_word());
    }

    ControlWord read_control_word() {
        ControlWord w;
        const size_t start = m_at;
        while (m_at < m_doc.size() && letter(m_doc[m_at]))
            ++m_at;
        w.word = m_doc.substr(start, m_at - start);
        const size_t number = m_at;
        const bool negative = m_at < m_doc.size() && m_doc[m_at] == '-';
        if (negative) ++m_at;
        const size_t digits = m_at;
        for (; m_at < m_doc.size() && digit(m_doc[m_at]); ++m_at)
            if (m_at - digits < kMaxParameterDigits)
                w.parameter = w.parameter * 10 + (m_doc[m_at] - '0');
        if (m_at > digits) {
            w.has_parameter = true;
            if (m_at - digits > kMaxParameterDigits) w.parameter = kHugeParameter;
            if (negative) w.parameter = -w.parameter;
        } else {
            m_at = number;
        }
        if (m_at < m_doc.size() && m_doc[m_at] == ' ') ++m_at; // the delimiter
        return w;
    }

    void control_symbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            character(char32_t(c));
            break;
        case '~':
            character(0xA0);
            break;
        case '_':
            character('-');
            break;
        case '*':
            group().skip = true;
            break;
        case '\'': {
            const int high = m_at < m_doc.size() ? hex_digit(m_doc[m_at]) : -1;
            const int low = m_at + 1 < m_doc.size() ? hex_digit(m_doc[m_at + 1]) : -1;
            if (high < 0 || low < 0) {
                note("a bad \\' escape");
                return;
            }
            m_at += 2;
            character(western(uint8_t(high * 16 + low)));
            break;
        }
        case '\n':
        case '\r':
            end_paragraph();
            break;
        default: // \- (optional hyphen) and unknown symbols show nothing
            break;
        }
    }

    // Inside the colour table every control word but a skipped group's starts or fills the
    // current entry.
    void color_table_word(const KnownWord* known, const ControlWord& w) {
        const int value = int(std::clamp(w.parameter, 0L, 255L));
        const Word action = known ? known->action : Word::symbol;
        if (action == Word::red) m_entry = (m_entry & ~0xFF) | value;
        if (action == Word::green) m_entry = (m_entry & ~0xFF00) | (value << 8);
        if (action == Word::blue) m_entry = (m_entry & ~0xFF0000) | (value << 16);
        m_entry_set = true;
    }

    void control_word(const ControlWord& w) {
        const KnownWord* known = known_word(w.word);
        Group& g = group();
        if (known && known->action == Word::skip_group) {
            g.skip = true;
        } else if (known && known->action == Word::color_table) {
            g.color_table = true;
        } else if (g.color_table) {
            color_table_word(known, w);
        } else if (known) {
            known_control_word(*known, w);
        } else if (w.word.starts_with("ul") && w.word != "ulc") {
            // Every kind of underline (dotted, double, word...) is drawn as one.
            g.style.underline = !w.has_parameter || w.parameter != 0;
        }
    }

    void known_control_word(const KnownWord& known, const ControlWord& w) {
        Group& g = group();
        RTextStyle& style = g.style;
        const bool on = !w.has_parameter || w.parameter != 0;
        switch (known.action) {
        case Word::paragraph:
            end_paragraph();
            break;
        case Word::row:
            end_row();
            break;
        case Word::paragraph_reset:
            g.align = RTextAlign::left;
            break;
        case Word::plain:
            style = RTextStyle{};
            style.color = m_default;
            break;
        case Word::bold:
            style.bold = on;
            break;
        case Word::italic:
            style.italic = on;
            break;
        case Word::underline_none:
            style.underline = false;
            break;
        case Word::font_size:
            style.size =
                int(std::clamp(w.has_parameter ? (w.parameter + 1) / 2 : long(kDefaultPoints),
                               long(kMinPoints), long(kMaxPoints)));
            break;
        case Word::color:
            style.color = color_entry(w);
            break;
        case Word::align_left:
            g.align = RTextAlign::left;
            break;
        case Word::align_center:
            g.align = RTextAlign::center;
            break;
        case Word::align_right:
            g.align = RTextAlign::right;
            break;
        case Word::align_justify:
            g.align = RTextAlign::justify;
            break;
        case Word::unicode_skip:
            g.unicode_skip = int(std::clamp(w.parameter, 0L, 8L));
            break;
        case Word::unicode:
            if (w.has_parameter) unicode_character(w.parameter);
            break;
        case Word::symbol:
            text(known.text);
            break;
        default: // red, green and blue outside the colour table
            break;
        }
    }

    int32_t color_entry(const ControlWord& w) const {
        const long p = w.parameter;
        return w.has_parameter && p > 0 && size_t(p) < m_colors.size() && m_colors[size_t(p)] >= 0
                   ? m_colors[size_t(p)]
                   : m_default;
    }

    void unicode_character(long parameter) {
        // Code units above 32767 are written as negative numbers.
        long code = parameter < 0 ? parameter + 65536 : parameter;
        if (code < 0 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        character(char32_t(code));
        m_unicode_pending = group().unicode_skip;
    }

    std::string_view m_doc;
    size_t m_at = 0;
    int32_t m_default;
    std::vector<Group> m_stack;
    size_t m_overflow = 0; // groups opened beyond the depth limit
    int m_unicode_pending = 0;
    std::vector<int32_t> m_colors; // the colour table; -1: the default colour
    int32_t m_entry = 0;
    bool m_entry_set = false;
    uint32_t m_first_run = 0; // of the paragraph being read
    RTextAlign m_align = RTextAlign::left;
    RRichText m_result;
};

RRichText read_plain_text(std::string_view document, int32_t default_color) {
    RRichText result;
    result.characters.reserve(document.size());
    RTextStyle style;
    style.color = default_color;
    size_t start = 0;
    while (start <= document.size()) {
        size_t end = document.find('\n', start);
        if (end == std::string_view::npos) end = document.size();
        std::string_view line = document.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto first_run = uint32_t(result.runs.size());
        if (!line.empty()) {
            const auto at = uint32_t(result.characters.size());
            result.characters += line;
            result.runs.push_back(RTextRun{{at, uint32_t(result.characters.size())}, style});
        }
        // A final newline ends the last line rather than starting an empty one.
        if (end < document.size() || !line.empty())
            result.paragraphs.push_back(
                RParagraph{RTextAlign::left, first_run, uint32_t(result.runs.size())});
        start = end + 1;
    }
    return result;
}

// --- Layout ---

float pixel_size(const RTextStyle& style) {
    return float(style.size) * kPixelsPerPoint;
}

// Builds the lines of the layout: words go straight into the layout's pieces and are moved
// into place when their line is finished.
class LineBuilder {
  public:
    LineBuilder(RTextLayout& layout, float width) : m_layout(layout), m_width(width) {}

    void start_paragraph(RTextAlign align) { m_align = align; }
    float x() const { return m_x; }
    bool empty() const { return m_layout.pieces.size() == m_line_start; }

    void add_word(RTextBytes bytes, const RTextStyle& style, float width) {
        m_layout.pieces.push_back(RPlacedText{m_x, 0, width, 0, bytes, style});
        m_x += width;
        m_end = m_x;
        m_height = std::max(m_height, pixel_size(style) * kLineSpacing);
    }
    void advance(float pixels, const RTextStyle& style) {
        m_x += pixels;
        m_height = std::max(m_height, pixel_size(style) * kLineSpacing);
    }
    void tab(const RTextStyle& style) {
        advance((std::floor(m_x / kTabPixels) + 1) * kTabPixels - m_x, style);
        m_end = m_x;
    }

    // Places the line; last: the paragraph's last line or one ended by a line break.
    void finish(bool last, const RTextStyle& style) {
        if (m_height == 0) m_height = pixel_size(style) * kLineSpacing;
        const size_t words = m_layout.pieces.size() - m_line_start;
        const float spare = std::max(0.0f, m_width - m_end);
        float shift = 0, gap = 0;
        if (m_align == RTextAlign::center) shift = spare / 2;
        if (m_align == RTextAlign::right) shift = spare;
        if (m_align == RTextAlign::justify && !last && words > 1) gap = spare / float(words - 1);
        for (size_t i = 0; i < words; ++i) {
            RPlacedText& w = m_layout.pieces[m_line_start + i];
            w.x += shift + gap * float(i);
            w.y = m_layout.height;
            w.line_height = m_height;
        }
        m_layout.height += m_height;
        m_line_start = m_layout.pieces.size();
        m_x = m_end = m_height = 0;
    }

  private:
    RTextLayout& m_layout;
    float m_width;
    RTextAlign m_align = RTextAlign::left;
    size_t m_line_start = 0; // the first piece of the line being built
    float m_x = 0, m_end = 0, m_height = 0;
};

// Lays out one run: words, the blanks between them, tabs and line breaks.
void lay_out_run(const RRichText& text, const RTextRun& run, LineBuilder& line, float width,
                 const TextMeasure& measure) {
    const std::string_view s = text.text_of(run.bytes);
    const RTextStyle& style = run.style;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n' || c == '\t') {
            if (c == '\n')
                line.finish(true, style);
            else
                line.tab(style);
            ++i;
            continue;
        }
        const bool blank = c == ' ';
        size_t end = i;
        while (end < s.size() && s[end] != '\n' && s[end] != '\t' && (s[end] == ' ') == blank)
            ++end;
        const std::string_view token = s.substr(i, end - i);
        if (blank) {
            // Blanks at the start of a wrapped line are not shown.
            if (!line.empty() || line.x() > 0) line.advance(measure(token, style), style);
        } else {
            const float w = measure(token, style);
            if (!line.empty() && line.x() + w > width) line.finish(false, style);
            line.add_word(
                RTextBytes{run.bytes.begin + uint32_t(i), run.bytes.begin + uint32_t(end)}, style,
                w);
        }
        i = end;
    }
}

} // namespace

RRichText read_rich_text(std::string_view document, int32_t default_color) {
    const bool too_long = document.size() > kMaxRichTextBytes;
    if (too_long) document = document.substr(0, kMaxRichTextBytes);
    RRichText text = document.starts_with("{\\rtf") ? Reader(document, default_color).read()
                                                    : read_plain_text(document, default_color);
    if (too_long)
        text.damage += text.damage.empty() ? "the text is too long" : "; the text is too long";
    return text;
}

std::string plain_text(const RRichText& text) {
    std::string out;
    for (size_t i = 0; i < text.paragraphs.size(); ++i) {
        if (i > 0) out += '\n';
        for (const RTextRun& run : text.runs_of(text.paragraphs[i]))
            out += text.text_of(run.bytes);
    }
    return out;
}

RTextLayout lay_out_rich_text(const RRichText& text, float width, const TextMeasure& measure) {
    RTextLayout layout;
    LineBuilder line(layout, width);
    const RTextStyle plain;
    for (const RParagraph& paragraph : text.paragraphs) {
        line.start_paragraph(paragraph.align);
        const std::span<const RTextRun> runs = text.runs_of(paragraph);
        // The style of the last character sets the height of an empty last line.
        const RTextStyle* last_style = runs.empty() ? &plain : &runs[0].style;
        for (const RTextRun& run : runs) {
            if (run.bytes.end > run.bytes.begin) last_style = &run.style;
            lay_out_run(text, run, line, width, measure);
        }
        line.finish(true, *last_style);
    }
    return layout;
}
