// The rich-text reader on small documents (kept and ignored parts, damage) and the layout.
#include "runner/dialogs/rich_text.h"

#include <gtest/gtest.h>

namespace {

// One reading case: name for failure messages, the document, and the expected plain text.
struct ReadCase {
    const char* name;
    std::string document;
    std::string plain; // paragraphs joined by "\n"
};

TEST(rich_text, reads_the_text_of_each_document) {
    const ReadCase cases[] = {
        {"plain text, one paragraph per line", "one\r\ntwo\n\nfour\n", "one\ntwo\n\nfour"},
        {"paragraphs", R"({\rtf1\ansi first\par second\par})", "first\nsecond"},
        {"line break and tab", R"({\rtf1 a\line b\tab c})", "a\nb\tc"},
        {"escapes", R"({\rtf1 \{x\} \\ caf\'e9 \'80})", "{x} \\ caf\u00e9 \u20ac"},
        {"unicode with its replacement", R"({\rtf1 \u8364?x \uc2\u-4064ab y})", "\u20acx \uf020 y"},
        {"skipped groups", R"({\rtf1{\fonttbl{\f0 Arial;}}{\*\generator W;}{\info{\title T}}Hi})",
         "Hi"},
        {"the space after a control word is its delimiter", R"({\rtf1\b bold\b0  plain})",
         "bold plain"},
        {"named quotes and dashes", R"({\rtf1\ldblquote a\rdblquote\emdash b})",
         "\u201ca\u201d\u2014b"},
        {"table cells and rows", R"({\rtf1\trowd a\cell b\cell\row c})", "a\tb\nc"},
        {"unknown control words are dropped", R"({\rtf1\fooBar12 x \sa200\li300 y})", "x y"},
        {"control words match whole and in lower case", R"({\rtf1 a\pa b\parx c\PAR d\Tab e})",
         "abcde"},
        {"a colour-table word outside the table does nothing", R"({\rtf1 a\red9 b})", "ab"},
    };
    for (const ReadCase& c : cases) {
        RRichText text = read_rich_text(c.document);
        EXPECT_EQ(plain_text(text), c.plain) << c.name;
        EXPECT_EQ(text.damage, "") << c.name;
    }
}

// The second argument, 0x123456, is the default colour. "\fs40" is in half-points, giving size 20.
// "\cf1" picks red255, stored as 0x0000FF. The group around "\i" ends italic at its closing brace,
// and "\plain" resets bold, size and colour.
TEST(rich_text, keeps_the_character_style_and_the_colour_table) {
    const RRichText text = read_rich_text(
        R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(plain \b bold {\i italic \ul under\ulnone }\cf1\fs40 red big \cf2 blue\plain reset})",
        0x123456);
    ASSERT_EQ(text.paragraphs.size(), 1u);
    const auto runs = text.runs_of(text.paragraphs[0]);
    ASSERT_EQ(runs.size(), 7u);
    struct Want {
        const char* text;
        bool bold, italic, underline;
        int size;
        int32_t color;
    } want[] = {
        {"plain ", false, false, false, 12, 0x123456},  {"bold ", true, false, false, 12, 0x123456},
        {"italic ", true, true, false, 12, 0x123456},   {"under", true, true, true, 12, 0x123456},
        {"red big ", true, false, false, 20, 0x0000FF}, {"blue", true, false, false, 20, 0xFF0000},
        {"reset", false, false, false, 12, 0x123456},
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(want[i].text);
        EXPECT_EQ(text.text_of(runs[i].bytes), want[i].text);
        EXPECT_EQ(runs[i].style.bold, want[i].bold);
        EXPECT_EQ(runs[i].style.italic, want[i].italic);
        EXPECT_EQ(runs[i].style.underline, want[i].underline);
        EXPECT_EQ(runs[i].style.size, want[i].size);
        EXPECT_EQ(runs[i].style.color, want[i].color);
    }
}

