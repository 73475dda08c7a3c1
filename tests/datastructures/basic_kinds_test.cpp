// Ids, value comparison, stacks, queues, lists and priority queues.
#include "runner/datastructures/ds_compare.h"
#include "runner/datastructures/ds_encoding.h"
#include "runner/datastructures/ds_list.h"
#include "runner/datastructures/ds_priority_queue.h"
#include "runner/datastructures/ds_queue.h"
#include "runner/script/random.h"
#include "tests/datastructures/ds_test_util.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Ids are handed out per kind: lists take 0, 1 and 2 while the first stack still gets 0. A
// destroyed id becomes free for the next create of the same kind.
TEST_F(datastructures, IdsTakeTheLowestFreeSlotPerKind) {
    EXPECT_EQ(dsr("ds_list_create"), 0);
    EXPECT_EQ(dsr("ds_list_create"), 1);
    EXPECT_EQ(dsr("ds_list_create"), 2);
    EXPECT_EQ(dsr("ds_stack_create"), 0); // kinds count their ids apart
    ds("ds_list_destroy", {0});
    ds("ds_list_destroy", {1});
    EXPECT_EQ(dsr("ds_list_create"), 0);
    EXPECT_EQ(dsr("ds_list_create"), 1);
    // Slots 0 and 1 were refilled by the two creates above and 2 is still live, so the lowest free
    // slot is now 3.
    EXPECT_EQ(dsr("ds_list_create"), 3);
    EXPECT_TRUE(no_error());
}

// List 0 is destroyed before the cases run, so every case names an id that no structure of its
// kind holds.
TEST_F(datastructures, MissingIdsReportAndDoNothing) {
    ds("ds_list_create");
    ds("ds_list_add", {0, 7});
    ds("ds_list_destroy", {0});
    struct Case {
        const char* name;
        DsArgs args;
    };
    const Case cases[] = {
        {"ds_list_size", {0}},         {"ds_list_find_value", {0, 0}}, {"ds_list_destroy", {0}},
        {"ds_stack_pop", {-1}},        {"ds_queue_head", {3}},         {"ds_map_find_first", {0.4}},
        {"ds_priority_find_min", {0}}, {"ds_grid_get", {0, 0, 0}},     {"ds_list_copy", {5, 6}},
    };
    // took_error clears the error state, so each case has to report its own error and cannot pass
    // on one left by an earlier case.
    for (const Case& c : cases) {
        const RValue r = ds(c.name, c.args);
        EXPECT_TRUE(r.is_real() && r.real() == 0) << c.name;
        EXPECT_TRUE(took_error(kNoSuchStructure)) << c.name;
    }
    // A missing source is reported and leaves the destination alone.
    ds("ds_list_create");
    ds("ds_list_add", {0, 1});
    // Destination first, then source: list 0 exists with one item, and id 9 was never created.
    ds("ds_list_copy", {0, 9});
    EXPECT_TRUE(took_error(kNoSuchStructure));
    EXPECT_EQ(dsr("ds_list_size", {0}), 1);
}

TEST_F(datastructures, ValueComparison) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        RValue a, b;
        double precision;
        int expected;
    };
    // Equal within the precision gives 0: 1 and 1.000000001 differ by 1e-9, which is under 1e-8,
    // but under precision 0 the same gap gives -1. NaN equals NaN and ranks above infinity, and
    // two tagged reals compare by their real alone.
    const Case cases[] = {
        {1, 2, 1e-8, -1},          {2, 1, 1e-8, 1},
        {1, 1.000000001, 1e-8, 0}, {1, 1.000000001, 0, -1},
        {1e6, 1e6 + 1e-7, 0, 0},                      // relative tolerance when the precision is 0
        {0.0, 1e-13, 0, 0},                           // and at least 1e-12
        {1, 1.5, 0.5, 0},          {1, "", 1e-8, -1}, // a real is smaller than any string
        {"", -5, 1e-8, 1},         {"ab", "abc", 1e-8, -1}, // a proper prefix is smaller
        {"B", "a", 1e-8, -1},                               // bytes, case-sensitive
        {"\xe9", "z", 1e-8, 1},                             // bytes are unsigned
        {nan, nan, 1e-8, 0},       {nan, inf, 1e-8, 1},
        {inf, inf, 1e-8, 0},       {tagged(3, "x"), tagged(3, "y"), 1e-8, 0},
    };
    for (const Case& c : cases) {
        // ds_compare reads the precision that ds_set_precision leaves behind, so each case sets
        // its own before comparing.
        ds_set_precision(c.precision);
        EXPECT_EQ(ds_compare(c.a, c.b), c.expected)
            << c.a.real() << " " << c.a.str() << " vs " << c.b.real() << " " << c.b.str();
    }
    // Through the built-in, a negative precision is stored as its magnitude: -0.25 reads back as
    // 0.25.
    ds("ds_set_precision", {-0.25});
    EXPECT_EQ(ds_precision(), 0.25);
}

