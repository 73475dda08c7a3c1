// Rooms: records written and read back, copies, the room_* functions on stored rooms and the
// tile_* functions on the running room.
#include "runner/loading/stream.h"
#include "runner/resources/background_list.h"
#include "runner/resources/room_list.h"
#include "tests/resources/script_fixture.h"

#include <gtest/gtest.h>

namespace {

// The fixture gives background 0 the size 64 x 32 under the name "bg" and makes m_room the running
// room, so the tile_* calls below act on m_room's own tile list.
class resources_room_functions : public resource_test::CodeTest {
  protected:
    void SetUp() override {
        CodeTest::SetUp();
        // Stretched layers divide the room size by this size when a room is read: a 128 x 96 room
        // gives the scales 2 and 3 checked in the first test.
        auto b = std::make_unique<CBackground>();
        b->m_width = 64;
        b->m_height = 32;
        backgrounds().set(0, std::move(b), "bg");
        set_current_room(&m_room);
    }
    void TearDown() override {
        // The resource lists are emptied before the base teardown, so no stored room or background
        // carries over into the next test.
        resources_state().reset();
        CodeTest::TearDown();
    }
    CRoom m_room;
};

// Writes the whole current room list and rewinds the stream, so it can be read back at once or
// compared byte for byte with a later write.
CStream written_rooms() {
    CStream s;
    write_room_list(s);
    s.seek(0);
    return s;
}

} // namespace

// Slot 1 holds a full room, slot 3 is set but empty, and slots 0 and 2 are never set, so the list
// read back has four slots.
TEST_F(resources_room_functions, ListWritesAndReadsBackWithLayersViewsInstancesAndTiles) {
    auto r = std::make_unique<CRoom>();
    r->m_caption = "hall";
    r->m_width = 128;
    r->m_height = 96;
    r->m_speed = 60;
    r->m_persistent = true;
    r->m_colour = 0x123456;
    r->m_show_colour = false;
    r->m_code = "a = 1";
    // The checks below read this as visible, foreground, not tiled across, tiled down, x 5 and
    // vspeed -2.
    r->m_backgrounds[2] = CBack{true, true, 0, 5, 6, false, true, 1, -2};
    r->m_backgrounds[2].stretch = true;
    r->m_backgrounds[3].background = 9; // stretched, but no such background: scale stays 1
    r->m_backgrounds[3].stretch = true;
    r->m_views_enabled = true;
    r->m_views[7] = CView{true, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13};
    // The instance and the tile get fresh ids when the list is read; the checks expect
    // kFirstInstanceId + 1 and kFirstTileId + 1, since the fixture reset the counters.
    r->add_instance(0, 10, 20)->m_creation_code = "b = 2";
    r->add_tile(RTile{1, 2, 0, 3, 4, 5, 6, -7});
    room_set(1, std::move(r), "rm_hall");
    // A null room with an empty name still holds slot 3 and makes the list four slots long.
    room_set(3, nullptr, "");

    CStream s = written_rooms();
    // These bytes are kept so that a second write after the read can be compared with them.
    const std::vector<uint8_t> first = s.bytes();
    ASSERT_TRUE(read_room_list(s));
    // Nothing may be left after the read: every field written must be read back.
    EXPECT_EQ(s.remaining(), 0u);
    ASSERT_EQ(room_count(), 4);
    EXPECT_FALSE(room_exists(0));
    // A slot that was never set reads back as absent, with the name "<undefined>".
    EXPECT_EQ(room_name(0), "<undefined>");
    const CRoom* hall = room_get(1);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(room_name(1), "rm_hall");
    EXPECT_EQ(hall->m_caption, "hall");
    EXPECT_EQ(hall->m_speed, 60);
    EXPECT_EQ(hall->m_colour, 0x123456);
    EXPECT_FALSE(hall->m_show_colour);
    EXPECT_EQ(hall->m_code, "a = 1");
    const CBack& b = hall->m_backgrounds[2];
    EXPECT_TRUE(b.visible && b.foreground && !b.htiled && b.vtiled);
    EXPECT_EQ(b.x, 5);
    EXPECT_EQ(b.vspeed, -2);
    // The scale is recomputed from the room size, because stretch is set and background 0 exists.
    EXPECT_EQ(b.xscale, 2.0); // 128 / 64
    EXPECT_EQ(b.yscale, 3.0); // 96 / 32
    EXPECT_EQ(hall->m_backgrounds[3].xscale, 1.0);
    EXPECT_TRUE(hall->m_views_enabled);
    EXPECT_EQ(hall->m_views[7].hport, 8);
    EXPECT_EQ(hall->m_views[7].object, 13);
    ASSERT_EQ(hall->m_instances.size(), 1u);
    EXPECT_EQ(hall->m_instances[0]->m_id, kFirstInstanceId + 1);
    EXPECT_EQ(hall->m_instances[0]->m_creation_code, "b = 2");
    ASSERT_EQ(hall->m_tiles.size(), 1u);
    EXPECT_EQ(hall->m_tiles[0].id, kFirstTileId + 1);
    EXPECT_EQ(hall->m_tiles[0].depth, -7);
    // Reading the rooms also moves the counter of instance ids on to the last id it gave out.
    EXPECT_EQ(last_instance_id(), kFirstInstanceId + 1);
    // Writing the rooms that were read gives the first bytes again, so a read followed by a write
    // changes nothing.
    EXPECT_EQ(written_rooms().bytes(), first);
}