// "\cf9" is beyond the table and "\cf0" is the empty entry before the first ";", so both give the
// default colour 7 and "a" and "b" join into one run; entry 1 gives 0x030201.
TEST(rich_text, an_unknown_colour_index_or_an_empty_entry_is_the_default_colour) {
    const RRichText text =
        read_rich_text(R"({\rtf1{\colortbl ;\red1\green2\blue3;}\cf9 a\cf0 b\cf1 c})", 7);
    const auto runs = text.runs_of(text.paragraphs.at(0));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(text.text_of(runs[0].bytes), "ab");
    EXPECT_EQ(runs[0].style.color, 7);
    EXPECT_EQ(runs[1].style.color, 0x030201);
}

TEST(rich_text, every_kind_of_underline_is_one_and_runs_belong_to_their_paragraph) {
    const RRichText text = read_rich_text(R"({\rtf1 a\uldb b\ulnone c\par\par\ulw d\ulc e})");
    ASSERT_EQ(text.paragraphs.size(), 3u);
    const auto first = text.runs_of(text.paragraphs[0]);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(text.text_of(first[1].bytes), "b");
    EXPECT_TRUE(first[1].style.underline);
    EXPECT_FALSE(first[2].style.underline);
    EXPECT_TRUE(text.runs_of(text.paragraphs[1]).empty());
    const auto last = text.runs_of(text.paragraphs[2]);
    ASSERT_EQ(last.size(), 1u) << "\\ulc (the underline colour) changes nothing";
    EXPECT_EQ(text.text_of(last[0].bytes), "de");
    EXPECT_TRUE(last[0].style.underline);
}

// Each paragraph keeps the alignment set before its "\par"; "\pard" returns to left until "\qj"
// sets justify for the last one.
TEST(rich_text, alignment_belongs_to_the_paragraph_and_pard_resets_it) {
    const RRichText text =
        read_rich_text(R"({\rtf1\qc centred\par\qr right\par\pard left\par\qj just})");
    ASSERT_EQ(text.paragraphs.size(), 4u);
    EXPECT_EQ(text.paragraphs[0].align, RTextAlign::center);
    EXPECT_EQ(text.paragraphs[1].align, RTextAlign::right);
    EXPECT_EQ(text.paragraphs[2].align, RTextAlign::left);
    EXPECT_EQ(text.paragraphs[3].align, RTextAlign::justify);
}

// Damaged documents are read as well as they can be, with the damage named, never a crash.
TEST(rich_text, damaged_documents_keep_their_text_and_name_the_damage) {
    // 5000 nested groups pass the nesting limit, yet "deep" is still read; an oversized "\fs"
    // parameter is no damage, but the size is capped at 400.
    const struct {
        const char* name;
        std::string document, plain, damage;
    } cases[] = {
        {"cut off inside a group", R"({\rtf1 kept {\b bold)", "kept bold",
         "the text ends inside a group"},
        {"an extra closing brace", R"({\rtf1 a}} b)", "a b", "a \"}\" closes no group"},
        {"cut off after a backslash", "{\\rtf1 x}\\", "x", "the text ends inside a control word"},
        {"a bad hex escape", R"({\rtf1 a\'zq})", "azq", "a bad \\' escape"},
        {"nesting beyond the limit",
         "{\\rtf1 " + std::string(5000, '{') + "deep" + std::string(5000, '}') + "}", "deep",
         "groups nested too deeply"},
        {"a huge font size and parameter", R"({\rtf1\fs99999999999999 big})", "big", ""},
    };
    for (const auto& c : cases) {
        const RRichText text = read_rich_text(c.document);
        EXPECT_EQ(plain_text(text), c.plain) << c.name;
        EXPECT_EQ(text.damage, c.damage) << c.name;
    }
    EXPECT_LE(read_rich_text(R"({\rtf1\fs99999999999999 big})").runs.at(0).style.size, 400);
}

// Every character 10 pixels wide whatever its style, so positions are easy to state.
float fixed_width(std::string_view text, const RTextStyle&) {
    // Measures every character as 10 pixels whatever the style, so the expected positions are
    // simple multiples of 10.
    return float(text.size()) * 10;
}

