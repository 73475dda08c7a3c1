#include "runner/dialogs/rich_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// Deeper groups take their parent's style, so a hostile document cannot grow the stack.
constexpr size_t kMaxGroupDepth = 100;
// Font sizes are kept within what a text area can show.
constexpr int kMinPoints = 1, kMaxPoints = 400;
constexpr int kDefaultPoints = 12;
// Tabs advance to the next multiple of this many pixels.
constexpr float kTabPixels = 40;
// Lines are this much taller than their largest font size.
constexpr float kLineSpacing = 1.15f;

// The characters 0x80 .. 0x9F of the Western code page; the others equal their code point.
constexpr std::array<char32_t, 32> kWestern80 = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

char32_t western(uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWestern80[byte - 0x80] : char32_t(byte);
}

// Groups whose whole content is skipped.
bool skipped_destination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "fonttbl",      "stylesheet", "info",
        "pict",         "object",     "header",
        "headerl",      "headerr",    "headerf",
        "footer",       "footerl",    "footerr",
        "footerf",      "fldinst",    "generator",
        "listtable",    "shp",        "listoverridetable",
        "rsidtbl",      "xmlnstbl",   "themedata",
        "latentstyles", "datastore",  "filetbl",
        "revtbl",       "footnote",   "colorschememapping",
        "nonshppict"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Control words that stand for one character.
const char* symbol(std::string_view word) {
    static constexpr struct {
        std::string_view word;
        const char* text;
    } kSymbols[] = {{"tab", "\t"},        {"cell", "\t"},          {"line", "\n"},
                    {"emdash", "\u2014"}, {"endash", "\u2013"},    {"lquote", "\u2018"},
                    {"rquote", "\u2019"}, {"ldblquote", "\u201C"}, {"rdblquote", "\u201D"},
                    {"bullet", "\u2022"}, {"emspace", " "},        {"enspace", " "}};
    for (const auto& s : kSymbols)
        if (s.word == word) return s.text;
    return nullptr;
}

struct Group {
    RTextStyle style;
    RTextAlign align = RTextAlign::left;
    bool skip = false;
    bool color_table = false;
    int unicode_skip = 1; // characters that stand in for a \u character
};

