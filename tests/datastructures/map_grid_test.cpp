// Maps and grids.
#include "runner/datastructures/ds_compare.h"
#include "runner/datastructures/ds_encoding.h"
#include "runner/datastructures/ds_list.h"
#include "runner/datastructures/ds_map.h"
#include "tests/datastructures/ds_test_util.h"

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace {

// Duplicate keys count separately in the size, and lookup, replace and delete act on the first of
// the equal entries.
TEST_F(datastructures, MapWithEqualKeys) {
    ds("ds_map_create");
    EXPECT_EQ(dsr("ds_map_find_first", {0}), 0);
    EXPECT_EQ(dsr("ds_map_find_last", {0}), 0);
    ds("ds_map_add", {0, 5, "five"});
    ds("ds_map_add", {0, 9, "nine"});
    ds("ds_map_add", {0, 5, "again"});
    ds("ds_map_add", {0, "k", "text key"});
    ds("ds_map_add", {0, 1, "one"});
    EXPECT_EQ(dsr("ds_map_size", {0}), 5);
    EXPECT_EQ(ds("ds_map_find_value", {0, 5}).str(), "five");
    EXPECT_EQ(ds("ds_map_find_value", {0, "k"}).str(), "text key");
    EXPECT_EQ(dsr("ds_map_find_value", {0, 6}), 0);
    // Keys match within the precision: 5.000000001 finds 5, while 5.1 does not.
    EXPECT_EQ(dsr("ds_map_exists", {0, 5.000000001}), 1);
    EXPECT_EQ(dsr("ds_map_exists", {0, 5.1}), 0);
    EXPECT_EQ(dsr("ds_map_find_next", {0, 4}), 5);
    // find_next returns the first key that compares greater, so the second 5 is skipped and 9
    // follows.
    EXPECT_EQ(dsr("ds_map_find_next", {0, 5}), 9);
    // Strings rank above every real, so "k" follows 9.
    EXPECT_EQ(ds("ds_map_find_next", {0, 9}).str(), "k");
    EXPECT_EQ(dsr("ds_map_find_next", {0, "k"}), 0);
    EXPECT_EQ(dsr("ds_map_find_previous", {0, 9}), 5);
    // No key lies below 1, so the result is 0.
    EXPECT_EQ(dsr("ds_map_find_previous", {0, 1}), 0);
    EXPECT_EQ(dsr("ds_map_find_previous", {0, 100}), 9);        // greater than every real key
    EXPECT_EQ(ds("ds_map_find_previous", {0, "z"}).str(), "k"); // greater than every key
    EXPECT_EQ(dsr("ds_map_find_first", {0}), 1);
    EXPECT_EQ(ds("ds_map_find_last", {0}).str(), "k");

    ds("ds_map_replace", {0, 5, "changed"});
    // Replacing a missing key adds nothing: the size of 4 below is the 5 entries minus the deleted
    // 5.
    ds("ds_map_replace", {0, 6, "nothing"});
    EXPECT_EQ(ds("ds_map_find_value", {0, 5}).str(), "changed");
    ds("ds_map_delete", {0, 5});
    // Delete took the first 5, which leaves "again" as the first entry for that key.
    EXPECT_EQ(ds("ds_map_find_value", {0, 5}).str(), "again");
    ds("ds_map_delete", {0, 7});
    EXPECT_EQ(dsr("ds_map_size", {0}), 4);
    ds("ds_map_clear", {0});
    EXPECT_EQ(dsr("ds_map_empty", {0}), 1);
    EXPECT_TRUE(no_error());
}

// The literal map: a sorted array searched by halving while more than 8 keys remain.
struct ReferenceMap {
    // The test keeps the entries sorted, with equal keys in the order they were added, by
    // inserting each one just past upper(key).
    std::vector<CDS_Map::Entry> e;
    int lower(const RValue& k) const { // first key >= k; size() when none
        // Halving narrows [lo, hi] while more than 8 entries remain, and a linear scan finishes.
        // Equality within the precision is not transitive, so which keys get probed can change the
        // answer; the map is held to this exact probing order.
        int lo = 0, hi = int(e.size()) - 1;
        while (hi - lo + 1 > 8) {
            const int mid = (lo + hi) / 2;
            if (ds_compare(e[size_t(mid)].key, k) >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        for (int i = lo; i <= hi; ++i)
            if (ds_compare(e[size_t(i)].key, k) >= 0) return i;
        return int(e.size());
    }
    int upper(const RValue& k) const { // last key <= k; -1 when none
        int lo = 0, hi = int(e.size()) - 1;
        // With more than 8 entries in range, mid lies at least 4 past lo, so setting lo = mid
        // still shrinks the range.
        while (hi - lo + 1 > 8) {
            const int mid = (lo + hi) / 2;
            if (ds_compare(e[size_t(mid)].key, k) <= 0)
                lo = mid;
            else
                hi = mid - 1;
        }
        for (int i = hi; i >= lo; --i)
            if (ds_compare(e[size_t(i)].key, k) <= 0) return i;
        return -1;
    }
    // Takes the first key not less than k, and accepts it only when it is equal within the
    // precision.
    int find(const RValue& k) const {
        const int i = lower(k);
        return i < int(e.size()) && ds_equal(e[size_t(i)].key, k) ? i : -1;
    }
};

// Returns the map's own encoding as hex, for comparing whole contents.
std::string map_hex(const CDS_Map& m) {
    CStream s;
    m.write(s);
    return s.to_hex();
}

// Thousands of adds and deletes with repeated keys drive the tree through splits, emptied
// leaves and a shrinking root; after every step it must hold what the sorted array holds. Each
// step asks for a random key and for the next of a walk through the keys in order (the walk
// is answered from the leaf the previous search ended in).
TEST_F(datastructures, MapAgreesWithASortedArray) {
    std::mt19937 rng(11);
    CDS_Map map;
    ReferenceMap ref;
    // One key in ten is a single letter. The rest are quarters from -75 to 74.75, only 600 values,
    // so real keys repeat often.
    auto random_key = [&]() -> RValue {
        if (rng() % 10 == 0) return RValue(std::string(1, char('a' + rng() % 26)));
        return double(int(rng() % 600) - 300) / 4;
    };
    for (int step = 0; step < 20000; ++step) {
        const RValue key = random_key();
        // Steps 0 to 3999 add 70% of the time and steps 4000 to 7999 only 30%; the pattern then
        // repeats, so the tree both grows and shrinks.
        const int phase = (step / 4000) % 2; // grow, then mostly shrink, and again
        if (rng() % 10 < (phase ? 3 : 7)) {
            const RValue value = double(step);
            map.add(key, value);
            // Inserting after the last key not greater keeps equal keys in the order they were
            // added.
            ref.e.insert(ref.e.begin() + (ref.upper(key) + 1), {key, value});
        } else {
            map.remove(key);
            // remove takes the first entry equal to the key, if there is one.
            if (const int i = ref.find(key); i >= 0) ref.e.erase(ref.e.begin() + i);
        }
        ASSERT_EQ(map.size(), int(ref.e.size()));
        // Besides a random key, a sweep from -77.5 to 77.25 in quarters probes every real key and
        // also points just beyond both ends.
        for (const RValue& probe : {random_key(), RValue(double(step % 620 - 310) / 4)}) {
            const CDS_Map::Entry* found = map.find(probe);
            const int i = ref.find(probe);
            ASSERT_EQ(found != nullptr, i >= 0) << step;
            if (found) {
                ASSERT_EQ(found->value.real(), ref.e[size_t(i)].value.real()) << step;
            }
            const CDS_Map::Entry* next = map.find_next(probe);
            // find_next must give the entry after the last key not greater than the probe, and
            // find_previous the entry before the first key not less.
            const int n = ref.upper(probe) + 1;
            ASSERT_EQ(next != nullptr, n < int(ref.e.size())) << step;
            if (next) {
                ASSERT_EQ(next->value.real(), ref.e[size_t(n)].value.real()) << step;
            }
            const CDS_Map::Entry* prev = map.find_previous(probe);
            const int p = ref.lower(probe) - 1;
            ASSERT_EQ(prev != nullptr, p >= 0) << step;
            if (prev) {
                ASSERT_EQ(prev->value.real(), ref.e[size_t(p)].value.real()) << step;
            }
        }
        // Every 500 steps the whole encoding is checked: code and count, then all keys in order,
        // then all values, each laid out as list items are.
        if (step % 500 == 0) {
            CStream s;
            s.write_int(kMapCode);
            s.write_int(int32_t(ref.e.size()));
            CDS_List keys, values;
            for (const auto& e : ref.e)
                keys.add(e.key), values.add(e.value);
            CStream k, v;
            keys.write(k);
            values.write(v);
            // the list encodings carry the same values after their 8-byte header
            std::string expected = s.to_hex() + k.to_hex().substr(16) + v.to_hex().substr(16);
            ASSERT_EQ(map_hex(map), expected) << step;
        }
    }
    // A copy must write exactly what the original writes.
    const CDS_Map copy = map;
    EXPECT_EQ(map_hex(copy), map_hex(map));
}

// Infinities, NaN, huge reals and strings next to ordinary keys, each added twice, under the
// default precision and under precision 0: reals are searched straight from the tree's nodes
// (strings stand there as NaN), everything else through the full comparison, and both must
// land where the sorted array does.
TEST_F(datastructures, MapSpecialKeysAgreeWithASortedArray) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each key is added twice in shuffled order, so every key, including the infinities, NaN and
    // the strings, has a duplicate.
    const std::vector<RValue> keys = {-inf,  -1e300, -1.0, 0.0, 1.0, 2.5,
                                      1e300, inf,    nan,  "",  "a", "b"};
    std::vector<RValue> probes = keys;
    for (const RValue& p :
         {RValue(1.000000001), RValue(0.5), RValue(-5.0), RValue(3.0), RValue("ab"), RValue("c")})
        probes.push_back(p);
    for (const double precision : {kDefaultPrecision, 0.0}) {
        ds_set_precision(precision);
        // The generator is seeded again for each precision, so both passes add the keys in the
        // same order.
        std::mt19937 rng(5);
        std::vector<RValue> order = keys;
        order.insert(order.end(), keys.begin(), keys.end());
        std::shuffle(order.begin(), order.end(), rng);
        CDS_Map map;
        ReferenceMap ref;
        for (size_t step = 0; step < order.size(); ++step) {
            const RValue value = double(step);
            map.add(order[step], value);
            ref.e.insert(ref.e.begin() + (ref.upper(order[step]) + 1), {order[step], value});
        }
        // -1 stands for no entry, and every stored value is a step number of at least 0, so the
        // two cannot be confused.
        auto value_of = [](const CDS_Map::Entry* e) { return e ? e->value.real() : -1.0; };
        auto ref_value = [&](int i) {
            return i >= 0 && i < int(ref.e.size()) ? ref.e[size_t(i)].value.real() : -1.0;
        };
        for (const RValue& p : probes) {
            SCOPED_TRACE(testing::Message()
                         << "precision " << precision << ", probe "
                         << (p.is_string() ? p.str() : std::to_string(p.real())));
            EXPECT_EQ(value_of(map.find(p)), ref_value(ref.find(p)));
            EXPECT_EQ(value_of(map.find_next(p)), ref_value(ref.upper(p) + 1));
            EXPECT_EQ(value_of(map.find_previous(p)), ref_value(ref.lower(p) - 1));
        }
        // Deleting every key once leaves the second copy of each, in order.
        for (const RValue& k : keys)
            map.remove(k);
        // Each remove took one of the two copies, so 12 entries remain and every key is still
        // found.
        ASSERT_EQ(map.size(), int(keys.size()));
        for (const RValue& k : keys)
            EXPECT_NE(map.find(k), nullptr);
    }
}

// Each case sets cell (1, 2), applies one operation, and checks both the kind and the value.
TEST_F(datastructures, GridCellsAndCombining) {
    ds("ds_grid_create", {4, 3});
    EXPECT_EQ(dsr("ds_grid_width", {0}), 4);
    EXPECT_EQ(dsr("ds_grid_height", {0}), 3);
    struct Case {
        RValue cell;
        const char* op;
        RValue value;
        RValue expected;
    };
    // Add sums two reals and joins two strings; with mixed kinds, the value replaces the cell.
    // Multiply acts only on two reals and otherwise leaves the cell as it was.
    const Case cases[] = {
        {2, "ds_grid_set", "s", "s"},
        {2, "ds_grid_add", 3, 5},
        {"a", "ds_grid_add", "b", "ab"},
        {"a", "ds_grid_add", 3, 3}, // mixed kinds: the value replaces the cell
        {2, "ds_grid_add", "b", "b"},
        {2, "ds_grid_multiply", 3, 6},
        {"a", "ds_grid_multiply", 3, "a"},
        {2, "ds_grid_multiply", "b", 2},
    };
    for (const Case& c : cases) {
        ds("ds_grid_set", {0, 1, 2, c.cell});
        ds(c.op, {0, 1, 2, c.value});
        const RValue got = ds("ds_grid_get", {0, 1, 2});
        EXPECT_EQ(got.kind(), c.expected.kind()) << c.op;
        EXPECT_EQ(got.is_string() ? got.str() : std::to_string(got.real()),
                  c.expected.is_string() ? c.expected.str() : std::to_string(c.expected.real()))
            << c.op;
    }
    // Outside the grid: ignored, and reads give 0.
    ds("ds_grid_set", {0, 4, 0, 9});
    // Column 4 above and column -1 here both lie outside a width of 4, so neither write lands.
    ds("ds_grid_add", {0, -1, 0, 9});
    EXPECT_EQ(dsr("ds_grid_get", {0, 4, 0}), 0);
    EXPECT_EQ(dsr("ds_grid_get", {0, 0, 3}), 0);
    ds("ds_grid_clear", {0, 7});
    // The corners (0, 0) and (3, 2) are inclusive, so 4 by 3 = 12 cells of 7 sum to 84.
    EXPECT_EQ(dsr("ds_grid_get_sum", {0, 0, 0, 3, 2}), 84);
    EXPECT_TRUE(no_error());
}

// Grid contents as rows of text, row 0 first: '.' for 0, digits for small reals, the first
// letter of a string.
std::vector<std::string> picture(int id) {
    std::vector<std::string> rows;
    const int w = int(dsr("ds_grid_width", {double(id)})),
              h = int(dsr("ds_grid_height", {double(id)}));
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const RValue c = ds("ds_grid_get", {double(id), double(x), double(y)});
            row += c.is_string() ? c.str().substr(0, 1)
                                 : (c.real() == 0 ? "." : std::to_string(int(c.real())));
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(datastructures, GridRegionsAndDisks) {
    ds("ds_grid_create", {5, 5});
    // Cells (1..3, 1..3) are set to 1. Adding 2 over columns -5..1 and rows 0..9 clips to columns
    // 0 and 1 of every row. Finally cell (3, 3) is multiplied by 5, giving 5.
    ds("ds_grid_set_region", {0, 3, 3, 1, 1, 1});  // corners in any order
    ds("ds_grid_add_region", {0, -5, 0, 1, 9, 2}); // clipped to the grid
    ds("ds_grid_multiply_region", {0, 3, 3, 3, 3, 5});
    EXPECT_EQ(picture(0), (std::vector<std::string>{"22...", "2311.", "2311.", "2315.", "22..."}));
    ds("ds_grid_clear", {0, 0});
    // A disk takes the cells within the radius of the centre, edge included: radius 1.5 covers the
    // diagonal neighbours at about 1.41 but not (2, 0) at distance 2.
    ds("ds_grid_set_disk", {0, 2, 2, 1.5, 1});
    EXPECT_EQ(picture(0), (std::vector<std::string>{".....", ".111.", ".111.", ".111.", "....."}));
    // Radius 1 at (0, 0) adds 2 to (0, 0), (1, 0) and (0, 1), at distance 0 or 1, but not to (1,
    // 1). Radius 10 at (4, 4) reaches every cell, so the whole grid doubles.
    ds("ds_grid_add_disk", {0, 0, 0, 1, 2});
    ds("ds_grid_multiply_disk", {0, 4, 4, 10, 2});
    EXPECT_EQ(picture(0), (std::vector<std::string>{"44...", "4222.", ".222.", ".222.", "....."}));
    ds("ds_grid_set_disk", {0, 2, 2, -1, 9}); // a negative radius covers nothing
    EXPECT_EQ(dsr("ds_grid_value_exists", {0, 0, 0, 4, 4, 9}), 0);
}

// The cells are "s" at (0, 0), 4 at (1, 0) and (2, 1), -2 at (0, 2), and 0 elsewhere.
TEST_F(datastructures, GridStatisticsAndSearches) {
    ds("ds_grid_create", {3, 3});
    ds("ds_grid_set", {0, 0, 0, "s"});
    ds("ds_grid_set", {0, 1, 0, 4});
    ds("ds_grid_set", {0, 0, 2, -2});
    ds("ds_grid_set", {0, 2, 1, 4});
    struct Case {
        const char* name;
        DsArgs args;
        double expected;
    };
    // Sums, mins, maxes and means skip string cells, and corners may come in either order. A
    // region holding only strings gives the start values: -100000000 for max, 100000000 for min,
    // and 0 for mean. Radius 1 at (2, 2) reaches the 4 at (2, 1), while radius 0.9 does not.
    const Case cases[] = {
        {"ds_grid_get_sum", {0, 2, 2, 0, 0}, 6},
        {"ds_grid_get_max", {0, 0, 0, 2, 2}, 4},
        {"ds_grid_get_min", {0, 0, 0, 2, 2}, -2},
        {"ds_grid_get_mean", {0, 0, 0, 2, 2}, 6.0 / 8},   // the string cell does not count
        {"ds_grid_get_max", {0, 0, 0, 0, 0}, -100000000}, // strings only
        {"ds_grid_get_min", {0, 0, 0, 0, 0}, 100000000},
        {"ds_grid_get_mean", {0, 0, 0, 0, 0}, 0},
        {"ds_grid_get_sum", {0, 5, 5, 9, 9}, 0},
        {"ds_grid_get_disk_sum", {0, 1, 0, 1}, 4},
        {"ds_grid_get_disk_max", {0, 0, 0, 1}, 4},
        {"ds_grid_get_disk_min", {0, 0, 1, 1}, -2},
        {"ds_grid_get_disk_mean", {0, 1, 1, 0.5}, 0},
        // first equal cell column by column: (1, 0) comes before (2, 1)
        {"ds_grid_value_exists", {0, 0, 0, 2, 2, 4}, 1},
        {"ds_grid_value_x", {0, 0, 0, 2, 2, 4}, 1},
        {"ds_grid_value_y", {0, 0, 0, 2, 2, 4}, 0},
        {"ds_grid_value_y", {0, 2, 0, 2, 2, 4}, 1},
        {"ds_grid_value_x", {0, 0, 0, 2, 2, 5}, 0},
        {"ds_grid_value_exists", {0, 0, 0, 2, 2, "s"}, 1},
        {"ds_grid_value_disk_exists", {0, 2, 2, 1, 4}, 1},
        {"ds_grid_value_disk_x", {0, 2, 2, 1.5, 4}, 2},
        {"ds_grid_value_disk_y", {0, 2, 2, 1, 4}, 1},
        {"ds_grid_value_disk_exists", {0, 2, 2, 0.9, 4}, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(dsr(c.name, c.args), c.expected) << c.name;

    // Values beyond the start values still count.
    ds("ds_grid_set", {0, 0, 1, -3e8});
    ds("ds_grid_set", {0, 1, 1, 3e8});
    EXPECT_EQ(dsr("ds_grid_get_min", {0, 0, 0, 2, 2}), -3e8);
    // Every cell is now -5e8, below the max's start value of -100000000, and the max must still
    // report it.
    ds("ds_grid_clear", {0, -5e8});
    EXPECT_EQ(dsr("ds_grid_get_max", {0, 0, 0, 2, 2}), -5e8);
}

TEST_F(datastructures, GridToGridRegions) {
    // Columns and rows 0 to 4 hold values 1 to 9, while column 5 and row 5 stay 0.
    ds("ds_grid_create", {6, 6});
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            ds("ds_grid_set", {0, double(x), double(y), double(1 + (x + y) % 9)});
    const std::vector<std::string> before = picture(0);
    // Shifting a block down and right by one over itself must not smear.
    ds("ds_grid_set_grid_region", {0, 0, 0, 0, 4, 4, 1, 1});
    // The arguments are destination, source, source corners and destination position. Each
    // expected row keeps its first cell and then takes the old row above, shifted right by one, as
    // if the whole source were read before any cell was written.
    std::vector<std::string> expected = before;
    for (int y = 1; y < 6; ++y)
        expected[size_t(y)] = before[size_t(y)].substr(0, 1) + before[size_t(y - 1)].substr(0, 5);
    EXPECT_EQ(picture(0), expected);
    // And up and left.
    ds("ds_grid_set_grid_region", {0, 0, 1, 1, 5, 5, 0, 0});
    // Source (1, 1)..(5, 5) lands at (0, 0): each new row y is old row y + 1 from column 1 on, and
    // column 5 keeps its previous value.
    std::vector<std::string> back = expected;
    for (int y = 0; y < 5; ++y)
        back[size_t(y)] = expected[size_t(y + 1)].substr(1, 5) + expected[size_t(y)].substr(5);
    EXPECT_EQ(picture(0), back);

    // This grid gets id 1, is 3 by 2, and the clear sets every cell to 1.
    ds("ds_grid_create", {3, 2});
    ds("ds_grid_clear", {1, 1});
    // A negative position cuts the source's left and top edges off; the right edge is clipped.
    ds("ds_grid_add_grid_region", {1, 0, 0, 0, 5, 5, -1, 0});
    // At position -1 the source's column 0 falls off, so destination columns 0 to 2 receive source
    // columns 1 to 3, each added to 1.
    EXPECT_EQ(picture(1)[0], std::to_string(1 + back[0][1] - '0') +
                                 std::to_string(1 + back[0][2] - '0') +
                                 std::to_string(1 + back[0][3] - '0'));
    ds("ds_grid_clear", {1, 2});
    // A single source cell, (0, 0), multiplies destination cell (2, 1), and every other cell keeps
    // its 2.
    ds("ds_grid_multiply_grid_region", {1, 0, 0, 0, 0, 0, 2, 1});
    EXPECT_EQ(picture(1),
              (std::vector<std::string>{"222", "22" + std::to_string(2 * (back[0][0] - '0'))}));
    ds("ds_grid_set_grid_region", {1, 0, 0, 0, 5, 5, 3, 0}); // starts beyond the right edge
    EXPECT_EQ(picture(1)[0], "222");
}

TEST_F(datastructures, GridSizes) {
    ds("ds_grid_create", {2, 2});
    ds("ds_grid_set", {0, 1, 1, 5});
    ds("ds_grid_set", {0, 0, 1, "a"});
    ds("ds_grid_resize", {0, 3, 1});
    // Shrinking to 3 by 1 drops row 1, where both set cells were, and the new column 2 starts at
    // 0.
    EXPECT_EQ(picture(0), (std::vector<std::string>{"..."}));
    ds("ds_grid_resize", {0, 2, 2});
    // Growing again does not bring dropped cells back.
    EXPECT_EQ(picture(0), (std::vector<std::string>{"..", ".."}));
    ds("ds_grid_set", {0, 1, 1, 5});
    ds("ds_grid_resize", {0, 3, 3});
    // Cells that fit in both sizes keep their place, so the 5 stays at (1, 1).
    EXPECT_EQ(picture(0), (std::vector<std::string>{"...", ".5.", "..."}));
    EXPECT_TRUE(no_error());

    // Negative or enormous sizes are refused and change nothing.
    ds("ds_grid_resize", {0, -1, 3});
    EXPECT_TRUE(took_error(kBadGridSize));
    // 100000 by 100000 is 1e10 cells, and it is refused like the negative width.
    ds("ds_grid_resize", {0, 100000, 100000});
    EXPECT_TRUE(took_error(kBadGridSize));
    EXPECT_EQ(picture(0), (std::vector<std::string>{"...", ".5.", "..."}));
    // A refused create returns -1 and makes no grid, so the next create still gets id 1.
    EXPECT_EQ(dsr("ds_grid_create", {-2, 2}), -1);
    EXPECT_TRUE(took_error(kBadGridSize));
    EXPECT_EQ(dsr("ds_grid_create", {0, 0}), 1);
    // A 0 by 0 grid has no cell in the region, so the max is its start value.
    EXPECT_EQ(dsr("ds_grid_get_max", {1, 0, 0, 9, 9}), -100000000);

    // Destination 1, source 0: the copy takes the source's 3 by 3 size as well as its cells.
    ds("ds_grid_copy", {1, 0});
    EXPECT_EQ(picture(1), picture(0));
}

} // namespace