// Pop and top on an empty stack return 0 and report nothing, as the no_error check at the end
// confirms.
TEST_F(datastructures, Stack) {
    ds("ds_stack_create");
    EXPECT_EQ(dsr("ds_stack_empty", {0}), 1);
    EXPECT_EQ(dsr("ds_stack_pop", {0}), 0);
    EXPECT_EQ(dsr("ds_stack_top", {0}), 0);
    ds("ds_stack_push", {0, 1});
    ds("ds_stack_push", {0, "two"});
    EXPECT_EQ(dsr("ds_stack_size", {0}), 2);
    EXPECT_EQ(dsr("ds_stack_empty", {0}), 0);
    EXPECT_EQ(ds("ds_stack_top", {0}).str(), "two");
    EXPECT_EQ(ds("ds_stack_pop", {0}).str(), "two");
    EXPECT_EQ(dsr("ds_stack_pop", {0}), 1);
    EXPECT_EQ(dsr("ds_stack_size", {0}), 0);
    ds("ds_stack_push", {0, 5});
    ds("ds_stack_create");
    // Destination 1, source 0: the copy gets the single 5, and clearing stack 0 afterwards must
    // leave the copy alone.
    ds("ds_stack_copy", {1, 0});
    ds("ds_stack_clear", {0});
    EXPECT_EQ(dsr("ds_stack_size", {0}), 0);
    EXPECT_EQ(dsr("ds_stack_pop", {1}), 5); // the copy is its own
    EXPECT_TRUE(no_error());
}

// Dequeue on an empty queue and tail on a cleared one both return 0; head is the oldest item and
// tail the newest.
TEST_F(datastructures, Queue) {
    ds("ds_queue_create");
    EXPECT_EQ(dsr("ds_queue_dequeue", {0}), 0);
    for (int i = 1; i <= 3; ++i)
        ds("ds_queue_enqueue", {0, double(i)});
    EXPECT_EQ(dsr("ds_queue_head", {0}), 1);
    EXPECT_EQ(dsr("ds_queue_tail", {0}), 3);
    EXPECT_EQ(dsr("ds_queue_dequeue", {0}), 1);
    EXPECT_EQ(dsr("ds_queue_size", {0}), 2);
    EXPECT_EQ(dsr("ds_queue_empty", {0}), 0);
    ds("ds_queue_clear", {0});
    EXPECT_EQ(dsr("ds_queue_empty", {0}), 1);
    EXPECT_EQ(dsr("ds_queue_tail", {0}), 0);
}