class Reader {
  public:
    Reader(std::string_view doc, int32_t default_color) : m_doc(doc), m_default(default_color) {
        m_stack.emplace_back();
        m_stack.back().style.color = default_color;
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
        if (!m_paragraph.runs.empty()) m_result.paragraphs.push_back(std::move(m_paragraph));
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
        if (group().skip) return;
        std::string utf8;
        append_utf8(utf8, c);
        text(utf8);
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

    static bool plain(char c) {
        return c != '{' && c != '}' && c != '\\' && c != '\r' && c != '\n' &&
               static_cast<unsigned char>(c) < 0x80;
    }

    void text(std::string_view utf8) {
        if (group().skip || group().color_table) return;
        m_paragraph.align = group().align;
        if (m_paragraph.runs.empty() || !(m_paragraph.runs.back().style == group().style))
            m_paragraph.runs.push_back(RTextRun{"", group().style});
        m_paragraph.runs.back().text += utf8;
    }

    void end_paragraph() {
        if (group().skip || group().color_table) return;
        m_paragraph.align = group().align;
        m_result.paragraphs.push_back(std::move(m_paragraph));
        m_paragraph = RParagraph{};
    }

    int hex_digit(char c) const {
        if (c >= '0' && c <= '9') return c - '0';
        c = char(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    }

    void control() {
        if (m_at >= m_doc.size()) {
            note("the text ends inside a control word");
            return;
        }
        const char c = m_doc[m_at];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_at;
            control_symbol(c);
            return;
        }
        const size_t start = m_at;
        while (m_at < m_doc.size() && std::isalpha(static_cast<unsigned char>(m_doc[m_at])))
            ++m_at;
        const std::string_view word = m_doc.substr(start, m_at - start);
        bool has_parameter = false;
        long parameter = 0;
        const size_t number = m_at;
        if (m_at < m_doc.size() && m_doc[m_at] == '-') ++m_at;
        const size_t digits = m_at;
        while (m_at < m_doc.size() && std::isdigit(static_cast<unsigned char>(m_doc[m_at])))
            ++m_at;
        if (m_at > digits) {
            // Parameters are 16-bit numbers; longer ones are held at a bound, not overflowed.
            has_parameter = true;
            parameter = m_at - digits > 9
                            ? 999999999L
                            : std::strtol(std::string(m_doc.substr(digits, m_at - digits)).c_str(),
                                          nullptr, 10);
            if (m_doc[number] == '-') parameter = -parameter;
        } else {
            m_at = number;
        }
        if (m_at < m_doc.size() && m_doc[m_at] == ' ') ++m_at; // the delimiter
        control_word(word, has_parameter, parameter);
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

    void control_word(std::string_view word, bool has_parameter, long parameter) {
        Group& g = group();
        RTextStyle& style = g.style;
        const bool on = !has_parameter || parameter != 0;
        if (skipped_destination(word)) {
            g.skip = true;
        } else if (word == "colortbl") {
            g.color_table = true;
        } else if (g.color_table) {
            const int value = int(std::clamp(parameter, 0L, 255L));
            if (word == "red") m_entry = (m_entry & ~0xFF) | value;
            if (word == "green") m_entry = (m_entry & ~0xFF00) | (value << 8);
            if (word == "blue") m_entry = (m_entry & ~0xFF0000) | (value << 16);
            m_entry_set = true;
        } else if (word == "par") {
            end_paragraph();
        } else if (word == "row") {
            // The row's last cell ended with a tab that separates nothing.
            if (!m_paragraph.runs.empty() && m_paragraph.runs.back().text.ends_with('\t'))
                m_paragraph.runs.back().text.pop_back();
            end_paragraph();
        } else if (word == "pard") {
            g.align = RTextAlign::left;
        } else if (word == "plain") {
            style = RTextStyle{};
            style.color = m_default;
        } else if (word == "b") {
            style.bold = on;
        } else if (word == "i") {
            style.italic = on;
        } else if (word == "ulnone") {
            style.underline = false;
        } else if (word.starts_with("ul") && word != "ulc") {
            style.underline = on;
        } else if (word == "fs") {
            style.size = int(std::clamp(has_parameter ? (parameter + 1) / 2 : long(kDefaultPoints),
                                        long(kMinPoints), long(kMaxPoints)));
        } else if (word == "cf") {
            style.color = has_parameter && parameter > 0 && size_t(parameter) < m_colors.size() &&
                                  m_colors[size_t(parameter)] >= 0
                              ? m_colors[size_t(parameter)]
                              : m_default;
        } else if (word == "ql") {
            g.align = RTextAlign::left;
        } else if (word == "qc") {
            g.align = RTextAlign::center;
        } else if (word == "qr") {
            g.align = RTextAlign::right;
        } else if (word == "qj") {
            g.align = RTextAlign::justify;
        } else if (word == "uc") {
            g.unicode_skip = int(std::clamp(parameter, 0L, 8L));
        } else if (word == "u" && has_parameter) {
            // Code units above 32767 are written as negative numbers.
            long code = parameter < 0 ? parameter + 65536 : parameter;
            if (code < 0 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
            character(char32_t(code));
            m_unicode_pending = g.unicode_skip;
        } else if (const char* s = symbol(word)) {
            if (!g.skip) text(s);
        }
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
    RParagraph m_paragraph;
    RRichText m_result;
};

RRichText read_plain_text(std::string_view document, int32_t default_color) {
    RRichText result;
    RTextStyle style;
    style.color = default_color;
    size_t start = 0;
    while (start <= document.size()) {
        size_t end = document.find('\n', start);
        if (end == std::string_view::npos) end = document.size();
        std::string_view line = document.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        RParagraph paragraph;
        if (!line.empty()) paragraph.runs.push_back(RTextRun{std::string(line), style});
        // A final newline ends the last line rather than starting an empty one.
        if (end < document.size() || !line.empty()) result.paragraphs.push_back(paragraph);
        start = end + 1;
    }
    return result;
}

// --- Layout ---

struct Token {
    std::string text;
    const RTextStyle* style;
    enum Kind { word, space, tab, line_break } kind;
};

std::vector<Token> tokens_of(const RParagraph& paragraph) {
    std::vector<Token> tokens;
    for (const RTextRun& run : paragraph.runs) {
        for (size_t i = 0; i < run.text.size();) {
            const char c = run.text[i];
            if (c == '\n' || c == '\t') {
                tokens.push_back(
                    {std::string(1, c), &run.style, c == '\n' ? Token::line_break : Token::tab});
                ++i;
                continue;
            }
            const bool blank = c == ' ';
            size_t end = i;
            while (end < run.text.size() && run.text[end] != '\n' && run.text[end] != '\t' &&
                   (run.text[end] == ' ') == blank)
                ++end;
            tokens.push_back(
                {run.text.substr(i, end - i), &run.style, blank ? Token::space : Token::word});
            i = end;
        }
    }
    return tokens;
}

float pixel_size(const RTextStyle& style) {
    return float(style.size) * kPixelsPerPoint;
}

class LineBuilder {
  public:
    LineBuilder(RTextLayout& layout, float width, RTextAlign align)
        : m_layout(layout), m_width(width), m_align(align) {}

    float x() const { return m_x; }
    bool empty() const { return m_words.empty(); }

    void add_word(const Token& token, float width) {
        RPlacedText word;
        word.x = m_x;
        word.width = width;
        word.text = token.text;
        word.style = *token.style;
        m_words.push_back(std::move(word));
        m_x += width;
        m_end = m_x;
        m_height = std::max(m_height, pixel_size(*token.style) * kLineSpacing);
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
        const float spare = std::max(0.0f, m_width - m_end);
        float shift = 0, gap = 0;
        if (m_align == RTextAlign::center) shift = spare / 2;
        if (m_align == RTextAlign::right) shift = spare;
        if (m_align == RTextAlign::justify && !last && m_words.size() > 1)
            gap = spare / float(m_words.size() - 1);
        for (size_t i = 0; i < m_words.size(); ++i) {
            RPlacedText& w = m_words[i];
            w.x += shift + gap * float(i);
            w.y = m_layout.height;
            w.line_height = m_height;
            m_layout.pieces.push_back(std::move(w));
        }
        m_layout.height += m_height;
        m_words.clear();
        m_x = m_end = m_height = 0;
    }

  private:
    RTextLayout& m_layout;
    float m_width;
    RTextAlign m_align;
    std::vector<RPlacedText> m_words;
    float m_x = 0, m_end = 0, m_height = 0;
};

} // namespace

RRichText read_rich_text(std::string_view document, int32_t default_color) {
    if (!document.starts_with("{\\rtf")) return read_plain_text(document, default_color);
    return Reader(document, default_color).read();
}

std::string plain_text(const RRichText& text) {
    std::string out;
    for (size_t i = 0; i < text.paragraphs.size(); ++i) {
        if (i > 0) out += '\n';
        for (const RTextRun& run : text.paragraphs[i].runs)
            out += run.text;
    }
    return out;
}

RTextLayout lay_out_rich_text(const RRichText& text, float width, const TextMeasure& measure) {
    RTextLayout layout;
    const RTextStyle plain;
    for (const RParagraph& paragraph : text.paragraphs) {
        LineBuilder line(layout, width, paragraph.align);
        const RTextStyle* last_style = paragraph.runs.empty() ? &plain : &paragraph.runs[0].style;
        for (const Token& token : tokens_of(paragraph)) {
            last_style = token.style;
            switch (token.kind) {
            case Token::line_break:
                line.finish(true, *token.style);
                break;
            case Token::tab:
                line.tab(*token.style);
                break;
            case Token::space:
                // Blanks at the start of a wrapped line are not shown.
                if (!line.empty() || line.x() > 0)
                    line.advance(measure(token.text, *token.style), *token.style);
                break;
            case Token::word: {
                const float w = measure(token.text, *token.style);
                if (!line.empty() && line.x() + w > width) line.finish(false, *token.style);
                line.add_word(token, w);
                break;
            }
            }
        }
        line.finish(true, *last_style);
    }
    return layout;
}
