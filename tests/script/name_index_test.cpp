// The name index and name store behind the registries of built-in names: exact matches only,
// first or newest number kept as asked, nothing lost or moved when they grow.
#include "runner/script/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(script_name_index, FindsOnlyTheExactName) {
    RNameStore store;
    RNameIndex index;
    EXPECT_EQ(index.find("anything"), RNameIndex::kMissing); // empty
    // Lengths around the hash's word sizes: 1-3, 4-7, 8 and longer.
    const std::vector<std::string> names = {
        "a",         "ab",    "abc",      "abcd",      "abcdefg",        "abcdefgh",
        "abcdefghi", "x_y_z", "draw_set", "draw_sets", "draw_set_colour"};
    for (size_t i = 0; i < names.size(); ++i)
        index.insert(store.keep(names[i]), int(i), false);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(index.find(names[i]), int(i)) << names[i];
    for (const char* missing : {"", "A", "abce", "abcdefgj", "draw_se", "draw_set_colour_"})
        EXPECT_EQ(index.find(missing), RNameIndex::kMissing) << missing;
    // A NUL inside the looked-up text never matches a stored prefix, nor reads past it.
    EXPECT_EQ(index.find(std::string_view("abc\0d", 5)), RNameIndex::kMissing);
    EXPECT_EQ(index.find(std::string_view("abc\0", 4)), RNameIndex::kMissing);
}

TEST(script_name_index, KeepsTheFirstNumberUnlessReplacing) {
    RNameIndex index;
    index.insert("speed", 1, false);
    index.insert("speed", 2, false);
    EXPECT_EQ(index.find("speed"), 1);
    index.insert("speed", 3, true);
    EXPECT_EQ(index.find("speed"), 3);
}

TEST(script_name_index, GrowingKeepsEveryName) {
    RNameStore store;
    RNameIndex index;
    index.reserve(10); // smaller than what follows: the index still grows
    constexpr int kNames = 5000;
    for (int i = 0; i < kNames; ++i)
        index.insert(store.keep("name_" + std::to_string(i)), i, false);
    for (int i = 0; i < kNames; ++i)
        ASSERT_EQ(index.find("name_" + std::to_string(i)), i);
    EXPECT_EQ(index.find("name_" + std::to_string(kNames)), RNameIndex::kMissing);
    index.clear();
    EXPECT_EQ(index.find("name_1"), RNameIndex::kMissing);
}

TEST(script_name_store, CopiesStayInPlaceAcrossBlocks) {
    RNameStore store;
    std::vector<std::pair<const char*, std::string>> kept;
    std::string text = "first";
    kept.emplace_back(store.keep(text), text);
    text = "changed"; // the store holds its own copy
    kept.emplace_back(store.keep(std::string(40000, 'L')), std::string(40000, 'L')); // > a block
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "n" + std::to_string(i) + std::string(i % 20, 'x');
        kept.emplace_back(store.keep(name), name);
    }
    for (const auto& [copy, original] : kept)
        ASSERT_EQ(std::string(copy), original); // unmoved and NUL-terminated
    EXPECT_STREQ(kept[0].first, "first");
}

} // namespace
