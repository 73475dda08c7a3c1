// The model text format: what is written, reading it back, damaged files and the locale.
#include "runner/graphics/three_d_models.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

C3DModel block_model() {
    C3DModel m;
    // Only eight values are given. to_text shows the rest of the record written as 0.0000, and
    // 4.12344 is cut to 4.1234 by the four-decimal output.
    const double values[] = {1.25, -2.5, 3.0001, 4.12344, 5.5, 6, 2, 3};
    m.add(record_block, values, 8);
    return m;
}

// The text holds the header 100, then the record count, then each record as its type (10 for a
// block) followed by kRecordValues values at four decimals.
TEST(three_d_model_file, WritesOneLinePerRecordWithFourDecimals) {
    EXPECT_EQ(block_model().to_text(),
              "100\n1\n10 1.2500 -2.5000 3.0001 4.1234 5.5000 6.0000 2.0000 3.0000 0.0000 "
              "0.0000\n");
}

TEST(three_d_model_file, ABlockReadsBackRoundedToFourDecimals) {
    C3DModel read;
    // A null error pointer is accepted. The checks below show values coming back as written, not
    // as first given.
    ASSERT_TRUE(read.from_text(block_model().to_text(), nullptr));
    ASSERT_EQ(read.m_records.size(), 1u);
    const R3DModelRecord& r = read.m_records[0];
    EXPECT_EQ(r.type, record_block);
    const double want[] = {1.25, -2.5, 3.0001, 4.1234, 5.5, 6, 2, 3, 0, 0};
    for (int i = 0; i < kRecordValues; ++i)
        EXPECT_DOUBLE_EQ(r.values[i], want[i]) << i;
}

TEST(three_d_model_file, DamagedFilesLoadNothing) {
    // This is a valid record of type 2 with ten values; each case breaks one thing around it.
    const std::string record = "2 1 2 3 0 0 0 0 0 0 0\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another first number", "101\n1\n" + record},
        {"no record count", "100\n"},
        {"a negative count", "100\n-1\n"},
        {"a fractional count", "100\n1.5\n" + record},
        {"fewer records than counted", "100\n2\n" + record},
        {"a record cut short", "100\n1\n2 1 2 3 0 0\n"},
        {"a word among the numbers", "100\n1\n2 1 two 3 0 0 0 0 0 0 0\n"},
        {"comma decimals", "100\n1\n2 1,5 2 3 0 0 0 0 0 0 0\n"},
        {"an unknown record type", "100\n1\n16 1 2 3 0 0 0 0 0 0 0\n"},
        {"a fractional type", "100\n1\n2.5 1 2 3 0 0 0 0 0 0 0\n"},
        {"not a number", "100\n1\n2 nan 2 3 0 0 0 0 0 0 0\n"},
        {"a huge count", "100\n1e300\n" + record},
        {"binary bytes", std::string("100\n1\n\0\xff\x01", 9)},
    };
    // The binary case is built with an explicit length of 9, so its NUL byte is kept rather than
    // ending the string.
    for (const Case& c : cases) {
        // Each case starts from a model holding a record, so the m_records check shows a failed
        // load also clears what was there, and the error text must not be empty.
        C3DModel m = block_model();
        std::string error;
        EXPECT_FALSE(m.from_text(c.text, &error)) << c.what;
        EXPECT_TRUE(m.m_records.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    C3DModel m;
    // Text after the last counted record is ignored, and a space separates numbers as well as a
    // newline; a count of 0 gives an empty model.
    EXPECT_TRUE(m.from_text("100\n1\n" + record + "anything after the records", nullptr));
    EXPECT_TRUE(m.from_text("100 0", nullptr)) << "an empty model";
}

TEST(three_d_model_file, MissingFileLoadsNothingAndSaysWhy) {
    C3DModel m = block_model();
    std::string error;
    // The failed load empties the model and reports "cannot open"; save into a folder that does
    // not exist returns false.
    EXPECT_FALSE(m.load("/nonexistent/folder/model.txt", &error));
    EXPECT_TRUE(m.m_records.empty());
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    EXPECT_FALSE(block_model().save("/nonexistent/folder/model.txt"));
}

// Restores the numeric locale when the test ends.
class NumericLocale {
  public:
    // setlocale returns a pointer to storage that the next setlocale call may overwrite, so the
    // name is copied into a string at once.
    NumericLocale() : m_saved(std::setlocale(LC_NUMERIC, nullptr)) {}
    ~NumericLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
    // Switches to an installed locale that writes ',' as the decimal separator.
    bool use_comma_locale() {
        // A locale can be installed yet not use ',', so the snprintf check confirms the separator
        // before it counts. If no name qualifies, the last locale set may stay in force until the
        // destructor restores the saved one.
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "nl_NL.UTF-8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) {
                char text[16];
                std::snprintf(text, sizeof text, "%.1f", 1.5);
                if (std::string(text) == "1,5") return true;
            }
        return false;
    }

  private:
    std::string m_saved;
};

// Under a ',' locale, save and to_text must both still write '.' decimals, so the file matches
// to_text and holds no comma. Loading must parse the file and write the same text again.
TEST(three_d_model_file, CommaLocaleWritesAndReadsPoints) {
    NumericLocale locale;
    if (!locale.use_comma_locale()) GTEST_SKIP() << "no locale with ',' decimals installed";
    const std::string path =
        (std::filesystem::temp_directory_path() / "three_d_model_locale.txt").string();
    ASSERT_TRUE(block_model().save(path));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, block_model().to_text());
    EXPECT_EQ(text.find(','), std::string::npos);
    C3DModel read;
    EXPECT_TRUE(read.load(path, nullptr));
    std::filesystem::remove(path);
    EXPECT_EQ(read.to_text(), text);
}

} // namespace