// Each stream holds one present room record that stops right after the count of background layers;
// the fields between the caption and that count are only filled with zeros and flags.
TEST(resources_room, DamagedRecordsFailTheList) {
    auto list_with = [](int32_t version, int32_t backgrounds) {
        CStream s;
        s.write_int(kRoomListVersion);
        s.write_int(1);
        s.write_bool(true);
        s.write_string("r");
        s.write_int(version);
        s.write_string("");
        for (int i = 0; i < 3; ++i)
            s.write_int(0);
        s.write_bool(false);
        s.write_int(0);
        s.write_bool(true);
        s.write_string("");
        s.write_int(backgrounds);
        s.seek(0);
        return s;
    };
    // The reader refuses 540 as a room version and returns false instead of throwing.
    CStream bad_version = list_with(540, 0);
    EXPECT_FALSE(read_room_list(bad_version));
    // Nine layers are refused with false; eight pass the count check, but the stream ends there,
    // so reading the first layer throws StreamError.
    CStream nine_layers = list_with(kRoomVersion, 9);
    EXPECT_FALSE(read_room_list(nine_layers));
    CStream cut = list_with(kRoomVersion, 8);
    EXPECT_THROW(read_room_list(cut), StreamError);
}

// room_add names a new room after its slot, and room_duplicate appends a copy whose instances are
// new objects that keep the same ids.
TEST_F(resources_room_functions, CopiesKeepInstanceIds) {
    const int a = room_add();
    EXPECT_EQ(room_name(a), "__newroom0");
    const int32_t id = room_get(a)->add_instance(0, 1, 2)->m_id;
    const int b = room_duplicate(a);
    ASSERT_EQ(b, 1);
    EXPECT_EQ(room_name(b), "__newroom1");
    ASSERT_EQ(room_get(b)->m_instances.size(), 1u);
    EXPECT_EQ(room_get(b)->m_instances[0]->m_id, id);
    // The two rooms hold different instance objects, so a change in one room does not show in the
    // other.
    EXPECT_NE(room_get(b)->m_instances[0].get(), room_get(a)->m_instances[0].get());
    // Assigning a room onto itself returns true and leaves its one instance in place.
    EXPECT_TRUE(room_assign(a, a));
    EXPECT_EQ(room_get(a)->m_instances.size(), 1u);
    // Duplicating a slot that does not exist returns -1.
    EXPECT_EQ(room_duplicate(7), -1);
}

