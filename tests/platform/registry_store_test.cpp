// The registry store on its own: keys and their parents, names without regard to case, value
// kinds, listing below a key, and reopening the database file.
#include "runner/platform/registry_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

struct platform_registry : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char pattern[] = "/tmp/platform_registry_XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The sub folder does not exist yet, so opening the store must create it.
    std::string path() const { return (dir / "sub" / "registry.sqlite").string(); }
};

TEST(platform_registry_keys, NormalisedPaths) {
    EXPECT_EQ(normalise_registry_key("\\Software\\Game\\"), "Software\\Game");
    // Leading and repeated separators are dropped, and each / becomes a backslash.
    EXPECT_EQ(normalise_registry_key("/Software//Game/x"), "Software\\Game\\x");
    EXPECT_EQ(normalise_registry_key(""), "");
}

TEST_F(platform_registry, KeysValuesAndListing) {
    auto store = RegistryStore::open(path()); // its folder is made
    ASSERT_TRUE(store);
    const auto user = RegistryRoot::current_user;
    EXPECT_FALSE(store->key_exists(user, "A\\B"));
    ASSERT_TRUE(store->create_key(user, "A\\B\\C"));
    // Creating A\B\C creates its parents too, and a lookup matches keys whatever their case.
    EXPECT_TRUE(store->key_exists(user, "a\\b")); // parents exist, any case
    // Each root keeps its own keys.
    EXPECT_FALSE(store->key_exists(RegistryRoot::users, "A\\B"));
    EXPECT_FALSE(store->get(user, "A\\B\\C", "x"));

    ASSERT_TRUE(store->set(user, "Race", "n", {RegistryKind::integer, "", 7}));
    ASSERT_TRUE(store->set(user, "Race\\Sub", "t", {RegistryKind::text, "it's \"quoted\"", 0}));
    ASSERT_TRUE(store->set(user, "Race2", "r", {RegistryKind::real, "", 0.1}));
    // Value names match whatever their case. "N" replaces "n" and changes its kind to real, but
    // the listing still shows the name as "n".
    ASSERT_TRUE(store->set(user, "race", "N", {RegistryKind::real, "", 2.5})); // replaces "n"
    const auto listed = store->list(user, "RACE");
    // The listing has the key's own values and those of keys below it. Race2 only starts with the
    // same letters, so it is left out.
    ASSERT_EQ(listed.size(), 2u); // "Race2" is no key below "Race"
    EXPECT_EQ(listed[0].name, "n");
    EXPECT_EQ(listed[0].value.kind, RegistryKind::real);
    EXPECT_EQ(listed[0].value.number, 2.5);
    EXPECT_EQ(listed[1].key, "Race\\Sub");
    EXPECT_EQ(listed[1].value.text, "it's \"quoted\"");
    // An empty key lists the values of the whole root: n, t and r.
    EXPECT_EQ(store->list(user, "").size(), 3u);

    store.reset();
    store = RegistryStore::open(path());
    ASSERT_TRUE(store);
    // EXPECT_EQ compares exactly, so the stored double must match 0.1 bit for bit.
    EXPECT_EQ(store->get(user, "race2", "R")->number, 0.1); // kept exactly across a reopen
}

TEST_F(platform_registry, UnusableFileIsAClearError) {
    fs::create_directories(dir / "sub");
    {
        std::FILE* f = std::fopen(path().c_str(), "wb");
        std::fputs("not a database at all, just text", f);
        std::fclose(f);
    }
    std::string error;
    // The store fails to open, and it reports a message through the error argument.
    EXPECT_FALSE(RegistryStore::open(path(), &error));
    EXPECT_FALSE(error.empty());
}

TEST(platform_registry_path, FollowsTheDataHome) {
    setenv("XDG_DATA_HOME", "/x/data", 1);
    // XDG_DATA_HOME, when set, is used as the base folder.
    EXPECT_EQ(default_registry_path(), "/x/data/tamberlo/registry.sqlite");
    unsetenv("XDG_DATA_HOME");
    // Without XDG_DATA_HOME, the path falls back to HOME/.local/share.
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(default_registry_path(), "/home/p/.local/share/tamberlo/registry.sqlite");
}

} // namespace
