// The string encodings of every kind: layout, round trips, and strings that must be refused.
#include "runner/datastructures/ds_encoding.h"
#include "tests/datastructures/ds_test_util.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

// The layout is the kind code and value count, then for each value a kind, an eight-byte real and
// a string length, all written as hex of their bytes.
TEST_F(datastructures, StackEncodingLayout) {
    ds("ds_stack_create");
    ds("ds_stack_push", {0, 1});
    ds("ds_stack_push", {0, 2});
    EXPECT_EQ(ds("ds_stack_write", {0}).str(), "65000000"
                                               "02000000"
                                               "00000000"
                                               "000000000000F03F"
                                               "00000000"
                                               "00000000"
                                               "0000000000000040"
                                               "00000000");
    ds("ds_list_create");
    ds("ds_list_add", {0, "hi"});
    // A string value: kind 1, a zero real, length 2, and then the two bytes of the string.
    EXPECT_EQ(ds("ds_list_write", {0}).str(), "2D010000"
                                              "01000000"
                                              "01000000"
                                              "0000000000000000"
                                              "02000000"
                                              "6869");
}

// Each kind filled with a little of everything, by name of its functions.
struct Kind {
    // prefix names the kind's built-ins, and fill populates the structure with id 0 once it
    // exists.
    const char* prefix;
    std::function<void()> fill;
};

const Kind kKinds[] = {
    {"ds_stack",
     [] {
         for (RValue v : {RValue(1.5), RValue("x"), tagged(-2, "tag")})
             ds("ds_stack_push", {0, v});
     }},
    {"ds_queue",
     [] {
         // The 18 dequeues pass the compaction rule at head 17 (17 > 16 and 17 > 20 div 2), so the
         // encoding carries moved and stale slots.
         for (int i = 0; i < 20; ++i)
             ds("ds_queue_enqueue", {0, double(i)});
         for (int i = 0; i < 18; ++i)
             ds("ds_queue_dequeue", {0});
         ds("ds_queue_enqueue", {0, "late"});
     }},
    {"ds_list",
     [] {
         for (RValue v : {RValue("b"), RValue(3), RValue("")})
             ds("ds_list_add", {0, v});
     }},
    {"ds_map",
     [] {
         ds("ds_map_add", {0, 2, "two"});
         ds("ds_map_add", {0, "k", 1});
         // Key 2 gets a second entry here, and the loop below adds 200 entries over 37 real keys,
         // including more under key 2.
         ds("ds_map_add", {0, 2, "again"});
         for (int i = 0; i < 200; ++i)
             ds("ds_map_add", {0, double(i % 37), double(i)});
     }},
    {"ds_priority",
     [] {
         ds("ds_priority_add", {0, "a", 3});
         ds("ds_priority_add", {0, "b", 1});
         // A string priority sits beside the real ones, and delete_min then takes b away.
         ds("ds_priority_add", {0, "c", "p"});
         ds("ds_priority_delete_min", {0});
     }},
    {"ds_grid",
     [] {
         // The grid is created 1 by 1 (see create), so fill resizes it before setting two cells.
         ds("ds_grid_resize", {0, 3, 2});
         ds("ds_grid_set", {0, 2, 1, "corner"});
         ds("ds_grid_set", {0, 1, 0, 4.25});
     }},
};

std::string fn(const Kind& k, const char* suffix) {
    return std::string(k.prefix) + suffix;
}

// ds_grid_create needs a width and a height, while the other kinds' create calls take no
// arguments.
void create(const Kind& k) {
    if (std::string(k.prefix) == "ds_grid")
        ds("ds_grid_create", {1, 1});
    else
        ds(fn(k, "_create").c_str());
}

// For each kind, structure 0 is filled and written, then read into ids 1 and 2. Each of those must
// write back the same text.
TEST_F(datastructures, EveryKindRoundTrips) {
    for (const Kind& k : kKinds) {
        datastructures_state().reset();
        create(k);
        k.fill();
        const std::string text = ds(fn(k, "_write").c_str(), {0}).str();
        create(k);
        ds(fn(k, "_read").c_str(), {1, text});
        EXPECT_EQ(ds(fn(k, "_write").c_str(), {1}).str(), text) << k.prefix;
        // Lower-case digits and a trailing odd digit read the same.
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        create(k);
        // Lower-casing touches only the digits A to F, and the appended F is a lone half byte that
        // reading must drop.
        ds(fn(k, "_read").c_str(), {2, lower + "F"});
        EXPECT_EQ(ds(fn(k, "_write").c_str(), {2}).str(), text) << k.prefix;
        EXPECT_TRUE(no_error()) << k.prefix;
    }
    // The decoded structures work: a spot check per kind.
    datastructures_state().reset();
    // Map 0 is filled and map 1 is read from its text; the queues below follow the same pattern.
    ds("ds_map_create");
    kKinds[3].fill();
    ds("ds_map_create");
    ds("ds_map_read", {1, ds("ds_map_write", {0})});
    // Among equal keys, the first one added still comes first after the round trip: "two" is
    // found, and once it is deleted, "again".
    EXPECT_EQ(ds("ds_map_find_value", {1, 2}).str(), "two");
    ds("ds_map_delete", {1, 2});
    EXPECT_EQ(ds("ds_map_find_value", {1, 2}).str(), "again");
    ds("ds_queue_create");
    kKinds[1].fill();
    ds("ds_queue_create");
    ds("ds_queue_read", {1, ds("ds_queue_write", {0})});
    // After 18 dequeues the oldest live item is 18, and "late" is still the newest.
    EXPECT_EQ(dsr("ds_queue_dequeue", {1}), 18);
    EXPECT_EQ(ds("ds_queue_tail", {1}).str(), "late");
}