TEST_F(resources_room_functions, RoomFunctions) {
    // The list is empty after SetUp, so room_add returns 0; room_set_width on room 99 does not
    // make the program fail.
    ASSERT_TRUE(run("r = room_add(); room_set_width(r, 800); room_set_caption(r, 'c');"
                    "room_set_background_color(r, 255, 0);"
                    "room_set_background(r, 1, 1, 0, 0, 10, 20, 0, 1, 2, 3, 0.5);"
                    "room_set_view(r, 7, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0);"
                    "room_set_view_enabled(r, 1); room_set_code(r, 'x = 1');"
                    "room_set_width(99, 1);"));
    // A reference into the stored room, so the clears run later show through it.
    const CRoom& r = *room_get(0);
    EXPECT_EQ(r.m_width, 800);
    EXPECT_EQ(r.m_caption, "c");
    EXPECT_EQ(r.m_colour, 255);
    // The last argument of room_set_background_color, 0, turns off showing the colour.
    EXPECT_FALSE(r.m_show_colour);
    EXPECT_EQ(r.m_backgrounds[1].y, 20);
    EXPECT_EQ(r.m_backgrounds[1].alpha, 0.5);
    EXPECT_EQ(r.m_views[7].vspeed, 12);
    EXPECT_EQ(r.m_views[7].object, 0);
    EXPECT_TRUE(r.m_views_enabled);
    EXPECT_EQ(r.m_code, "x = 1");
    EXPECT_EQ(real("room_instance_add(0, 5, 6, 0)"), double(kFirstInstanceId + 1));
    EXPECT_EQ(real("room_tile_add(0, 0, 1, 2, 3, 4, 5, 6, 7)"), 0.0); // a position, not an id
    // The second tile goes to position 1, and its scale comes from the arguments, as the next
    // check shows with 3.
    EXPECT_EQ(real("room_tile_add_ext(0, 0, 0, 0, 8, 8, 0, 0, 0, 2, 3, 0.5)"), 1.0);
    EXPECT_EQ(r.m_tiles[1].yscale, 3.0);

    // Each call reports its message but still lets run return true; reset_error_state before each
    // one keeps the messages apart. Background 3 was never set, since only background 0 exists.
    const std::pair<const char*, const char*> errors[] = {
        {"room_duplicate(5)", "Trying to duplicate non-existing room."},
        {"room_assign(0, 5)", "Error assigning a room."},
        {"room_assign(5, 0)", "Error assigning a room."},
        {"room_tile_add(0, 3, 0, 0, 1, 1, 0, 0, 0)", "Background does not exist."},
    };
    for (const auto& [code, message] : errors) {
        reset_error_state();
        EXPECT_TRUE(run(code));
        EXPECT_NE(error_last().find(message), std::string::npos) << code << ": " << error_last();
    }
    ASSERT_TRUE(run("room_instance_clear(0); room_tile_clear(0)"));
    EXPECT_TRUE(r.m_instances.empty());
    EXPECT_TRUE(r.m_tiles.empty());
    // Adding an instance to a missing room returns -1.
    EXPECT_EQ(real("room_instance_add(9, 0, 0, 0)"), -1.0);
}

TEST_F(resources_room_functions, TilesOfTheRunningRoom) {
    // Two tiles 10 x 10 at (0, 0): one at depth 0, one in front at depth -1.
    const double back = real("tile_add(0, 0, 0, 10, 10, 0, 0, 0)");
    const double front = real("tile_add(0, 0, 0, 10, 10, 0, 0, -1)");
    // Only the first tile's id is checked: kFirstTileId + 1.
    EXPECT_EQ(back, double(kFirstTileId + 1));
    // With 0 as the third argument tile_find returns the depth 0 tile, and with 1 it returns the
    // depth -1 tile. A 10 x 10 tile at 0 covers x from 0 to 9, so 10 is outside, and 9.6 rounds to
    // 10.
    const std::pair<const char*, double> cases[] = {
        {"tile_find(5, 5, 0)", back},
        {"tile_find(5, 5, 1)", front},
        {"tile_find(10, 5, 0)", -1},  // the right edge is outside
        {"tile_find(9.6, 5, 0)", -1}, // the point is rounded first
        {"tile_layer_find(0, 9.6, 5)", back},
        {"tile_get_depth(tile_find(5, 5, 1))", -1},
        {"tile_get_alpha(tile_find(5, 5, 1))", 1},
        {"tile_get_blend(tile_find(5, 5, 1))", 0xFFFFFF},
        {"tile_exists(12345)", 0},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(real(code), expected) << code;

    reset_error_state();
    // A missing tile gives 0 and reports its message through the action error.
    EXPECT_EQ(real("tile_get_x(12345)"), 0.0);
    EXPECT_EQ(last_action_error(), "Tile does not exist.");

    // Layer -1 holds only the front tile at position 1: it moves to (3, 4), is hidden, and goes to
    // depth 5, while the tile at position 0 stays visible.
    ASSERT_TRUE(run("tile_layer_shift(-1, 3, 4); tile_layer_hide(-1); tile_layer_depth(-1, 5)"));
    EXPECT_EQ(m_room.m_tiles[1].x, 3);
    EXPECT_FALSE(m_room.m_tiles[1].visible);
    EXPECT_EQ(m_room.m_tiles[1].depth, 5);
    EXPECT_TRUE(m_room.m_tiles[0].visible);
    // Foreground deletion takes depth 0 too, with the edges included.
    ASSERT_TRUE(run("tile_delete_at(10, 10, 1)"));
    ASSERT_EQ(m_room.m_tiles.size(), 1u);
    EXPECT_EQ(m_room.m_tiles[0].depth, 5);
    // At depth 5, the point (4, 5) lies inside the moved tile, so the find returns its id and the
    // list ends empty.
    ASSERT_TRUE(run("tile_delete(tile_layer_find(5, 4, 5))"));
    EXPECT_TRUE(m_room.m_tiles.empty());
}
