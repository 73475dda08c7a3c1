// Reading a file, whole or from an offset, in one go.
#include "runner/loading/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(loading_whole_file, ReadsFromAnOffsetToTheEnd) {
    // The process id in the folder name keeps concurrent runs apart.
    const fs::path dir =
        fs::temp_directory_path() / ("whole_file_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "ten").string();
    std::ofstream(file, std::ios::binary) << "0123456789";
    struct Case {
        uint64_t offset;
        std::string expected;
    };
    // An offset at or past the end still succeeds with no bytes, even 1 << 40 on a ten-byte file.
    const Case cases[] = {{0, "0123456789"}, {3, "3456789"}, {9, "9"},
                          {10, ""},          {11, ""},       {uint64_t(1) << 40, ""}};
    for (const Case& c : cases) {
        const auto bytes = read_file_from(file, c.offset);
        ASSERT_TRUE(bytes) << "offset " << c.offset;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.expected) << "offset " << c.offset;
    }
    const auto whole = read_file(file);
    ASSERT_TRUE(whole);
    EXPECT_EQ(std::string(whole->begin(), whole->end()), "0123456789");

    // Neither a folder nor a missing file reads as bytes.
    EXPECT_FALSE(read_file_from(dir.string(), 0));
    EXPECT_FALSE(read_file_from((dir / "missing").string(), 0));
    EXPECT_FALSE(read_file((dir / "missing").string()));
    // Removes the temporary folder and the file inside it.
    fs::remove_all(dir);
}

} // namespace
