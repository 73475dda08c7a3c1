// Sprites without a graphics device: the stored record and list, bounding boxes, collision
// masks, image files (strips and GIF frames) and the sprite functions of the language.
#include "tests/resources/sprite_fixture.h"

#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"

#include <fstream>

using namespace sprite_test;

namespace {

// kClear is fully transparent black (alpha 0) and kRed is opaque red, both in ARGB order.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kRed = 0xFFFF0000;

// A w × h picture, transparent except the opaque rectangle [x1, x2] × [y1, y2].
CBitmap32 blob(int w, int h, int x1, int y1, int x2, int y2, uint32_t argb = kRed) {
    // Both ends are inclusive, so blob(4, 3, 1, 1, 2, 2) paints a 2 × 2 square at x 1..2, y 1..2;
    // a rectangle lying outside the picture leaves it all transparent.
    return picture(w, h, [=](int x, int y) {
        return x >= x1 && x <= x2 && y >= y1 && y <= y2 ? argb : kClear;
    });
}

// Each test starts and ends with an empty resource state and a cleared error flag and message, so
// sprite indexes begin at 0 and error checks see only their own call.
class resources_sprite : public ::testing::Test {
  protected:
    void SetUp() override {
        install_functions();
        resources_state().reset();
        error_occurred() = false;
        error_last().clear();
    }
    void TearDown() override { resources_state().reset(); }