// The queue's encoding shows its whole array, so growth by 16 and the compaction rule (after a
// dequeue, when head > 16 and head > tail div 2) must be exactly as described.
TEST_F(datastructures, QueueCompactionAsTheEncodingShowsIt) {
    CDS_Queue q;
    for (int i = 0; i < 40; ++i)
        q.enqueue(double(i));
    // The dequeues at heads 17 to 20 leave the array alone, because none of those heads is above
    // tail div 2 = 20. The 21st dequeue moves the 19 live items to the front.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(q.dequeue().real(), i);
    CStream s;
    q.write(s);
    s.seek(0);
    // The encoding is the kind code, tail, head and capacity, followed by every slot of the array,
    // in use or not, each as a kind, a real and a string.
    EXPECT_EQ(s.read_int(), kQueueCode);
    EXPECT_EQ(s.read_int(), 19); // tail: 40 - 21 after the move at head 21 (21 > 16, 21 > 20)
    EXPECT_EQ(s.read_int(), 0);  // head
    EXPECT_EQ(s.read_int(), 48); // capacity: three steps of 16
    std::vector<double> cells;
    for (int i = 0; i < 48; ++i) {
        // Kind 0 marks a real cell, which carries an empty string beside it.
        EXPECT_EQ(s.read_int(), 0);
        cells.push_back(s.read_real());
        EXPECT_EQ(s.read_string(), "");
    }
    // After the move, slot i holds item 21 + i, so slot 0 holds 21 and slot 18 holds 39.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(cells[size_t(i)], 21 + i);
    for (int i = 19; i < 40; ++i)
        EXPECT_EQ(cells[size_t(i)], i); // stale slots keep their values
    // Slots 40 to 47 were never written and still read 0.
    for (int i = 40; i < 48; ++i)
        EXPECT_EQ(cells[size_t(i)], 0);
    // head and tail read the oldest and newest live items, 21 and 39, not the raw ends of the
    // array.
    EXPECT_EQ(q.head().real(), 21);
    EXPECT_EQ(q.tail().real(), 39);
}

// Each case edits list 0 and then reads it back in full; the expected contents carry on from one
// case to the next.
TEST_F(datastructures, ListEditing) {
    ds("ds_list_create");
    for (double v : {10.0, 20.0, 30.0})
        ds("ds_list_add", {0, v});
    struct Case {
        const char* name;
        DsArgs args;
        std::vector<double> after;
    };
    // Out-of-range positions leave the list unchanged and raise no error. Examples are an insert
    // at 5 or -1 with 4 items, a replace at 5 with 5 items, and the second delete at 4 once the
    // first has cut the list to 4.
    const Case cases[] = {
        {"ds_list_insert", {0, 3, 40}, {10, 20, 30, 40}}, // at the end is allowed
        {"ds_list_insert", {0, 5, 50}, {10, 20, 30, 40}}, // beyond it is ignored
        {"ds_list_insert", {0, -1, 50}, {10, 20, 30, 40}},
        {"ds_list_insert", {0, 0.5, 5}, {5, 10, 20, 30, 40}},   // 0.5 rounds to 0
        {"ds_list_replace", {0, 1.5, 11}, {5, 10, 11, 30, 40}}, // 1.5 rounds to 2
        {"ds_list_replace", {0, 5, 99}, {5, 10, 11, 30, 40}},
        {"ds_list_delete", {0, 4}, {5, 10, 11, 30}},
        {"ds_list_delete", {0, 4}, {5, 10, 11, 30}},
        {"ds_list_delete", {0, 0}, {10, 11, 30}},
    };
    for (const Case& c : cases) {
        ds(c.name, c.args);
        std::vector<double> got;
        // The size is read again on every pass, so the loop follows whatever length the case left.
        for (int i = 0; i < dsr("ds_list_size", {0}); ++i)
            got.push_back(dsr("ds_list_find_value", {0, double(i)}));
        EXPECT_EQ(got, c.after) << c.name;
    }
    // Reads past the end or below 0 give 0 without an error.
    EXPECT_EQ(dsr("ds_list_find_value", {0, 3}), 0);
    EXPECT_EQ(dsr("ds_list_find_value", {0, -1}), 0);
    EXPECT_TRUE(no_error());
}

// The list holds the string "1", then 1.000000001, then 1. Under the default precision the 1e-9
// gap counts as equal, so the search for 1 stops at index 1. The string "1" matches only the
// string at 0, and 2 matches nothing, which gives -1.
TEST_F(datastructures, ListFindIndexUsesThePrecision) {
    ds("ds_list_create");
    ds("ds_list_add", {0, "1"});
    ds("ds_list_add", {0, 1.000000001});
    ds("ds_list_add", {0, 1});
    EXPECT_EQ(dsr("ds_list_find_index", {0, 1}), 1);
    EXPECT_EQ(dsr("ds_list_find_index", {0, "1"}), 0);
    EXPECT_EQ(dsr("ds_list_find_index", {0, 2}), -1);
    ds("ds_set_precision", {0});
    // With precision 0 the 1e-9 gap no longer matches, so the first equal item is the exact 1 at
    // index 2.
    EXPECT_EQ(dsr("ds_list_find_index", {0, 1}), 2);
}

