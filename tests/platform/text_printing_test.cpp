// Printing without paper: the PDF layout of a plain text (pages, wrapping, escapes, a table of
// object offsets that readers can follow) and where the document is kept.
#include "runner/platform/text_pdf.h"
#include "runner/platform/text_printing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A folder of its own under the system's temp folder, removed afterwards.
struct Scratch {
    fs::path path;
    Scratch() {
        std::string name = (fs::temp_directory_path() / "printing-test-XXXXXX").string();
        path = mkdtemp(name.data());
    }
    ~Scratch() { fs::remove_all(path); }
};

} // namespace

TEST(text_pdf, LinesFillPagesWrapAndAreEscaped) {
    platform::PdfPage page;
    page.height = 2 * page.margin + 3 * page.line_height;     // three lines a page
    page.width = 2 * page.margin + 10 * 0.6 * page.font_size; // ten columns
    const std::string pdf = platform::text_pdf(
        "one\r\ntwo (2) \\ back\r\n\tthree\xE9\r\nfour\r\nten chars.\r\n", "Title (x)", page);
    // "two (2) \ back" is 14 characters: it wraps after ten; a line of exactly ten does not.
    EXPECT_EQ(count_of(pdf, " Tj T*"), 6);
    EXPECT_EQ(count_of(pdf, "/Type /Page "), 2);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    EXPECT_NE(pdf.find("(two \\(2\\) \\\\ ) Tj"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("(back) Tj"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("( three\\351) Tj"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("/Title (Title \\(x\\))"), std::string::npos) << pdf;
}

TEST(text_pdf, TheOffsetTablePointsAtEveryObject) {
    const std::string pdf = platform::text_pdf("", "Empty");
    EXPECT_EQ(pdf.compare(0, 8, "%PDF-1.4"), 0);
    EXPECT_EQ(count_of(pdf, "/Type /Page "), 1); // an empty text still has its page
    const size_t startxref = pdf.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const size_t table = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(table, 5, "xref\n"), 0);
    std::smatch m;
    const std::string rest = pdf.substr(table);
    ASSERT_TRUE(std::regex_search(rest, m, std::regex("xref\n0 ([0-9]+)\n")));
    const int objects = std::stoi(m[1]);
    for (int i = 1; i < objects; ++i) {
        const size_t entry = table + m.length(0) + 20 * size_t(i);
        const size_t offset = std::stoul(pdf.substr(entry, 10));
        EXPECT_EQ(pdf.compare(offset, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj"),
                  0)
            << "object " << i;
    }
}

TEST(text_printing, WithoutPaperTheDocumentGoesToTheDocumentsFolderUnderAFreeName) {
    Scratch scratch;
    const fs::path documents = scratch.path / "Papers";
    fs::create_directories(documents);
    fs::create_directories(scratch.path / "config");
    std::ofstream(scratch.path / "config/user-dirs.dirs")
        << "# written by the test\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", scratch.path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch.path / "config").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(platform::documents_folder(), documents.string());
    const platform::PrintOutcome first = platform::print_text("a", "Job/1", false);
    const platform::PrintOutcome second = platform::print_text("b", "Job/1", false);
    fs::remove_all(documents);
    // No documents folder: the home folder.
    EXPECT_EQ(platform::documents_folder(), scratch.path.string());
    setenv("HOME", old_home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(first.error, "");
    EXPECT_EQ(first.printer, "");
    // A "/" in the title would name another folder.
    EXPECT_EQ(first.pdf_file, (documents / "Job_1.pdf").string());
    EXPECT_EQ(second.pdf_file, (documents / "Job_1 (2).pdf").string());
}