// Trace at width 75: "aaa" at 0 and "bbb" at 40 make a 70-pixel line, and "ccc" wraps. Centred, 5
// pixels of slack give 2.5, and the lone "ccc" gets (75 - 30) / 2 = 22.5. Justified, the gap grows
// from 10 to 15, putting "bbb" at 45. The 100-pixel "aaaaaaaaaa" takes a line of its own.
TEST(rich_text, lines_wrap_at_the_width_and_take_their_alignment) {
    // Each word 30 pixels and a blank 10: two words (70) fit into 75 pixels, three do not.
    const struct {
        const char* document;
        std::vector<float> xs, ys;
    } cases[] = {
        {R"({\rtf1 aaa bbb ccc})", {0, 40, 0}, {0, 0, 1}},
        {R"({\rtf1\qc aaa bbb ccc})", {2.5f, 42.5f, 22.5f}, {0, 0, 1}},
        {R"({\rtf1\qr aaa bbb ccc})", {5, 45, 45}, {0, 0, 1}},
        // Justified: the first line spreads over the width, the last one does not.
        {R"({\rtf1\qj aaa bbb ccc})", {0, 45, 0}, {0, 0, 1}},
        // A word wider than the line gets a line of its own; a line break ends the line.
        {R"({\rtf1 aaaaaaaaaa b\line c})", {0, 0, 0}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const RTextLayout layout = lay_out_rich_text(read_rich_text(c.document), 75, fixed_width);
        ASSERT_EQ(layout.pieces.size(), c.xs.size());
        // Every piece here has the default size, so the first piece's line height serves as the
        // row unit.
        const float line = layout.pieces[0].line_height;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_FLOAT_EQ(layout.pieces[i].x, c.xs[i]) << i;
            EXPECT_FLOAT_EQ(layout.pieces[i].y, c.ys[i] * line) << i;
        }
    }
}

// "\fs48" is 24 points, so the first line is 24 × kPixelsPerPoint × 1.15 tall. The empty paragraph
// adds one default-size line before "c", and the layout's height ends at the bottom of the last
// line.
TEST(rich_text, a_line_is_as_tall_as_its_largest_text_and_empty_paragraphs_count) {
    const RTextLayout layout =
        lay_out_rich_text(read_rich_text(R"({\rtf1 a{\fs48 B}\par\par c})"), 500, fixed_width);
    ASSERT_EQ(layout.pieces.size(), 3u);
    EXPECT_GT(layout.pieces[0].line_height, layout.pieces[2].line_height);
    EXPECT_FLOAT_EQ(layout.pieces[0].line_height, 24 * kPixelsPerPoint * 1.15f);
    // The empty paragraph between them takes one line of the default size.
    EXPECT_FLOAT_EQ(layout.pieces[2].y,
                    layout.pieces[0].line_height + layout.pieces[2].line_height);
    EXPECT_FLOAT_EQ(layout.height, layout.pieces[2].y + layout.pieces[2].line_height);
}

// Pieces split at blanks and at style changes: "two" (bold) and "three" touch but are separate
// pieces. "three" starts at 30 + 10 + 30 = 70, and "four" starts at 0 because the two blanks
// opening its paragraph are dropped.
TEST(rich_text, laid_out_pieces_are_the_words_of_their_runs) {
    const RRichText text = read_rich_text(R"({\rtf1 one {\b two}three\par  four})");
    const RTextLayout layout = lay_out_rich_text(text, 1000, fixed_width);
    std::vector<std::string> words;
    for (const RPlacedText& piece : layout.pieces)
        words.emplace_back(text.text_of(piece.bytes));
    EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_TRUE(layout.pieces[1].style.bold);
    EXPECT_FLOAT_EQ(layout.pieces[2].x, 70); // "one " and "two" of 10 pixels a character
    EXPECT_FLOAT_EQ(layout.pieces[3].x, 0);  // blanks at the start of a line are not shown
}

} // namespace