// Reads the list through the built-ins, one call per index, so it sees what game code would see.
std::vector<RValue> list_items(int id) {
    std::vector<RValue> items;
    for (int i = 0; i < dsr("ds_list_size", {double(id)}); ++i)
        items.push_back(ds("ds_list_find_value", {double(id), double(i)}));
    return items;
}

// Prints the kind, string and real of each value, so tagged reals that compare equal still show
// which is which in a failure message.
std::string describe(const std::vector<RValue>& items) {
    std::string s;
    for (const RValue& v : items)
        s += (v.is_string() ? "s:" : "r:") + v.str() + "/" + std::to_string(v.real()) + " ";
    return s;
}

TEST_F(datastructures, ListSort) {
    struct Case {
        std::vector<RValue> items;
        bool ascending;
        std::vector<RValue> expected;
    };
    // Reals sort before strings, and strings sort by bytes, so "B" precedes "a". In the last case,
    // insertion moves 0 to the front and then stops at 1.000000008, because that value is within
    // 1e-8 of 1.000000015. The 1 also stays put, being within 1e-8 of 1.000000008, even though 1
    // and 1.000000015 differ by 1.5e-8.
    const Case cases[] = {
        {{3, "a", 1}, true, {1, 3, "a"}},
        {{3, "a", 1}, false, {"a", 3, 1}},
        {{"b", "B", "a", "ab"}, true, {"B", "a", "ab", "b"}},
        // equal values keep their order ascending and are reversed descending
        {{tagged(2, "x"), 1, tagged(2, "y")}, true, {1, tagged(2, "x"), tagged(2, "y")}},
        {{tagged(2, "x"), 1, tagged(2, "y")}, false, {tagged(2, "y"), tagged(2, "x"), 1}},
        // values within the precision but not equal: the step-by-step sort decides
        {{1.000000005, 1, 0.999999996}, true, {1.000000005, 1, 0.999999996}},
        {{1.000000005, 1, 0.999999996}, false, {0.999999996, 1, 1.000000005}},
        {{1.000000015, 0.0, 1.000000008, 1}, true, {0.0, 1.000000015, 1.000000008, 1}},
    };
    for (const Case& c : cases) {
        // Each case starts with no structures and the default precision, so the list is always id
        // 0.
        datastructures_state().reset();
        ds("ds_list_create");
        for (const RValue& v : c.items)
            ds("ds_list_add", {0, v});
        // The ascending flag is a real: 0.5 counts as true and 0.49 as false.
        ds("ds_list_sort", {0, c.ascending ? 0.5 : 0.49});
        const std::vector<RValue> got = list_items(0);
        // Kind, real and string are all compared, so a tagged twin in the wrong place fails the
        // check.
        bool same = got.size() == c.expected.size();
        for (size_t i = 0; same && i < got.size(); ++i)
            same = got[i].kind() == c.expected[i].kind() && got[i].real() == c.expected[i].real() &&
                   got[i].str() == c.expected[i].str();
        EXPECT_TRUE(same) << describe(got);
    }
}

// The fast sort must agree with the literal insertion sort on any data, including values that
// lie within the precision of each other.
TEST_F(datastructures, ListSortAgreesWithInsertionSort) {
    // The fixed seed makes every round repeatable, and a failure message names the round.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        ds_set_precision(round % 3 == 0 ? 0.0 : 1e-8);
        std::vector<RValue> items;
        const int n = int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            // Most items are tagged reals from 0 to 5, giving many exact ties that the tag tells
            // apart; some are one-letter strings. In odd rounds some are reals 1 + k * 4e-9 for k
            // from 0 to 4: neighbours lie within 1e-8 of each other, but the two ends, 1.6e-8
            // apart, do not.
            const int pick = int(rng() % 10);
            if (pick == 0)
                items.emplace_back(std::string(1, char('a' + rng() % 3)));
            else if (pick < 4 && round % 2)
                items.push_back(1 + double(rng() % 5) * 4e-9);
            else
                items.push_back(tagged(double(rng() % 6), std::to_string(i).c_str()));
        }
        for (bool ascending : {true, false}) {
            std::vector<RValue> expected = items;
            // The reference is a literal insertion sort. It moves each item left past a neighbour
            // that compares greater (ascending) or not greater (descending), so ties keep their
            // order ascending and are reversed descending.
            for (size_t i = 1; i < expected.size(); ++i)
                for (size_t j = i; j > 0; --j) {
                    const int c = ds_compare(expected[j - 1], expected[j]);
                    if (ascending ? c <= 0 : c > 0) break;
                    std::swap(expected[j - 1], expected[j]);
                }
            // The fast sort runs on CDS_List directly, under the same precision the reference just
            // used.
            CDS_List list;
            for (const RValue& v : items)
                list.add(v);
            list.sort(ascending);
            ASSERT_EQ(list.items().size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_TRUE(list.items()[i].real() == expected[i].real() &&
                            list.items()[i].str() == expected[i].str())
                    << "round " << round << " at " << i << ": " << describe(list.items()) << "| "
                    << describe(expected);
        }
    }
}

