// The slot list every resource kind shares: what it releases, and which empty slots survive a
// round trip through the game data.
#include "runner/loading/stream.h"
#include "runner/resources/slot_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<int32_t> g_released;

// A resource that records which values were released; two kinds of it differ only in whether
// their lists keep empty slots at the end.
template <bool keeps_trailing> struct Counter {
    int32_t value = 0;
    bool read(CStream& s) {
        value = s.read_int();
        return value >= 0; // a negative value stands for a bad record
    }
    void write(CStream& s) const { s.write_int(value); }
};
using Kept = Counter<true>;
using Dropped = Counter<false>;

template <typename T> std::unique_ptr<T> counter(int32_t value) {
    auto c = std::make_unique<T>();
    c->value = value;
    return c;
}

class resources_slot_list : public ::testing::Test {
  protected:
    void SetUp() override { g_released.clear(); }
};

} // namespace

template <bool keeps_trailing> struct ResourceKind<Counter<keeps_trailing>> {
    static constexpr int32_t kListVersion = 77;
    static constexpr const char* kNewName = "__newcounter";
    static constexpr bool kKeepsTrailingSlots = keeps_trailing;
    static void release(Counter<keeps_trailing>& c) { g_released.push_back(c.value); }
};

TEST_F(resources_slot_list, ReleasesWhatLeavesTheListButNotWhatIsTaken) {
    CResourceList<Kept> list;
    list.set(0, counter<Kept>(1), "a");
    list.set(0, counter<Kept>(2), "b"); // replaces 1
    EXPECT_EQ(list.append_new(counter<Kept>(3)), 1);
    EXPECT_EQ(list.name(1), "__newcounter1");
    std::unique_ptr<Kept> taken = list.take(1); // handed over, not released
    list.set(-1, counter<Kept>(9), "ignored");  // a negative index changes nothing
    list.append(counter<Kept>(4), "c");
    list.remove(2);
    list.append(counter<Kept>(5), "d");
    list.clear();
    EXPECT_EQ(g_released, (std::vector<int32_t>{1, 4, 2, 5}));
    EXPECT_EQ(taken->value, 3);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(resources_slot_list, NamesOfEmptyAndMissingSlotsAndLookups) {
    CResourceList<Kept> list;
    list.set(2, counter<Kept>(1), "x");
    list.set(3, nullptr, "ignored for an empty slot");
    EXPECT_EQ(list.count(), 4);
    for (int index : {-1, 0, 3, 4})
        EXPECT_EQ(list.name(index), "<undefined>") << index;
    EXPECT_EQ(list.find("x"), 2);
    EXPECT_EQ(list.find("ignored for an empty slot"), -1);
}

// Which kinds keep deleted slots at the end is part of each kind: the bytes written after a read
// differ by exactly those slots.
TEST_F(resources_slot_list, TrailingEmptySlotsSurviveAReadOnlyWhereTheKindKeepsThem) {
    CResourceList<Kept> keeping;
    keeping.set(1, counter<Kept>(6), "six");
    keeping.resize(4);
    CStream written;
    keeping.write(written);

    written.seek(0);
    ASSERT_TRUE(keeping.read(written));
    EXPECT_EQ(keeping.count(), 4);
    CStream again;
    keeping.write(again);
    EXPECT_EQ(again.bytes(), written.bytes());

    CResourceList<Dropped> dropping;
    written.seek(0);
    ASSERT_TRUE(dropping.read(written));
    EXPECT_EQ(dropping.count(), 2);
    EXPECT_EQ(dropping.get(1)->value, 6);
}

TEST_F(resources_slot_list, WrongVersionOrBadRecordFailsTheRead) {
    struct Case {
        int32_t version, value;
    };
    for (const Case c : {Case{76, 1}, Case{77, -1}}) {
        CStream s;
        s.write_int(c.version);
        s.write_int(1);
        s.write_bool(true);
        s.write_string("r");
        s.write_int(c.value);
        s.seek(0);
        CResourceList<Dropped> list;
        EXPECT_FALSE(list.read(s)) << c.version << " " << c.value;
    }
}