// A stack read given a list's text finds another kind code; it leaves the stack as it was and
// reports no error.
TEST_F(datastructures, ReadingAnotherKindChangesNothing) {
    ds("ds_stack_create");
    ds("ds_stack_push", {0, 1});
    const std::string before = ds("ds_stack_write", {0}).str();
    ds("ds_list_create");
    ds("ds_stack_read", {0, ds("ds_list_write", {0})});
    EXPECT_EQ(ds("ds_stack_write", {0}).str(), before);
    EXPECT_TRUE(no_error());
}

// Builds raw bytes with the stream writers and returns them as hex, for strings that no structure
// would write.
std::string hex(const std::function<void(CStream&)>& build) {
    CStream s;
    build(s);
    return s.to_hex();
}

// Damaged strings: each is refused with an error and leaves the structure as it was.
TEST_F(datastructures, DamagedStringsAreRefused) {
    struct Case {
        const char* what;
        const char* kind;
        std::string text;
    };
    // Writes one real value: kind 0, real 0 and an empty string.
    auto value = [](CStream& s, int32_t kind) {
        s.write_int(kind);
        s.write_real(0);
        s.write_string("");
    };
    const Case cases[] = {
        {"empty", "ds_stack", ""},
        {"short code", "ds_stack", "6500"},
        {"not hex", "ds_stack", "65000000ZZ000000"},
        {"no count", "ds_list", hex([](CStream& s) { s.write_int(kListCode); })},
        {"negative count", "ds_list",
         hex([](CStream& s) { s.write_int(kListCode), s.write_int(-1); })},
        {"huge count", "ds_list",
         hex([](CStream& s) { s.write_int(kListCode), s.write_int(0x7FFFFFFF); })},
        {"count beyond the values", "ds_stack",
         hex([&](CStream& s) { s.write_int(kStackCode), s.write_int(2), value(s, 0); })},
        {"cut value", "ds_list", hex([](CStream& s) {
             s.write_int(kListCode), s.write_int(1), s.write_int(0), s.write_int(0);
         })},
        {"unknown value kind", "ds_list",
         hex([&](CStream& s) { s.write_int(kListCode), s.write_int(1), value(s, 2); })},
        {"string past the end", "ds_list", hex([](CStream& s) {
             s.write_int(kListCode), s.write_int(1), s.write_int(1), s.write_real(0),
                 s.write_int(50);
         })},
        {"queue head after tail", "ds_queue", hex([&](CStream& s) {
             s.write_int(kQueueCode), s.write_int(0), s.write_int(1), s.write_int(1), value(s, 0);
         })},
        {"queue tail beyond capacity", "ds_queue", hex([&](CStream& s) {
             s.write_int(kQueueCode), s.write_int(2), s.write_int(0), s.write_int(1), value(s, 0);
         })},
        {"queue negative head", "ds_queue", hex([&](CStream& s) {
             s.write_int(kQueueCode), s.write_int(0), s.write_int(-1), s.write_int(1), value(s, 0);
         })},
        {"map values missing", "ds_map",
         hex([&](CStream& s) { s.write_int(kMapCode), s.write_int(1), value(s, 0); })},
        {"priority count", "ds_priority",
         hex([&](CStream& s) { s.write_int(kPriorityCode), s.write_int(-5); })},
        {"grid negative width", "ds_grid",
         hex([](CStream& s) { s.write_int(kGridCode), s.write_int(-1), s.write_int(-1); })},
        {"grid overflowing size", "ds_grid", hex([](CStream& s) {
             s.write_int(kGridCode), s.write_int(0x10000), s.write_int(0x10000);
         })},
        {"grid cells missing", "ds_grid", hex([&](CStream& s) {
             s.write_int(kGridCode), s.write_int(2), s.write_int(1), value(s, 0);
         })},
        // A well-formed header whose count leaves bytes unread: the count is impossible.
        {"map bytes after the entries", "ds_map", "9101000000000000FFFFFF7F"},
        {"list bytes after the entries", "ds_list",
         hex([&](CStream& s) { s.write_int(kListCode), s.write_int(0), value(s, 1); })},
        {"grid bytes after the cells", "ds_grid", hex([&](CStream& s) {
             s.write_int(kGridCode), s.write_int(1), s.write_int(1), value(s, 0), value(s, 1);
         })},
    };
    // Each case uses a fresh, filled structure of the case's kind, keeps its encoding, and then
    // reads the damaged text into the same id.
    for (const Case& c : cases) {
        datastructures_state().reset();
        // Every case names a prefix listed in kKinds, so this search always finds one.
        const Kind& k = *std::find_if(std::begin(kKinds), std::end(kKinds), [&](const Kind& kind) {
            return std::string(kind.prefix) == c.kind;
        });
        create(k);
        k.fill();
        const std::string before = ds(fn(k, "_write").c_str(), {0}).str();
        ds(fn(k, "_read").c_str(), {0, c.text});
        // The error must be the corrupt-string one, and the structure must write exactly what it
        // wrote before.
        EXPECT_TRUE(took_error(kCorruptStructureString)) << c.what;
        EXPECT_EQ(ds(fn(k, "_write").c_str(), {0}).str(), before) << c.what;
    }
}

} // namespace
