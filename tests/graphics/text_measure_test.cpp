// Splitting text into lines and measuring it: '#' and line breaks, escaped '#', wrapping at a
// width, characters outside the font's range, values that are reals, and the alignment rules.
#include "tests/graphics/text_fixture.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

} // namespace

TEST_F(TextTest, LineSplitting) {
    use_block_font();
    struct Case {
        const char* text;
        int wrap;
        Lines lines;
    };
    const Case cases[] = {
        {"", -1, {}},
        {"A#B", -1, {"A", "B"}},
        {"A\\#B", -1, {"A#B"}},
        {"A\\\\#B", -1, {"A\\#B"}}, // only the backslash right before '#' goes
        {"A\\B", -1, {"A\\B"}},
        {"A#", -1, {"A"}}, // a break at the end adds no line
        {"#", -1, {""}},
        {"A##B", -1, {"A", "", "B"}},
        {"A\r\nB", -1, {"A", "", "B"}}, // CR and LF each end a line
        {"A\nB\r", -1, {"A", "B"}},
        // Words run up to and including a space or hyphen; the spaces stay on the lines.
        {"aaaa bbbb", 25, {"aaaa ", "bbbb"}},
        {"aaaa bbbb", 45, {"aaaa bbbb"}},
        {"aaaaaaaa bb", 10, {"aaaaaaaa ", "bb"}}, // a word wider than the width stays whole
        {"ab-cd", 15, {"ab-", "cd"}},
        {"a b c d", 20, {"a b ", "c d"}},
        {"aa#bb cc", 15, {"aa", "bb ", "cc"}},
        {"A##B", 100, {"A", "", "B"}}, // empty lines survive wrapping
        {"abc", 0, {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " wrap " + std::to_string(c.wrap));
        EXPECT_EQ(text_split_lines(c.text, c.wrap), c.lines);
    }
}

TEST_F(TextTest, MeasuringFunctions) {
    use_block_font();
    struct Case {
        const char* function;
        std::vector<RValue> args;
        double expected;
    };
    const Case cases[] = {
        {"string_width", {""}, 1},
        {"string_height", {""}, 1},
        {"string_width", {"AB"}, 10},
        {"string_width", {"Wi"}, 11},
        {"string_width", {"A#BBB#C"}, 15},
        {"string_height", {"A#B"}, 20},
        {"string_height", {"A#"}, 10},
        {"string_height", {"A\\#B"}, 10},
        {"string_width", {"A\\#B"}, 15},
        {"string_height", {"#"}, 10},
        {"string_width", {3.0}, 5},        // "3"
        {"string_width", {1.0 / 3.0}, 20}, // "0.33"
        {"string_width", {-2.0}, 10},      // "-2"
        {"string_width",
         {"A\xC8"
          "B"},
         15}, // outside the range: the space's advance
        {"string_height_ext", {"A#B#C", 4.0, -1.0}, 18},
        {"string_height_ext", {"A#B", -1.0, -1.0}, 20},
        {"string_height_ext", {"A#B#C#D#E", 1e9, -1.0}, 2147483647}, // no overflow
        {"string_height_ext", {"A#B", 0.0, -1.0}, 10},
        {"string_height_ext", {"", 4.0, 10.0}, 1},
        {"string_width_ext", {"aaaa bbbb", -1.0, 25.0}, 25},
        {"string_height_ext", {"aaaa bbbb", -1.0, 25.0}, 20},
        {"string_height_ext", {"aaaa bbbb", 3.0, 25.0}, 13},
        {"string_width_ext", {"aaaa bbbb", -1.0, -1.0}, 45},
        {"string_width_ext", {"aaaaaaaa bb", -1.0, 10.0}, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " +
                     (c.args[0].is_string() ? c.args[0].str() : ""));
        EXPECT_EQ(call_values(c.function, c.args).real(), c.expected);
    }
}

TEST_F(TextTest, CharactersOutsideTheRange) {
    // With the space in the range an outside character moves by the space's advance; without
    // it, by the first character's.
    use_block_font(32, 90);
    EXPECT_EQ(text_width("a", -1), 5);
    font_get(0)->m_glyphs[' '].advance = 7;
    EXPECT_EQ(text_width("a", -1), 7);
    font_set(0, block_font('W', 'Z'), "fnt_block");
    EXPECT_EQ(text_width("a", -1), 9); // 'W' is the first character
    // A damaged range never indexes outside the glyph table.
    font_get(0)->m_first = -40;
    font_get(0)->m_last = 9000;
    EXPECT_EQ(text_width("A", -1), 5);
}

TEST_F(TextTest, TextOfValues) {
    struct Case {
        RValue value;
        const char* text;
    };
    const Case cases[] = {
        {3.0, "3"}, {-7.0, "-7"}, {2.5, "2.50"}, {1.0 / 3.0, "0.33"}, {"x#y", "x#y"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of_value(c.value), c.text);
}

TEST_F(TextTest, AlignmentAndFontSelection) {
    use_block_font();
    struct Case {
        const char* function;
        double value;
        int halign, valign;
    };
    const Case cases[] = {
        {"draw_set_halign", 1, 1, 0},  {"draw_set_halign", 2, 2, 0}, {"draw_set_halign", 3, 0, 0},
        {"draw_set_halign", -1, 0, 0}, {"draw_set_valign", 1, 0, 1}, {"draw_set_valign", 2, 0, 2},
        {"draw_set_valign", 7, 0, 0},
    };
    for (const Case& c : cases) {
        graphics_state().text = TextState{};
        call(c.function, {c.value});
        EXPECT_EQ(text_get_halign(), c.halign) << c.function << " " << c.value;
        EXPECT_EQ(text_get_valign(), c.valign) << c.function << " " << c.value;
    }
    call("draw_set_font", {0});
    EXPECT_EQ(text_get_font(), 0);
    EXPECT_EQ(&text_current_font(), font_get(0));
    // A font that does not exist selects the default font: Arial 12, characters 32 to 127.
    call("draw_set_font", {5});
    EXPECT_EQ(text_get_font(), -1);
    const auto& fallback = dynamic_cast<const CFont&>(text_current_font());
    EXPECT_EQ(fallback.m_name, "Arial");
    EXPECT_EQ(fallback.m_size, 12);
    EXPECT_EQ(fallback.m_first, 32);
    EXPECT_EQ(fallback.m_last, 127);
    EXPECT_GT(fallback.line_height(), 10);
    EXPECT_GE(fallback.m_texture, 0);
    // Deleting the current font falls back to the default font too.
    call("draw_set_font", {0});
    call("font_delete", {0});
    EXPECT_EQ(&text_current_font(), static_cast<const TextFont*>(&fallback));
}
