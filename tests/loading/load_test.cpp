// The settings record, the resource-list framing, the room order and the game data header.
#include "runner/loading/game_data.h"
#include "runner/loading/settings.h"
#include "runner/loading/stream.h"
#include "tests/loading/recording_ui.h"

#include <gtest/gtest.h>

namespace {

using Messages = std::vector<std::string>;

// Starts with "BM" like a bitmap file; the Bitmaps stream test shows that a stored block which is
// not a BMP reads back as absent, so image fields are given bytes of this shape to round-trip.
const std::vector<uint8_t> kBmp = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// The first checks pin the default-constructed values, and the round trip then shows that
// read_settings overwrites every field of its target.
TEST(loading_settings, DefaultsAreReadBackFromAWrittenDefaultRecord) {
    const RSettings defaults;
    EXPECT_TRUE(defaults.show_cursor);
    EXPECT_EQ(defaults.scale, 100);
    EXPECT_EQ(defaults.outside_colour, 0x00FFFFFF);
    EXPECT_EQ(defaults.loading_alpha, 255);
    EXPECT_TRUE(defaults.close_as_escape && defaults.show_loading_bar && defaults.scale_bar_image);

    CStream s;
    write_settings(s, defaults);
    s.seek(0);
    RSettings back;
    // Non-default values are planted so that a reader assigning only some fields would leave them
    // behind and fail the equality at the end.
    back.scale = 5;
    back.constant_names = {"stale"};
    ASSERT_TRUE(read_settings(s, back));
    EXPECT_EQ(back, defaults); // every field reset, nothing left over from before
    // The reader must consume exactly the record that was written, no more and no less.
    EXPECT_EQ(s.remaining(), 0u);
}

TEST(loading_settings, EveryFieldRoundTrips) {
    RSettings r;
    // Every field is moved away from its default, so any field that is dropped, misplaced or
    // swapped shows up in the comparison.
    r.full_screen = r.interpolate = r.no_border = r.sizeable = r.stay_on_top = true;
    r.show_cursor = false;
    r.scale = -1;
    r.outside_colour = 0x00102030;
    r.set_resolution = true;
    r.colour_depth = 2;
    r.resolution = 7;
    r.frequency = 3;
    r.no_buttons = r.synchronization = r.freeze_when_inactive = true;
    r.key_f4_full_screen = r.key_f1_information = r.key_escape_ends = false;
    r.key_f5_f6_save_load = r.key_f9_screenshot = r.close_as_escape = false;
    r.priority = 2;
    r.bar_back_image = kBmp;
    r.bar_front_image = {'B', 'M', 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    r.loading_image = kBmp;
    r.loading_transparent = true;
    r.loading_alpha = 17;
    r.scale_bar_image = r.show_errors = false;
    r.log_errors = r.abort_on_all_errors = r.uninitialised_are_zero = true;
    r.constant_names = {"a", "b"};
    r.constant_values = {"1", "a + 1"};

    CStream s;
    write_settings(s, r);
    // A sentinel after the record checks that reading stops exactly at the record's end.
    s.write_int(99);
    s.seek(0);
    RSettings back;
    ASSERT_TRUE(read_settings(s, back));
    EXPECT_EQ(back, r);
    EXPECT_EQ(s.read_int(), 99);
}

TEST(loading_settings, BarImagesAreStoredOnlyWithTheBar) {
    RSettings r;
    // With the bar turned off, the bar images are written and read by neither side, so the fields
    // that follow must still line up.
    r.show_loading_bar = false;
    r.bar_back_image = kBmp; // not stored without the bar
    r.loading_image = kBmp;
    CStream s;
    write_settings(s, r);
    s.seek(0);
    RSettings back;
    ASSERT_TRUE(read_settings(s, back));
    EXPECT_TRUE(back.bar_back_image.empty());
    EXPECT_EQ(back.loading_image, kBmp); // the field after the flag is the loading image
}

TEST(loading_settings, WrongVersionFailsAndShortRecordThrows) {
    CStream wrong;
    wrong.write_int(701);
    wrong.seek(0);
    RSettings r;
    EXPECT_FALSE(read_settings(wrong, r));

    CStream full;
    write_settings(full, RSettings{});
    // Every prefix of a full default record is tried, from 4 bytes up in steps of 3 (4, 7, 10,
    // ...), so the cuts fall at varied offsets inside words; starting at 4 keeps the version word
    // whole, so each failure is a short read that must throw.
    for (size_t length = 4; length < full.size(); length += 3) {
        CStream cut(
            std::vector<uint8_t>(full.bytes().begin(), full.bytes().begin() + long(length)));
        EXPECT_THROW(read_settings(cut, r), StreamError) << length;
    }
}

// --- list framing ---

TEST(loading_resource_list, EmptySlotsKeepTheirIndexes) {
    // The list framing is a version, a count, then for each slot an exists flag, followed by a
    // name and the record only when the slot exists.
    CStream s;
    s.write_int(400);
    s.write_int(4);
    s.write_bool(true);
    s.write_string("first");
    s.write_int(11); // the record: one int here
    s.write_bool(false);
    s.write_int(-1); // an exists flag below 1 is false too
    s.write_bool(true);
    s.write_string("last");
    s.write_int(33);
    s.write_int(777); // whatever follows the list
    s.seek(0);

    std::vector<std::tuple<int32_t, std::string, int32_t>> seen;
    // The reader logs the index it is handed, so the expected result shows that the two empty
    // slots still use up indexes 1 and 2.
    const RecordReader record = [&](CStream& in, int32_t index, std::string name) {
        seen.emplace_back(index, std::move(name), in.read_int());
        return true;
    };
    // The version passed here must match the list's first int.
    ASSERT_TRUE(read_resource_list(s, 400, record));
    EXPECT_EQ(seen, (std::vector<std::tuple<int32_t, std::string, int32_t>>{{0, "first", 11},
                                                                            {3, "last", 33}}));
    EXPECT_EQ(s.read_int(), 777);
}

TEST(loading_resource_list, Failures) {
    const RecordReader refuse = [](CStream&, int32_t, std::string) { return false; };
    struct Case {
        const char* what;
        int32_t version;
        int32_t count;
        bool exists;
        RecordReader record;
    };
    // Each case writes a version, a count of at most one slot, an exists flag and a name; the
    // wrong-version case fails before any slot is read, and a present slot with no reader fails
    // instead of being skipped.
    const Case cases[] = {
        {"wrong version", 401, 0, false, nullptr},
        {"a record fails", 400, 1, true, refuse},
        {"no reader for a resource", 400, 1, true, nullptr},
    };
    for (const Case& c : cases) {
        CStream s;
        s.write_int(c.version);
        s.write_int(c.count);
        s.write_bool(c.exists);
        s.write_string("x");
        s.seek(0);
        EXPECT_FALSE(read_resource_list(s, 400, c.record)) << c.what;
    }
    CStream empty_slots; // deleted resources only: fine without a reader
    empty_slots.write_int(400);
    empty_slots.write_int(2);
    empty_slots.write_bool(false);
    empty_slots.write_bool(false);
    empty_slots.seek(0);
    EXPECT_TRUE(read_resource_list(empty_slots, 400, nullptr));
}

// --- the whole resource data in load order ---

// The resource lists of a game without resources, from the first step on.
CStream empty_steps(std::vector<int32_t> rooms = {0}) {
    // Each step begins with its own version from load_step, followed by the smallest body that
    // step accepts.
    CStream s;
    for (int i = 0; i < kLoadStepCount; ++i) {
        const auto step = LoadStep(i);
        s.write_int(load_step(step).version);
        switch (step) {
        // The rooms step holds a zero count followed by two more ints.
        case LoadStep::rooms:
            s.write_int(0), s.write_int(100000), s.write_int(10000000);
            break;
        case LoadStep::help:
            // The help step has fixed fields and ends with an empty compressed block.
            s.write_int(0), s.write_bool(false), s.write_string("Game Information");
            for (int32_t v : {-1, -1, 600, 400, 1, 1, 0, 1})
                s.write_int(v);
            s.write_compressed({});
            break;
        case LoadStep::library_init:
            s.write_int(1), s.write_string("init code");
            break;
        case LoadStep::room_order:
            // The room order is a count followed by room ids; the default of one room 0 lets the
            // load succeed.
            s.write_int(int32_t(rooms.size()));
            for (int32_t r : rooms)
                s.write_int(r);
            break;
        default:
            // Every other step is an empty resource list, that is, a count of 0.
            s.write_int(0);
            break;
        }
    }
    s.seek(0);
    return s;
}

TEST(loading_load_resources, EmptyGameLoadsInOrderWithProgress) {
    // Static so that the handler lambda, which captures nothing, can still reach it.
    static std::vector<std::pair<int, std::string>> steps;
    steps.clear();
    set_progress_handler(
        [](int percent, std::string_view text) { steps.emplace_back(percent, text); });
    CStream s = empty_steps({4, 2});
    EXPECT_TRUE(load_resources(s));
    // Cleared so that later tests do not report into this vector.
    set_progress_handler(nullptr);
    EXPECT_EQ(s.remaining(), 0u);
    ASSERT_EQ(steps.size(), size_t(kLoadStepCount));
    EXPECT_EQ(steps.front(), (std::pair<int, std::string>{0, "Loading extension packages"}));
    // Progress is reported once per step in order: step 0 at 0 percent, step 9 at 40 and the last
    // step at 49.
    EXPECT_EQ(steps[9], (std::pair<int, std::string>{40, "Loading rooms"}));
    EXPECT_EQ(steps.back(), (std::pair<int, std::string>{49, "Loading room order"}));
    // The first and last rooms come from the order {4, 2}.
    EXPECT_EQ(first_room(), 4);
    EXPECT_EQ(last_room(), 2);
}

TEST(loading_load_resources, AFailingStepShowsItsMessages) {
    struct Case {
        LoadStep step;
        Messages expected;
    };
    const Case cases[] = {
        {LoadStep::extensions,
         {"Error in loading extension packages.", "Error: Error in resource data."}},
        {LoadStep::sprites, {"Error: Error in resource data."}},
        {LoadStep::room_order, {"Error: Error in resource data."}},
    };
    for (const Case& c : cases) {
        // An installed reader replaces the step's own reading; it is removed at the end of each
        // case so that later cases and tests use the defaults again.
        set_step_reader(c.step, [](CStream&) { return false; });
        RecordingUI ui;
        CStream s = empty_steps();
        EXPECT_FALSE(load_resources(s));
        EXPECT_EQ(ui.messages(), c.expected);
        set_step_reader(c.step, nullptr);
    }
}

TEST(loading_load_resources, AnInstalledReaderReadsItsStep) {
    static int calls;
    calls = 0;
    // The installed reader still consumes the empty list itself, so the steps after it stay
    // aligned.
    set_step_reader(LoadStep::scripts, [](CStream& s) {
        ++calls;
        return read_resource_list(s, load_step(LoadStep::scripts).version, nullptr);
    });
    CStream s = empty_steps();
    EXPECT_TRUE(load_resources(s));
    set_step_reader(LoadStep::scripts, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(loading_load_resources, RoomOrderMustNameARoom) {
    for (int32_t count : {0, -3}) {
        CStream s = empty_steps();
        // The room order step comes last and is written as a count plus one room, 8 bytes in all,
        // so trimming 8 bytes removes both and the new count takes their place.
        s.bytes().resize(s.size() - 8); // drop the count and the one room
        // Seeking to the end makes the next write append.
        s.seek(s.size());
        s.write_int(count);
        s.seek(0);
        RecordingUI ui;
        // A zero or negative count is rejected with the generic message.
        EXPECT_FALSE(load_resources(s));
        EXPECT_EQ(ui.messages(), Messages{"Error: Error in resource data."});
    }
    CStream huge = empty_steps();
    huge.bytes().resize(huge.size() - 8);
    huge.seek(huge.size());
    // A huge count followed by no room ids runs past the end, so this throws instead of returning
    // false.
    huge.write_int(0x7FFFFFFF);
    huge.seek(0);
    EXPECT_THROW(load_resources(huge), StreamError);
}

TEST(loading_room_order, NextAndPrevious) {
    struct Case {
        std::vector<int32_t> order;
        int32_t room;
        int32_t next;
        int32_t previous;
    };
    const Case cases[] = {
        {{5}, 5, -1, -1}, // one room: neither
        {{1, 2, 3}, 2, 3, 1},    {{1, 2, 3}, 1, 2, -1},
        {{1, 2, 3}, 3, -1, 2},   {{1, 2, 3}, 9, -1, -1}, // not in the order
        {{7, 1, 7, 2}, 7, 2, 1}, // twice: last place before the end / first after the start
        {{7, 1, 7}, 7, 1, 1},    // next ignores the final entry, previous the first
    };
    // Each case reloads the whole data, so the previous case's order is replaced.
    for (const Case& c : cases) {
        CStream s = empty_steps(c.order);
        ASSERT_TRUE(load_resources(s));
        EXPECT_EQ(next_in_order(c.room), c.next) << c.room;
        EXPECT_EQ(previous_in_order(c.room), c.previous) << c.room;
    }
}

// --- the header ---

TEST(loading_game_data, HeaderFailures) {
    struct Case {
        int32_t magic;
        int32_t version;
        int32_t settings_version;
        const char* message;
    };
    const Case cases[] = {
        {kGameMagic + 1, kGameVersion, 702, "Error: Not a valid game file."},
        {kGameMagic, kGameVersion - 1, 702, "Error: Wrong version number."},
        {kGameMagic, kGameVersion, 700, "Error: Error in resource data."},
    };
    for (const Case& c : cases) {
        CStream s;
        s.write_int(c.magic);
        s.write_int(c.version);
        s.write_bool(true);
        s.write_int(c.settings_version);
        s.seek(0);
        RecordingUI ui;
        EXPECT_FALSE(read_game_data(s));
        EXPECT_EQ(ui.messages(), Messages{c.message});
    }
}

} // namespace