TEST_F(datastructures, ShufflesDrawFromTheSharedGenerator) {
    ds("ds_list_create");
    for (int i = 0; i < 5; ++i)
        ds("ds_list_add", {0, double(i)});
    // The seed is set, the list shuffled, and the resulting seed recorded, so the replay below
    // must consume exactly as many draws.
    random_seed() = 1234;
    ds("ds_list_shuffle", {0});
    const uint32_t after_list = random_seed();
    random_seed() = 1234;
    std::vector<double> expected = {0, 1, 2, 3, 4};
    // The replay makes 40 swaps for 5 items, each between two positions drawn below 5, in that
    // order.
    for (int k = 0; k < 40; ++k) {
        const uint32_t a = random_draw_integer(5);
        const uint32_t b = random_draw_integer(5);
        std::swap(expected[a], expected[b]);
    }
    // Equal seeds afterwards show that the shuffle drew from the shared generator exactly as often
    // as the replay.
    EXPECT_EQ(random_seed(), after_list);
    std::vector<double> got;
    for (const RValue& v : list_items(0))
        got.push_back(v.real());
    EXPECT_EQ(got, expected);

    ds("ds_grid_create", {3, 2});
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            ds("ds_grid_set", {0, double(x), double(y), double(x * 10 + y)});
    random_seed() = 99;
    ds("ds_grid_shuffle", {0});
    random_seed() = 99;
    double cells[3][2] = {{0, 1}, {10, 11}, {20, 21}};
    // The grid shuffle replayed: 48 swaps for its 6 cells, each drawing both columns below 3
    // before both rows below 2.
    for (int k = 0; k < 48; ++k) {
        const uint32_t x1 = random_draw_integer(3), x2 = random_draw_integer(3);
        const uint32_t y1 = random_draw_integer(2), y2 = random_draw_integer(2);
        std::swap(cells[x1][y1], cells[x2][y2]);
    }
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(dsr("ds_grid_get", {0, double(x), double(y)}), cells[x][y]);
}

// Storage order is a5, b1, c9, d1, e9. Ties on min or max go to the earlier slot, and a value that
// is not present has priority 0.
TEST_F(datastructures, PriorityQueue) {
    ds("ds_priority_create");
    EXPECT_EQ(dsr("ds_priority_find_min", {0}), 0);
    EXPECT_EQ(dsr("ds_priority_delete_max", {0}), 0);
    ds("ds_priority_add", {0, "a", 5});
    ds("ds_priority_add", {0, "b", 1});
    ds("ds_priority_add", {0, "c", 9});
    ds("ds_priority_add", {0, "d", 1});
    ds("ds_priority_add", {0, "e", 9});
    EXPECT_EQ(ds("ds_priority_find_min", {0}).str(), "b"); // ties: first in storage order
    EXPECT_EQ(ds("ds_priority_find_max", {0}).str(), "c");
    EXPECT_EQ(dsr("ds_priority_find_priority", {0, "a"}), 5);
    EXPECT_EQ(dsr("ds_priority_find_priority", {0, "z"}), 0);
    // Deleting "b" moves "e" (the last) into its slot, ahead of "c" and "d".
    EXPECT_EQ(ds("ds_priority_delete_min", {0}).str(), "b");
    EXPECT_EQ(ds("ds_priority_find_max", {0}).str(), "e");
    EXPECT_EQ(ds("ds_priority_find_min", {0}).str(), "d");
    // Storage is now a5, e9, c9, d1. Priority 0 makes a the minimum, and removing it moves d, the
    // last entry, into slot 0.
    ds("ds_priority_change_priority", {0, "a", 0});
    EXPECT_EQ(ds("ds_priority_delete_min", {0}).str(), "a");
    // Deleting e moves c, now the last entry, into its slot, leaving d1 and c9.
    ds("ds_priority_delete_value", {0, "e"});
    EXPECT_EQ(dsr("ds_priority_size", {0}), 2);
    EXPECT_EQ(ds("ds_priority_delete_max", {0}).str(), "c");
    EXPECT_EQ(ds("ds_priority_delete_max", {0}).str(), "d");
    EXPECT_EQ(dsr("ds_priority_empty", {0}), 1);
    EXPECT_TRUE(no_error());
}

