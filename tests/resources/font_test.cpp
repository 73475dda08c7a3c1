// Font records: the stored record and list, the texture rule, and the font_* functions about
// the record.
#include "runner/loading/stream.h"
#include "runner/resources/font.h"
#include "tests/resources/script_fixture.h"

#include <gtest/gtest.h>

namespace {

// The 3×2 sheet matches the six alpha values. The glyphs at 'A' and 255 cover a middle entry and
// the last one, and the offset of -6 checks that negative values survive.
std::unique_ptr<CFont> sample_font() {
    auto f = std::make_unique<CFont>();
    f->m_name = "Liberation Sans";
    f->m_size = 14;
    f->m_bold = true;
    f->m_first = 40;
    f->m_last = 90;
    f->m_glyphs['A'] = RGlyph{1, 2, 3, 4, 5, -6};
    f->m_glyphs[255] = RGlyph{7, 8, 9, 10, 11, 12};
    f->m_sheet_width = 3;
    f->m_sheet_height = 2;
    f->m_alpha = {0, 10, 20, 30, 40, 255};
    return f;
}

TEST(resources_font, ListWritesAndReadsBackWithEmptySlots) {
    // There is no fixture here, and the font list is global, so each test clears it itself.
    font_list_clear();
    // Setting slot 1 leaves slot 0 empty, so the list holds 2 entries.
    font_set(1, sample_font(), "fnt_title");
    CStream s;
    write_font_list(s);
    const std::vector<uint8_t> written = s.bytes();
    font_list_clear();
    s.seek(0);
    ASSERT_TRUE(read_font_list(s));
    // A remaining count of 0 shows the reader consumed the whole list and no more.
    EXPECT_EQ(s.remaining(), 0u);
    ASSERT_EQ(font_count(), 2);
    EXPECT_FALSE(font_exists(0));
    EXPECT_EQ(find_font("fnt_title"), 1);
    const CFont* f = font_get(1);
    EXPECT_EQ(f->m_name, "Liberation Sans");
    EXPECT_EQ(f->m_size, 14);
    EXPECT_TRUE(f->m_bold);
    EXPECT_FALSE(f->m_italic);
    EXPECT_EQ(f->m_first, 40);
    EXPECT_EQ(f->m_last, 90);
    EXPECT_EQ(f->m_glyphs['A'].offset, -6);
    EXPECT_EQ(f->m_glyphs[255].height, 10);
    EXPECT_EQ(f->m_alpha, (std::vector<uint8_t>{0, 10, 20, 30, 40, 255}));
    EXPECT_EQ(f->m_texture, -1); // reading never makes textures
    EXPECT_EQ(f->m_sprite, -1);
    CStream again;
    write_font_list(again);
    EXPECT_EQ(again.bytes(), written);
}

TEST(resources_font, DamagedRecordsFailTheList) {
    // Builds a one-font list by hand: the list version, a count of 1, a true flag, the name "f",
    // then the damaged record with the given version written at its start.
    const auto list_with = [](void (*damage)(CFont&), int32_t version) {
        auto font = sample_font();
        damage(*font);
        CStream record;
        font->write(record);
        record.seek(0);
        record.write_int(version);
        CStream s;
        s.write_int(kFontListVersion);
        s.write_int(1);
        s.write_bool(true);
        s.write_string("f");
        s.write_bytes(record.bytes().data(), record.size());
        s.seek(0);
        return s;
    };
    struct Case {
        const char* what;
        void (*damage)(CFont&);
        int32_t version;
    };
    const Case cases[] = {
        {"record version", [](CFont&) {}, 541},
        {"alpha map shorter than the sheet", [](CFont& f) { f.m_sheet_height = 3; }, 540},
        {"alpha map longer than the sheet", [](CFont& f) { f.m_sheet_width = 1; }, 540},
        {"negative sheet size",
         [](CFont& f) {
             // -3 × -2 = 6 matches the six alpha values, so only a sign check can reject this
             // record.
             f.m_sheet_width = -3;
             f.m_sheet_height = -2;
         },
         540},
    };
    for (const Case& c : cases) {
        CStream s = list_with(c.damage, c.version);
        EXPECT_FALSE(read_font_list(s)) << c.what;
    }
    CStream truncated = list_with([](CFont&) {}, 540);
    // Cutting off the last 3 bytes makes reading throw StreamError rather than return false.
    truncated.bytes().resize(truncated.size() - 3);
    EXPECT_THROW(read_font_list(truncated), StreamError);
}

TEST(resources_font, FontsWithoutANameOrFromASpriteGetNoTexture) {
    CFont unnamed;
    unnamed.m_sheet_width = 1;
    // With a sheet and alpha but no font name, no texture is made.
    unnamed.m_sheet_height = 1;
    unnamed.m_alpha = {255};
    unnamed.make_texture();
    EXPECT_EQ(unnamed.m_texture, -1);
    CFont sprite_font;
    sprite_font.m_name = "Liberation Sans";
    // A font taken from a sprite gets no texture, even though it has a name.
    sprite_font.m_sprite = 0;
    sprite_font.make_texture();
    EXPECT_EQ(sprite_font.m_texture, -1);
}

// CodeTest provides eval, real, error and the action-error helpers used below.
class resources_font_functions : public resource_test::CodeTest {};

TEST_F(resources_font_functions, FieldsNamesAndDelete) {
    font_set(2, sample_font(), "fnt_title");
    struct Case {
        const char* code;
        RValue expected;
    };
    const Case cases[] = {
        {"font_exists(2)", 1.0},
        {"font_exists(1)", 0.0},
        {"font_get_name(2)", "fnt_title"},
        {"font_name(fnt_title)", "fnt_title"},
        {"font_get_name(0)", "<undefined>"},
        {"font_get_fontname(2)", "Liberation Sans"},
        {"font_get_fontname(5)", ""},
        {"font_get_size(2)", 14.0},
        {"font_get_bold(2)", 1.0},
        {"font_get_italic(2)", 0.0},
        {"font_get_first(2)", 40.0},
        {"font_get_last(2)", 90.0},
        {"font_get_size(1)", -1.0},
        {"font_get_bold(-1)", -1.0},
        {"font_get_last(9)", -1.0},
    };
    for (const Case& c : cases) {
        const RValue v = eval(c.code);
        // The kind is compared as well, so a number and a string holding the same text are told
        // apart.
        EXPECT_EQ(v.kind(), c.expected.kind()) << c.code << " " << error;
        EXPECT_EQ(v.real(), c.expected.real()) << c.code;
        EXPECT_EQ(v.str(), c.expected.str()) << c.code;
    }
    EXPECT_EQ(real("font_delete(2)"), 1);
    EXPECT_EQ(real("font_exists(2)"), 0);
    EXPECT_FALSE(error_occurred());
    // Deleting a font that is already gone returns 0 and sets the action error.
    EXPECT_EQ(real("font_delete(2)"), 0);
    EXPECT_EQ(last_action_error(), "Trying to delete non-existing font.");
}

} // namespace
