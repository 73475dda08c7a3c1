// Backgrounds without a graphics device: the stored record and list, image files and the
// background functions of the language.
#include "tests/resources/sprite_fixture.h"

#include "runner/loading/stream.h"

using namespace sprite_test;

namespace {

// Installs the language functions and clears the shared resource state and last error before each
// test. The state is reset again afterwards so the background list does not carry over between
// tests.
class resources_background : public ::testing::Test {
  protected:
    void SetUp() override {
        install_functions();
        resources_state().reset();
        error_last().clear();
    }
    void TearDown() override { resources_state().reset(); }
};

TEST_F(resources_background, RecordsWithAndWithoutImageReadBack) {
    CBackground with;
    with.m_width = 3;
    with.m_height = 2;
    // Each pixel is 0xFF000000 | (x*16 + y); at (2,1) that is 2*16 + 1 = 33 = 0x21, giving the
    // 0xFF000021 checked below.
    with.m_image = picture(3, 2, [](int x, int y) { return 0xFF000000u | uint32_t(x * 16 + y); });
    with.m_transparent = true;
    with.m_preload = true;
    CBackground without;
    without.m_width = 7;
    without.m_smooth = true;

    for (const CBackground* b : {&with, &without}) {
        CStream out;
        b->write(out);
        out.seek(0);
        CBackground r;
        ASSERT_TRUE(r.read(out));
        // Nothing may be left over, with or without an image, so read consumes exactly what write
        // produced.
        EXPECT_EQ(out.remaining(), 0u); // seven fields only when there is no image
        EXPECT_EQ(
            (std::vector<int>{r.m_width, r.m_height, r.m_transparent, r.m_smooth, r.m_preload}),
            (std::vector<int>{b->m_width, b->m_height, b->m_transparent, b->m_smooth,
                              b->m_preload}));
        EXPECT_EQ(r.m_image.exists(), b->m_image.exists());
        if (r.m_image.exists()) {
            EXPECT_EQ(r.m_image.pixel(2, 1), 0xFF000021u);
        }
        CStream again;
        r.write(again);
        // Writing the read-back record again must reproduce the same bytes.
        EXPECT_EQ(again.bytes(), out.bytes());
    }
    EXPECT_EQ(CBackground().texture(), -1); // no image, no texture

    CStream wrong;
    // A stream that starts with 542 is not accepted as a record.
    wrong.write_int(542);
    wrong.seek(0);
    EXPECT_FALSE(CBackground().read(wrong));
}

TEST_F(resources_background, ListKeepsDeletedSlots) {
    backgrounds().set(1, std::make_unique<CBackground>(), "sky");
    // Only slot 1 is set, so after resizing, slots 0, 2 and 3 are empty, and the list must keep
    // them.
    backgrounds().resize(4);
    CStream data;
    write_background_list(data);
    data.seek(0);
    background_clear_all();
    ASSERT_TRUE(read_background_list(data));
    EXPECT_EQ(backgrounds().count(), 4);
    EXPECT_EQ(background_name(0), "<undefined>");
    EXPECT_EQ(find_background("sky"), 1);
    EXPECT_EQ(call("background_exists", {1}).real(), 1);
    // An empty slot reports -1 for its width and "<undefined>" as its name.
    EXPECT_EQ(call("background_get_width", {0}).real(), -1);
}

TEST_F(resources_background, MadeAtRunTime) {
    int c = int(call("background_create_color", {0, 0, 0xFF, 1}).real());
    // The first background made at run time is named __newbackground0.
    EXPECT_EQ(background_name(c), "__newbackground0");
    EXPECT_EQ(call("background_get_width", {c}).real(), 0); // keeps the size asked for
    EXPECT_TRUE(background_get(c)->m_image.exists());
    EXPECT_EQ(call("background_get_preload", {c}).real(), 1);

    // The last argument, 0.5, leaves preload at 0. The first colour, 0x0000FF, reads back at (0,0)
    // as 0xFFFF0000.
    int g = int(call("background_create_gradient", {4, 2, 0x0000FF, 0xFF0000, 0, 0.5}).real());
    EXPECT_EQ(call("background_get_width", {g}).real(), 4);
    EXPECT_EQ(call("background_get_preload", {g}).real(), 0); // only above 0.5
    EXPECT_EQ(background_get(g)->m_image.pixel(0, 0), 0xFFFF0000u);

    int d = int(call("background_duplicate", {g}).real());
    EXPECT_EQ(background_get(d)->m_image.pixel(0, 0), 0xFFFF0000u);
    // c was made with colour 0xFF, which also reads back as opaque red. The width of 0 is what
    // shows the data now comes from c.
    call("background_assign", {d, c});
    EXPECT_EQ(background_get(d)->m_image.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(background_get(d)->m_width, 0);
    // Assigning a background to itself leaves it unchanged.
    call("background_assign", {g, g});
    EXPECT_EQ(background_get(g)->m_width, 4);

    // The alpha of g from the grey levels of c (pure red: grey 85).
    call("background_set_alpha_from_background", {g, c});
    // Opaque pure red averages to (255+0+0)/3 = 85, which becomes the alpha.
    EXPECT_EQ(background_get(g)->m_image.pixel(0, 0) >> 24, 85u);

    // Deleting returns 1 and leaves the slot undefined, so the name reads "<undefined>".
    EXPECT_EQ(call("background_delete", {c}).real(), 1);
    EXPECT_FALSE(background_exists(c));
    EXPECT_EQ(call("background_get_name", {c}).str(), "<undefined>");
}

TEST_F(resources_background, ImageFiles) {
    auto dir = test_folder("backgrounds");
    write_png(
        picture(3, 2, [](int x, int y) { return y == 1 && x == 0 ? 0xFF00FF00u : 0x80FF0000u; }),
        dir / "b.png");
    const std::string file = (dir / "b.png").string();

    int b = int(call("background_add", {file, 1, 0, 0}).real());
    // The list was reset in SetUp, so the first added background lands in slot 0.
    ASSERT_EQ(b, 0);
    EXPECT_EQ(call("background_get_height", {b}).real(), 2);
    EXPECT_EQ(background_get(b)->m_image.pixel(0, 1) >> 24, 0u); // lower-left colour keyed out

    // Adding with the file's own alpha keeps 0x80 in place of keying, yet it still reports the
    // background as transparent.
    int a = int(call("background_add_alpha", {file, 0}).real());
    EXPECT_EQ(background_get(a)->m_image.pixel(1, 0), 0x80FF0000u); // own alpha, no key
    EXPECT_EQ(background_get(a)->m_image.pixel(0, 1), 0xFF00FF00u);
    EXPECT_EQ(call("background_get_transparent", {a}).real(), 1);

    // A missing file gives -1 and does not grow the list, which stays at 2.
    EXPECT_EQ(call("background_add", {(dir / "none.png").string(), 0, 0, 0}).real(), -1);
    EXPECT_EQ(backgrounds().count(), 2);
    // A failed replace returns 0 and leaves b as it was, still transparent.
    EXPECT_EQ(call("background_replace", {b, (dir / "none.png").string(), 0, 0, 0}).real(), 0);
    EXPECT_EQ(call("background_get_transparent", {b}).real(), 1);
    EXPECT_EQ(call("background_replace_alpha", {b, file, 1}).real(), 1);
    EXPECT_EQ(call("background_get_preload", {b}).real(), 1);

    // After replace_alpha, b's pixel (1,0) is 0x80FF0000; the BMP read back has it as opaque
    // 0xFFFF0000.
    call("background_save", {b, (dir / "saved.bmp").string()});
    CBitmap32 saved = CBitmap32::from_file((dir / "saved.bmp").string(), false, false, true);
    ASSERT_TRUE(saved.exists());
    EXPECT_EQ(saved.pixel(1, 0), 0xFFFF0000u); // 24 bits: the alpha is dropped
}

TEST_F(resources_background, ErrorsOfMissingBackgrounds) {
    struct Error {
        const char* function;
        std::vector<Arg> args;
        const char* message;
    };
    // Slot 3 never exists here. Each message is matched as a substring of the last error.
    const Error errors[] = {
        {"background_replace", {3, "x.png", 0, 0, 0}, "Trying to replace non-existing background."},
        {"background_delete", {3}, "Trying to delete non-existing background."},
        {"background_duplicate", {3}, "Trying to duplicate non-existing background."},
        {"background_assign", {0, 3}, "Error assigning a background."},
        {"background_save", {3, "x.bmp"}, "Trying to save non-existing background bitmap."},
        {"background_get_texture", {3}, "Trying to get texture from non-existing background."},
        {"draw_background", {3, 0, 0}, "Trying to draw non-existing background."},
    };
    for (const Error& e : errors) {
        // Clearing first keeps an earlier message from satisfying this check.
        error_last().clear();
        call(e.function, e.args);
        EXPECT_NE(error_last().find(e.message), std::string::npos)
            << e.function << ": " << error_last();
    }
    int c = int(call("background_create_color", {1, 1, 0, 0}).real());
    // An existing background with an empty file name gives its own error.
    call("background_save", {c, ""});
    EXPECT_NE(error_last().find("Trying to save background bitmap to empty image file name."),
              std::string::npos);
    error_last().clear();
    // Slot 5 lies beyond the end of the list, a different case from an empty slot.
    call("background_assign", {5, c}); // outside the list
    EXPECT_NE(error_last().find("Error assigning a background."), std::string::npos);
}

} // namespace
