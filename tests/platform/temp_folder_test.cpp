/*
 * Tests the temp-folder and path helpers in platform. Each fixture test points TMPDIR at a nested
 * folder that does not exist yet, inside a fresh mkdtemp folder, so make_temp_folder must create
 * the missing parents. TearDown removes the temp folder, restores TMPDIR and deletes the whole
 * base. The tests check folder and file naming, the fallback to /tmp, removal that does not follow
 * symlinks, and separator conversion.
 */
#include "runner/platform/paths.h"
#include "runner/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

struct platform_temp_folder : ::testing::Test {
    fs::path base;
    std::string old_tmpdir;

    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/platform_temp_XXXXXX";
        base = mkdtemp(pattern);
        // An unset TMPDIR is recorded as empty, and TearDown then unsets the variable instead of
        // restoring it.
        if (const char* value = std::getenv("TMPDIR")) old_tmpdir = value;
        // Neither "nested" nor "base" exists yet, so make_temp_folder has to create both parents.
        setenv("TMPDIR", (base / "nested" / "base").c_str(), 1);
    }
    void TearDown() override {
        // This runs before the base is deleted; it also resets temp_folder() to "", as the tests
        // below check.
        platform::remove_temp_folder();
        if (old_tmpdir.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", old_tmpdir.c_str(), 1);
        fs::remove_all(base);
    }
};

} // namespace

TEST_F(platform_temp_folder, MadeUnderTmpdirWithMissingParentsAndFreshNames) {
    ASSERT_TRUE(platform::make_temp_folder());
    const std::string first = platform::temp_folder();
    EXPECT_EQ(platform::temp_base(), (base / "nested" / "base").string());
    EXPECT_EQ(fs::path(first).parent_path(), base / "nested" / "base");
    // rfind(prefix, 0) only matches at position 0, so a result of 0 means the folder name starts
    // with "tb_ttt_".
    EXPECT_EQ(fs::path(first).filename().string().rfind("tb_ttt_", 0), 0u);
    EXPECT_TRUE(fs::is_directory(first));

    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        std::string name = platform::unique_temp_file_name(".tmp");
        EXPECT_EQ(fs::path(name).parent_path(), first);
        EXPECT_EQ(fs::path(name).filename().string()[0], 'a');
        EXPECT_EQ(fs::path(name).extension(), ".tmp");
        EXPECT_FALSE(fs::exists(name));
        // Creating the file marks the name as taken, so the next call must pick another name; the
        // set size of 20 then proves there were no repeats.
        std::ofstream(name) << "x"; // taken names are never given again
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);

    // A second program making its folder beside the first never gets the same one.
    ASSERT_TRUE(platform::make_temp_folder());
    // The first folder is left in place, so the second call has to pick a different name beside
    // it.
    EXPECT_NE(platform::temp_folder(), first);
    EXPECT_TRUE(fs::is_directory(first));
}

TEST_F(platform_temp_folder, UnusableTmpdirFallsBackToTmp) {
    std::ofstream(base / "file") << "x";
    // Two unusable bases: a path below a regular file, where no folder can be made, and a
    // 300-character name. Both must fall back to /tmp.
    const std::string bad_bases[] = {(base / "file" / "below").string(), std::string(300, 'x')};
    for (const std::string& bad : bad_bases) {
        setenv("TMPDIR", bad.c_str(), 1);
        ASSERT_TRUE(platform::make_temp_folder());
        EXPECT_EQ(platform::temp_base(), "/tmp");
        // Removing the folder each round lets the next make_temp_folder start afresh.
        platform::remove_temp_folder();
        EXPECT_EQ(platform::temp_folder(), "");
    }
}

TEST_F(platform_temp_folder, RemovalDeletesEverythingInsideAndNothingOutside) {
    ASSERT_TRUE(platform::make_temp_folder());
    fs::path temp = platform::temp_folder();
    fs::path outside = base / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";

    fs::create_directories(temp / "sub" / "deeper");
    std::ofstream(temp / "a1.tmp") << "x";
    std::ofstream(temp / "sub" / "deeper" / "b.txt") << "x";
    // The links inside point outside the folder, so removal must delete the links without
    // following them, or keep.txt would be lost.
    fs::create_directory_symlink(outside, temp / "link_to_folder");
    fs::create_symlink(outside / "keep.txt", temp / "sub" / "link_to_file");

    platform::remove_temp_folder();
    // symlink_status is used so that a leftover dangling link would still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_EQ(platform::temp_folder(), "");
    platform::remove_temp_folder(); // a second call has nothing to do
}

TEST(platform_paths, BothSeparatorsAndTheProgramsOwnPath) {
    // Backslashes become forward slashes and forward slashes are kept.
    EXPECT_EQ(platform::native_path("data\\levels/one.txt"), "data/levels/one.txt");
    EXPECT_EQ(platform::native_path(""), "");
    // The test binary is named test_platform, so program_path() must resolve to this running
    // executable.
    EXPECT_EQ(fs::path(platform::program_path()).filename(), "test_platform");
    EXPECT_EQ(platform::program_directory(), fs::path(platform::program_path()).parent_path());
}