// The min and max searches keep the first entry strictly better than the best so far, with the
// precision: a priority within it of an earlier one does not win.
TEST_F(datastructures, PriorityTiesWithinThePrecision) {
    CDS_Priority p;
    p.add("first", 1.0);
    p.add("second", 0.999999995);
    p.add("third", 1.000000005);
    // second lies 5e-9 below first and third 5e-9 above it, both within the precision, so neither
    // is strictly better and first wins both searches.
    EXPECT_EQ(p.value(p.find_min()).str(), "first");
    EXPECT_EQ(p.value(p.find_max()).str(), "first");
    // fourth lies 2e-8 below first, beyond the precision, so it takes the minimum.
    p.add("fourth", 0.99999998);
    EXPECT_EQ(p.value(p.find_min()).str(), "fourth");
}

TEST_F(datastructures, PriorityAgreesWithTheLiteralWalk) {
    std::mt19937 rng(3);
    CDS_Priority p;
    std::vector<std::pair<RValue, RValue>> ref; // (value, priority) in storage order
    // Keeps the first entry that compares strictly less (sign -1) or strictly greater (sign 1)
    // than the best so far.
    auto walk = [&](int sign) {
        int best = 0;
        for (int i = 1; i < int(ref.size()); ++i)
            if (ds_compare(ref[size_t(i)].second, ref[size_t(best)].second) == sign) best = i;
        return best;
    };
    // Mirrors deletion from storage: the last entry fills the freed slot.
    auto remove = [&](int i) {
        ref[size_t(i)] = ref.back();
        ref.pop_back();
    };
    for (int step = 0; step < 3000; ++step) {
        // Ops 0 to 2 add, as does any op while the reference is empty; 3 deletes the minimum, 4
        // the maximum, and 5 a random existing value.
        const int op = int(rng() % 6);
        if (op < 3 || ref.empty()) {
            // One priority in eight is a one-letter string. Of the real priorities, one in four
            // gets 5e-9 added, which stays within the precision of the plain integer and makes
            // near ties.
            RValue prio = rng() % 8 == 0 ? RValue(std::string(1, char('a' + rng() % 2)))
                                         : RValue(double(rng() % 20) + (rng() % 4 == 0 ? 5e-9 : 0));
            // Each value is its step number, so values never repeat and can be compared as reals.
            p.add(double(step), prio);
            ref.emplace_back(double(step), prio);
        } else if (op == 3) {
            const int i = walk(-1);
            ASSERT_EQ(p.value(p.find_min()).real(), ref[size_t(i)].first.real()) << step;
            p.remove(p.find_min());
            remove(i);
        } else if (op == 4) {
            const int i = walk(1);
            ASSERT_EQ(p.value(p.find_max()).real(), ref[size_t(i)].first.real()) << step;
            p.remove(p.find_max());
            remove(i);
        } else {
            const RValue v = ref[rng() % ref.size()].first;
            p.delete_value(v);
            // The reference drops the first entry in storage order whose value equals v; the size
            // check and later searches hold delete_value to the same choice.
            for (size_t i = 0; i < ref.size(); ++i)
                if (ds_equal(ref[i].first, v)) {
                    remove(int(i));
                    break;
                }
        }
        ASSERT_EQ(p.size(), int(ref.size()));
    }
}

} // namespace