    // Adds a sprite of the given images to the list.
    int add(std::vector<CBitmap32> images, bool transparent = true, bool precise = true,
            int mode = 0) {
        // Width and height come from the first image, or 1 × 1 when there is none; the box and
        // masks are built from the images and flags before the sprite is appended under the name
        // "spr" and its index is returned.
        auto s = std::make_unique<CSprite>();
        s->m_width = images.empty() ? 1 : images[0].width();
        s->m_height = images.empty() ? 1 : images[0].height();
        s->m_images = std::move(images);
        s->m_transparent = transparent;
        s->m_precise = precise;
        s->m_bbox_mode = mode;
        s->compute_bbox();
        s->build_masks();
        return sprites().append(std::move(s), "spr");
    }
};

TEST_F(resources_sprite, RecordWrittenAndReadBackKeepsEveryField) {
    CSprite s;
    s.m_width = 4;
    s.m_height = 3;
    s.m_images = {blob(4, 3, 1, 1, 2, 2), blob(4, 3, 0, 0, 0, 0)};
    s.m_bbox_left = 9; // a stored box is used as it stands, whatever the mode
    s.m_bbox_top = 8;
    s.m_bbox_right = 7;
    s.m_bbox_bottom = 6;
    s.m_transparent = false;
    s.m_smooth = true;
    s.m_preload = false;
    s.m_bbox_mode = 1;
    s.m_precise = false;
    s.m_xorigin = -5;
    s.m_yorigin = 12;
    CStream out;
    s.write(out);
    // Writing leaves the position at the end; rewinding lets the read start at the first word.
    out.seek(0);

    CSprite r;
    ASSERT_TRUE(r.read(out));
    EXPECT_EQ(out.remaining(), 0u);
    // Every field must come back as set, including the negative x origin and a box whose left lies
    // beyond its right; the 2 is the sub-image count.
    EXPECT_EQ(
        (std::vector<int>{r.m_width, r.m_height, r.m_bbox_left, r.m_bbox_top, r.m_bbox_right,
                          r.m_bbox_bottom, r.m_bbox_mode, r.m_xorigin, r.m_yorigin, r.count()}),
        (std::vector<int>{4, 3, 9, 8, 7, 6, 1, -5, 12, 2}));
    EXPECT_EQ((std::vector<bool>{r.m_transparent, r.m_smooth, r.m_preload, r.m_precise}),
              (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(r.m_images[0].pixel(1, 1), kRed);
    EXPECT_EQ(r.m_images[1].pixel(1, 1), kClear);

    CStream again;
    r.write(again);
    // Writing the read copy again gives the same bytes, so reading keeps everything the writer
    // stores.
    EXPECT_EQ(again.bytes(), out.bytes());
}

TEST_F(resources_sprite, RecordFailures) {
    CSprite s;
    s.m_images = {blob(2, 2, 0, 0, 0, 0)};
    CStream good;
    s.write(good);

    // Each broken stream is a copy of good, so every case breaks only one thing.
    CStream wrong_version = good;
    wrong_version.seek(0);
    // Overwrites the first word, and read then rejects the record and returns false.
    wrong_version.write_int(541);
    wrong_version.seek(0);
    EXPECT_FALSE(CSprite().read(wrong_version));

    // The sub-image count is the 15th word; a count the data cannot hold fails at once.
    CStream too_many = good;
    // 14 four-byte words in is byte 56; a count of 1000000 images cannot fit in the bytes that
    // follow.
    too_many.seek(14 * 4);
    too_many.write_int(1000000);
    too_many.seek(0);
    EXPECT_FALSE(CSprite().read(too_many));

    // Three bytes short: unlike the bad values above, running out of data throws StreamError
    // instead of returning false.
    CStream cut(std::vector<uint8_t>(good.bytes().begin(), good.bytes().end() - 3));
    EXPECT_THROW(CSprite().read(cut), StreamError);
}

TEST_F(resources_sprite, ListKeepsDeletedSlotsNamesAndItsLength) {
    // add fills slot 0 and set fills 1 and 2; removing 0 leaves a deleted slot, and resize(5) adds
    // two more, so only slots 1 and 2 hold sprites.
    add({blob(2, 2, 0, 0, 1, 1)});
    sprites().set(1, std::make_unique<CSprite>(), "b");
    sprites().get(1)->m_xorigin = 3;
    sprites().set(2, std::make_unique<CSprite>(), "c");
    sprites().remove(0);
    sprites().resize(5); // two deleted slots at the end
    CStream data;
    write_sprite_list(data);
    data.seek(0);
    // Clearing before reading shows that names, origin and list length come from the stream.
    sprite_clear_all();

    ASSERT_TRUE(read_sprite_list(data));
    EXPECT_EQ(sprites().count(), 5);
    EXPECT_FALSE(sprite_exists(0));
    EXPECT_EQ(sprite_name(0), "<undefined>");
    EXPECT_EQ(sprite_name(1), "b");
    EXPECT_EQ(sprite_get(1)->m_xorigin, 3);
    EXPECT_EQ(find_sprite("c"), 2);
    // The empty name finds no slot, even though deleted slots have no name of their own.
    EXPECT_EQ(find_sprite(""), -1);
    // The script function gives deleted slot 4 the same placeholder name as sprite_name does.
    EXPECT_EQ(call("sprite_get_name", {4.0}).str(), "<undefined>");

    CStream again;
    write_sprite_list(again);
    EXPECT_EQ(again.bytes(), data.bytes());

    CStream wrong;
    // The list reader refuses these leading words, so read_sprite_list returns false.
    wrong.write_int(401);
    wrong.write_int(0);
    wrong.seek(0);
    EXPECT_FALSE(read_sprite_list(wrong));
}

TEST_F(resources_sprite, BoundingBoxByModeAndTransparency) {
    struct Case {
        const char* what;
        std::vector<CBitmap32> images;
        bool transparent;
        int mode;
        RBoundingBox box;
    };
    // In the first case the images cover x 3..5, y 2..4 and x 1..2, y 6..7, so the union is left
    // 1, top 2, right 5, bottom 7. With no opaque pixel the box keeps left width-1 = 31, top
    // height-1 = 15 and right and bottom 0. Full-image boxes run from 0 to width-1 and height-1.
    const Case cases[] = {
        {"automatic widens over every image",
         {blob(8, 9, 3, 2, 5, 4), blob(8, 9, 1, 6, 2, 7)},
         true,
         0,
         {1, 2, 5, 7}},
        {"all images empty stay inverted",
         {blob(32, 16, 99, 99, 99, 99), blob(32, 16, 99, 99, 99, 99)},
         true,
         0,
         {31, 15, 0, 0}},
        {"no images", {}, true, 0, {0, 0, 0, 0}},
        {"full image", {blob(8, 9, 3, 2, 5, 4)}, true, 1, {0, 0, 7, 8}},
        {"not transparent is the full image", {blob(8, 9, 3, 2, 5, 4)}, false, 0, {0, 0, 7, 8}},
    };
    for (const Case& c : cases) {
        CSprite s;
        // Set up like add, but only the box is computed.
        s.m_width = c.images.empty() ? 1 : c.images[0].width();
        s.m_height = c.images.empty() ? 1 : c.images[0].height();
        s.m_images = c.images;
        s.m_transparent = c.transparent;
        s.m_bbox_mode = c.mode;
        s.compute_bbox();
        EXPECT_EQ((std::vector<int>{s.m_bbox_left, s.m_bbox_top, s.m_bbox_right, s.m_bbox_bottom}),
                  (std::vector<int>{c.box.left, c.box.top, c.box.right, c.box.bottom}))
            << c.what;
    }
}

TEST_F(resources_sprite, MasksOnlyForPreciseTransparentSpritesAndAnyAlphaCounts) {
    CBitmap32 faint =
        picture(3, 2, [](int x, int y) { return x == 2 && y == 1 ? 0x01000000u : kClear; });
    struct Case {
        bool precise, transparent, with_images, masks;
    };
    // Masks appear only when the sprite is precise, transparent and has images; dropping any one
    // of the three gives no masks and m_mask_present false.
    for (Case c : {Case{true, true, true, true}, Case{false, true, true, false},
                   Case{true, false, true, false}, Case{true, true, false, false}}) {
        CSprite s;
        if (c.with_images) s.m_images = {faint, blob(3, 2, 0, 0, 0, 0)};
        s.m_precise = c.precise;
        s.m_transparent = c.transparent;
        s.build_masks();
        EXPECT_EQ(s.m_mask_present, c.masks);
        EXPECT_EQ(s.m_masks.empty(), !c.masks);
    }
    // A default sprite with images builds masks, so its default flags must be precise and
    // transparent.
    CSprite s;
    s.m_images = {faint, blob(3, 2, 0, 0, 0, 0)};
    s.build_masks();
    ASSERT_EQ(s.m_masks.size(), 2u);
    EXPECT_TRUE(s.m_masks[0].at(2, 1)); // alpha 1 is enough: there is no tolerance
    EXPECT_FALSE(s.m_masks[0].at(1, 1));
    EXPECT_TRUE(s.m_masks[1].at(0, 0));
    EXPECT_FALSE(s.m_masks[1].at(3, 0)); // outside the image
    // Turning precise off clears the mask flag at once.
    s.set_precise(false);
    EXPECT_FALSE(s.m_mask_present);
}

TEST_F(resources_sprite, GettersAndSetters) {
    // The only opaque area is x 2..3, y 1..4 of an 8 × 6 image, so the automatic box has right 3.
    int s = add({blob(8, 6, 2, 1, 3, 4)});
    EXPECT_EQ(call("sprite_exists", {double(s)}).real(), 1);
    EXPECT_EQ(call("sprite_exists", {double(s + 1)}).real(), 0);
    for (const char* getter : {"sprite_get_number", "sprite_get_width", "sprite_get_bbox_left",
                               "sprite_get_precise", "sprite_get_xoffset"})
        EXPECT_EQ(call(getter, {-1.0}).real(), -1) << getter;
    EXPECT_EQ(call("sprite_get_width", {double(s)}).real(), 8);
    EXPECT_EQ(call("sprite_get_bbox_right", {double(s)}).real(), 3);

    // A manual box only in mode 2; changing the mode recomputes the box.
    call("sprite_set_bbox", {double(s), 0, 0, 7, 5});
    // The sprite is still in mode 0, so the manual box was ignored.
    EXPECT_EQ(call("sprite_get_bbox_right", {double(s)}).real(), 3);
    call("sprite_set_bbox_mode", {double(s), 1});
    // Mode 1 gives the full image: right 8 - 1 = 7.
    EXPECT_EQ(call("sprite_get_bbox_right", {double(s)}).real(), 7);
    call("sprite_set_bbox_mode", {double(s), 2});
    call("sprite_set_bbox", {double(s), 1, 2, 3, 4});
    EXPECT_EQ(call("sprite_get_bbox_top", {double(s)}).real(), 2);
    call("sprite_set_bbox_mode", {double(s), 3}); // not a mode
    EXPECT_EQ(call("sprite_get_bbox_mode", {double(s)}).real(), 2);

    call("sprite_set_offset", {double(s), 4.5, -2});
    EXPECT_EQ(call("sprite_get_xoffset", {double(s)}).real(), 4); // halves to even
    EXPECT_EQ(call("sprite_get_yoffset", {double(s)}).real(), -2);
    // 0.4 reads as false, and turning precise off also drops the masks.
    call("sprite_set_precise", {double(s), 0.4});
    EXPECT_EQ(call("sprite_get_precise", {double(s)}).real(), 0);
    EXPECT_FALSE(sprite_get(s)->m_mask_present);
}

TEST_F(resources_sprite, DeleteDuplicateAssignMergeAndTheirErrors) {
    // a is slot 0 with two 4 × 4 images; b is slot 1 with one 2 × 2 image.
    int a = add({blob(4, 4, 0, 0, 1, 1), blob(4, 4, 2, 2, 3, 3)});
    int b = add({blob(2, 2, 0, 0, 1, 1)});
    sprite_get(a)->m_xorigin = 2;

    // The copy goes to the next free index 2, named after that index, with a's origin and both
    // images.
    EXPECT_EQ(call("sprite_duplicate", {double(a)}).real(), 2);
    EXPECT_EQ(sprite_name(2), "__newsprite2");
    EXPECT_EQ(sprite_get(2)->m_xorigin, 2);
    EXPECT_EQ(sprite_get(2)->count(), 2);

    call("sprite_merge", {double(b), double(a)}); // resized to b's 2 × 2
    EXPECT_EQ(sprite_get(b)->count(), 3);
    // a's second image is red at 2..3 of 4; scaled to b's 2 × 2, that area lands at (1, 1).
    EXPECT_EQ(sprite_get(b)->m_images[2].width(), 2);
    EXPECT_EQ(sprite_get(b)->m_images[2].pixel(1, 1), kRed);

    EXPECT_EQ(call("sprite_delete", {double(a)}).real(), 1);
    EXPECT_FALSE(sprite_exists(a));
    EXPECT_EQ(sprites().count(), 3); // the slot stays

    // Assigning into the empty slot makes a new sprite there.
    call("sprite_assign", {double(a), double(b)});
    ASSERT_TRUE(sprite_exists(a));
    EXPECT_EQ(sprite_get(a)->count(), 3);
    // The new sprite is named after its slot, 0, as a duplicate would be.
    EXPECT_EQ(sprite_name(a), "__newsprite0");
    // Assigning a sprite to itself keeps its three images.
    call("sprite_assign", {double(b), double(b)});
    EXPECT_EQ(sprite_get(b)->count(), 3);

    struct Error {
        const char* function;
        std::vector<Arg> args;
        const char* message;
    };
    // Slots run 0..2 here, so index 3 and index 9 both count as missing sprites.
    const Error errors[] = {
        {"sprite_delete", {9.0}, "Trying to delete non-existing sprite."},
        {"sprite_duplicate", {9.0}, "Trying to duplicate non-existing sprite."},
        {"sprite_assign", {3.0, double(b)}, "Error assigning a sprite."},
        {"sprite_assign", {double(b), 9.0}, "Error assigning a sprite."},
        {"sprite_merge", {9.0, double(b)}, "Trying to merge to non-existing sprite."},
        {"sprite_merge", {double(b), 9.0}, "Trying to merge from non-existing sprite."},
        {"sprite_replace",
         {9.0, "x.png", 1, 0, 0, 0, 0, 0, 0},
         "Trying to replace non-existing sprite."},
        {"sprite_add_from_screen", {9.0, 0, 0, 1, 1}, "Trying to add to non-existing sprite."},
        {"sprite_save", {9.0, 0, "x.bmp"}, "Trying to save non-existing sprite bitmap."},
        {"sprite_save",
         {double(b), 0, ""},
         "Trying to save sprite bitmap to empty image file name."},
        {"sprite_get_texture", {9.0, 0}, "Trying to get texture from non-existing sprite."},
        {"draw_sprite", {9.0, 0, 0, 0}, "Trying to draw non-existing sprite."},
    };
    for (const Error& e : errors) {
        error_last().clear();
        RValue r = call(e.function, e.args);
        // The message is matched as a substring, so text around it is allowed.
        EXPECT_NE(error_last().find(e.message), std::string::npos)
            << e.function << ": " << error_last();
        // Every other failing call must return 0; the result of sprite_get_texture is not checked.
        if (std::string(e.function) != "sprite_get_texture") {
            EXPECT_EQ(r.real(), 0) << e.function;
        }
    }
}

TEST_F(resources_sprite, SaveWritesTheSubImageAsA24BitBitmap) {
    // Sub-image 1 is red only at (1, 1) and transparent black elsewhere.
    int s = add({blob(3, 2, 0, 0, 0, 0), blob(3, 2, 1, 1, 1, 1)});
    auto dir = test_folder("save");
    call("sprite_save", {double(s), 1, (dir / "one.bmp").string()});
    call("sprite_save", {double(s), 2, (dir / "none.bmp").string()}); // no wrapping here
    EXPECT_FALSE(std::filesystem::exists(dir / "none.bmp"));
    auto bytes = read_file((dir / "one.bmp").string());
    ASSERT_TRUE(bytes);
    EXPECT_EQ((*bytes)[28], 24); // bits per pixel
    CBitmap32 back = CBitmap32::from_image(*bytes, false, false, false);
    EXPECT_EQ(back.pixel(1, 1), kRed);
    EXPECT_EQ(back.pixel(0, 0), 0xFF000000u); // alpha dropped, the colour stays
}

TEST_F(resources_sprite, AddingAStripCutsItIntoEqualSubImages) {
    auto dir = test_folder("strip");
    // Lower-left pixel magenta (the key); column 99 is green and belongs to no sub-image.
    CBitmap32 strip = picture(100, 4, [](int x, int y) -> uint32_t {
        if (x == 99) return 0xFF00FF00;
        // x == 99 is tested first, so column 99, also a multiple of 33, stays green instead of
        // taking the key colour.
        return y == 3 && x % 33 == 0 ? 0xFFFF00FF : 0xFF0000FF;
    });
    write_png(strip, dir / "strip.png");
    const std::string file = (dir / "strip.png").string();

    // Asking for 3 sub-images cuts width 100 into 100 / 3 = 33 columns each (x 0..32, 33..65,
    // 66..98); the last two arguments give the origin 4, 5.
    int s = int(call("sprite_add", {file, 3, 1, 1, 0, 1, 4, 5}).real());
    ASSERT_EQ(s, 0);
    CSprite* sp = sprite_get(s);
    EXPECT_EQ(sprite_name(s), "__newsprite0");
    EXPECT_EQ(
        (std::vector<int>{sp->count(), sp->m_width, sp->m_height, sp->m_xorigin, sp->m_yorigin}),
        (std::vector<int>{3, 33, 4, 4, 5}));
    // Each sub-image's lower-left pixel is the magenta key, so it loses its alpha.
    for (const CBitmap32& image : sp->m_images)
        EXPECT_EQ(image.pixel(0, 3) >> 24, 0u); // keyed out
    // Pixel 32 of the third sub-image is source column 98, which is blue; column 99 is in no
    // sub-image.
    EXPECT_EQ(sp->m_images[2].pixel(32, 0), 0xFF0000FFu);
    EXPECT_TRUE(sp->m_mask_present);
    EXPECT_FALSE(sp->m_masks[0].at(0, 3));
    // Every pixel but the keyed corner is opaque, so the box spans the whole 33 × 4 image.
    EXPECT_EQ(
        (std::vector<int>{sp->m_bbox_left, sp->m_bbox_top, sp->m_bbox_right, sp->m_bbox_bottom}),
        (std::vector<int>{0, 0, 32, 3}));

    // smooth and preload count only above 0.5 in sprite_add.
    int t = int(call("sprite_add", {file, 0, 1, 1, 0.5, 0.5, 0, 0}).real());
    // Asking for 0 sub-images still gives one sub-image of the full width 100.
    EXPECT_EQ(sprite_get(t)->count(), 1);
    EXPECT_EQ(sprite_get(t)->m_width, 100);
    EXPECT_FALSE(sprite_get(t)->m_smooth);
    EXPECT_FALSE(sprite_get(t)->m_preload);

    // The alpha form keeps the picture's alpha and uses no colour key.
    CBitmap32 half = picture(2, 1, [](int x, int) { return x == 0 ? 0x80FF00FFu : 0xFF0000FFu; });
    write_png(half, dir / "alpha.png");
    int a = int(call("sprite_add_alpha", {(dir / "alpha.png").string(), 1, 1, 0, 0, 0}).real());
    // The half alpha 0x80 is kept unchanged.
    EXPECT_EQ(sprite_get(a)->m_images[0].pixel(0, 0), 0x80FF00FFu);
    EXPECT_TRUE(sprite_get(a)->m_transparent);

    // A file that cannot be read: -1 and no new slot; replace leaves the sprite as it was.
    const int count = sprites().count();
    EXPECT_EQ(call("sprite_add", {(dir / "missing.png").string(), 1, 1, 1, 0, 0, 0, 0}).real(), -1);
    EXPECT_EQ(sprites().count(), count);
    EXPECT_EQ(
        call("sprite_replace", {double(s), (dir / "missing.png").string(), 1, 1, 1, 0, 0, 0, 0})
            .real(),
        0);
    EXPECT_EQ(sprite_get(s)->count(), 3);
    // Two sub-images give 100 / 2 = 50 columns, and these arguments leave the sprite not
    // transparent.
    EXPECT_EQ(call("sprite_replace", {double(s), file, 2, 0, 0, 0, 0, 1, 1}).real(), 1);
    EXPECT_EQ(sprite_get(s)->m_width, 50);
    EXPECT_FALSE(sprite_get(s)->m_transparent);
}

TEST_F(resources_sprite, GifFramesFollowTheDisposalMethod) {
    // Colours 0 black, 1 red, 2 blue, 3 white.
    const uint8_t palette[12] = {0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255};
    // Frame 0 is red except blue (index 2) at (0, 0).
    std::vector<uint8_t> red(16, 1);
    red[0] = 2;
    auto gif =
        gif_file(4, 4, palette,
                 {{0, 0, 4, 4, red, 1},             // kept for the next frame
                  {2, 2, 2, 2, {3, 3, 3, 0}, 0, 0}, // index 0 transparent; then a fresh canvas
                  {0, 0, 1, 1, {1}, 0}});
    auto dir = test_folder("gif");
    // The extension is upper case and the file is still read as a GIF.
    std::ofstream(dir / "anim.GIF", std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), long(gif.size()));

    // The image count asked for is ignored: one sub-image per frame.
    int s = int(call("sprite_add", {(dir / "anim.GIF").string(), 5, 1, 0, 0, 0, 0, 0}).real());
    ASSERT_GE(s, 0) << "the GIF was not read";
    const CSprite* sp = sprite_get(s);
    ASSERT_EQ(sp->count(), 3);
    EXPECT_EQ(sp->m_width, 4);
    EXPECT_EQ(sp->m_images[0].pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(sp->m_images[0].pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(sp->m_images[1].pixel(0, 0), 0xFF0000FFu); // frame 0 kept under frame 1
    EXPECT_EQ(sp->m_images[1].pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(sp->m_images[1].pixel(3, 3), 0xFFFF0000u); // transparent index shows the canvas
    // Frame 2 draws red at (0, 0) only.
    EXPECT_EQ(sp->m_images[2].pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(sp->m_images[2].pixel(3, 3), argb_from_bgr(0x008040, 255)); // canvas filled again

    // With transparency the canvas colour at the lower left is keyed out.
    int t = int(call("sprite_add", {(dir / "anim.GIF").string(), 1, 1, 1, 0, 0, 0, 0}).real());
    // (3, 3) holds the same canvas colour as the lower-left pixel, so it turns clear too; the red
    // at (0, 0) keeps alpha 255.
    EXPECT_EQ(sprite_get(t)->m_images[2].pixel(3, 3) >> 24, 0u);
    EXPECT_EQ(sprite_get(t)->m_images[2].pixel(0, 0) >> 24, 255u);

    // A broken GIF fails like a missing file.
    std::ofstream(dir / "cut.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), 20);
    EXPECT_EQ(call("sprite_add", {(dir / "cut.gif").string(), 1, 1, 1, 0, 0, 0, 0}).real(), -1);
}

} // namespace
