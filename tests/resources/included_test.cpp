/*
 * Tests the included data files: their list is written to a stream and read back, one file's data
 * is exported to the temp folder, the working folder or a given folder, the overwrite and
 * free-after-export flags apply, secure mode refuses some exports with its own error texts, and
 * exported files are removed at the end. Each test runs in a scratch working folder of its own,
 * which the fixture creates before the test and deletes afterwards. Tests that append to the list
 * rely on TearDown resetting the shared resource state, so appended entries do not carry into the
 * next test.
 */
#include "runner/loading/stream.h"
#include "runner/platform/temp_folder.h"
#include "runner/resources/included_files.h"
#include "tests/resources/script_fixture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so the bytes can be compared exactly with the texts the
// tests wrote or exported.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& p, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the next line of a test reads it.
    std::ofstream(p, std::ios::binary) << text;
}

// Builds a record whose data is held in memory and marked stored, with source_size set to the text
// length. The text defaults to "hello", which the export tests read back from disk. The source
// path is the name joined to a fixed folder and is never opened.
CIncludedFile data_file(std::string name, int32_t kind, std::string text = "hello") {
    CIncludedFile f;
    f.file_name = std::move(name);
    f.source_path = "/home/author/" + f.file_name;
    f.has_data = true;
    f.stored = true;
    f.data.assign(text.begin(), text.end());
    f.source_size = int32_t(text.size());
    f.export_kind = kind;
    return f;
}

// Each test works in a scratch folder of its own as the working folder.
class resources_included : public resource_test::CodeTest {
  protected:
    void SetUp() override {
        CodeTest::SetUp();
        // The temp folder is made only when it is not set yet, because the kExportTemp cases write
        // into it.
        if (platform::temp_folder().empty()) {
            ASSERT_TRUE(platform::make_temp_folder());
        }
        m_previous = fs::current_path();
        // The process id keeps two test processes from sharing a folder. Any leftover from an
        // earlier run with the same id is removed before the folder is created again.
        m_work = fs::temp_directory_path() / ("runner_included_" + std::to_string(getpid()));
        fs::remove_all(m_work);
        fs::create_directories(m_work);
        fs::current_path(m_work);
    }
    void TearDown() override {
        // Resetting the shared state drops the files appended by this test. The old working folder
        // is restored before the scratch folder is deleted, so the process never sits in a removed
        // directory.
        resources_state().reset();
        fs::current_path(m_previous);
        fs::remove_all(m_work);
        CodeTest::TearDown();
    }

    fs::path m_previous, m_work;
};

TEST_F(resources_included, ListRoundTrip) {
    included_file_append(data_file("a.txt", kExportWorking, "first"));
    // The second record is not stored, so its data is left out of the written stream. Its folder
    // and flags must still come back unchanged, which the byte comparison further down checks.
    CIncludedFile not_stored = data_file("b.dat", kExportFolder);
    not_stored.stored = false;
    not_stored.folder = "out";
    not_stored.overwrite = true;
    not_stored.free_after_export = false;
    not_stored.remove_at_end = false;
    included_file_append(not_stored);
    CStream out;
    write_included_files(out);

    CStream in(out.bytes());
    ASSERT_TRUE(read_included_files(in));
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(included_file_count(), 2);
    EXPECT_EQ(find_included_file("b.dat"), 1);
    // The lookup is case sensitive: "B.dat" is not found.
    EXPECT_EQ(find_included_file("B.dat"), -1);
    EXPECT_EQ(included_file(0)->data, std::vector<uint8_t>({'f', 'i', 'r', 's', 't'}));
    EXPECT_TRUE(included_file(1)->data.empty()); // data that was not stored is not read
    EXPECT_EQ(included_file(1)->folder, "out");
    // An index one past the last record gives nullptr rather than failing.
    EXPECT_EQ(included_file(2), nullptr);
    CStream again;
    write_included_files(again);
    // Writing the list that was read gives the same bytes again, so no field is lost or changed on
    // the way through.
    EXPECT_EQ(again.bytes(), out.bytes());

    // A record of another version fails the list.
    CStream bad(out.bytes());
    // Overwrites the value at byte offset 8, the first record's version according to the comment
    // above, and rewinds so that the reader starts at the head of the list.
    bad.seek(8);
    bad.write_int(621);
    bad.seek(0);
    EXPECT_FALSE(read_included_files(bad));
}

TEST_F(resources_included, ExportKinds) {
    const struct {
        int32_t kind;
        bool result;
        // Each file is named after its kind number (k0.txt, k1.txt and so on). Every case sets the
        // folder to "deep\\er", yet only the kExportFolder case is expected under it, as deep/er
        // with the backslash turned into a folder separator and the folders created.
        fs::path written; // empty: nothing is written
    } cases[] = {
        {kExportNone, true, {}},
        {kExportTemp, true, fs::path(platform::temp_folder()) / "k1.txt"},
        {kExportWorking, true, "k2.txt"},
        {kExportFolder, true, "deep/er/k3.txt"},
        {7, false, {}},
    };
    for (const auto& c : cases) {
        CIncludedFile f = data_file("k" + std::to_string(c.kind) + ".txt", c.kind);
        f.folder = "deep\\er";
        EXPECT_EQ(f.export_file(), c.result) << c.kind;
        if (!c.written.empty()) {
            EXPECT_EQ(read_text(c.written), "hello") << c.kind;
        }
        // When nothing was written, a path that does not exist is removed instead; fs::remove then
        // returns false and does not throw.
        fs::remove(c.written.empty() ? fs::path("none") : c.written);
    }
    // Neither kExportNone nor the unknown kind 7 leaves a file behind, although one of them
    // succeeds and the other fails.
    EXPECT_FALSE(fs::exists("k0.txt"));
    EXPECT_FALSE(fs::exists("k7.txt"));
}

TEST_F(resources_included, ExistingFileIsKeptWithoutOverwriteAndTheDataDroppedAllTheSame) {
    write_text("save.txt", "old");
    CIncludedFile f = data_file("save.txt", kExportWorking, "new");
    // Without overwrite the file already on disk wins and the export fails. The data is still
    // freed, so the second call has nothing to write and fails too.
    EXPECT_FALSE(f.export_file());
    EXPECT_EQ(read_text("save.txt"), "old");
    EXPECT_FALSE(f.has_data);
    EXPECT_FALSE(f.export_file()); // nothing left to export

    CIncludedFile over = data_file("save.txt", kExportWorking, "new");
    over.overwrite = true;
    // With free_after_export off, the data stays in memory after a successful export until
    // discard() drops it.
    over.free_after_export = false;
    EXPECT_TRUE(over.export_file());
    EXPECT_EQ(read_text("save.txt"), "new");
    EXPECT_TRUE(over.has_data);
    over.discard();
    EXPECT_FALSE(over.has_data);
    EXPECT_TRUE(over.data.empty());
}

TEST_F(resources_included, SubfolderNamesWithEitherSeparator) {
    fs::create_directories("data");
    // The backslash in the name is taken as a folder separator, so the file lands in the existing
    // data folder.
    EXPECT_TRUE(data_file("data\\level1.txt", kExportWorking).export_file());
    EXPECT_EQ(read_text("data/level1.txt"), "hello");
}

TEST_F(resources_included, SecureModeRefusesOtherFolders) {
    fs::create_directories("data");
    set_included_files_secure_mode(true);
    // In secure mode a name that holds a folder is refused for every export kind. The error text
    // quotes the name as given, backslash included.
    for (int32_t kind : {kExportTemp, kExportWorking, kExportFolder}) {
        CIncludedFile f = data_file("data\\level1.txt", kind);
        f.folder = "out";
        EXPECT_FALSE(f.export_file()) << kind;
        EXPECT_EQ(last_action_error(),
                  "In secure mode you cannot export a data file to data\\level1.txt");
    }
    EXPECT_FALSE(fs::exists("data/level1.txt"));

    CIncludedFile folder = data_file("plain.txt", kExportFolder);
    folder.folder = "out";
    // A plain name is still refused with kExportFolder, and the folder "out" is never created. The
    // same plain name into the working folder passes, and kExportNone passes with any name because
    // nothing is written.
    EXPECT_FALSE(folder.export_file());
    EXPECT_EQ(last_action_error(),
              "In secure mode you cannot export a data file to an indicated directory.");
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_TRUE(data_file("plain.txt", kExportWorking).export_file());
    EXPECT_TRUE(data_file("data/level1.txt", kExportNone).export_file()); // no export, no error
}

TEST_F(resources_included, RemovalAtTheEnd) {
    fs::create_directories("data");
    fs::create_directories("out");
    CIncludedFile keep = data_file("keep.txt", kExportWorking);
    keep.remove_at_end = false;
    CIncludedFile nested = data_file("data\\level1.txt", kExportWorking);
    CIncludedFile in_folder = data_file("f.txt", kExportFolder);
    in_folder.folder = "out";
    // Each record is copied into the list, so keep, nested and in_folder stay usable here but
    // changes to them no longer reach the list.
    for (CIncludedFile f : {data_file("gone.txt", kExportWorking),
                            data_file("tmp.txt", kExportTemp), keep, nested, in_folder})
        included_file_append(f);
    // Exports every appended record. The ASSERT below makes sure that all four removable files
    // exist before removal is tested.
    export_included_files();
    const fs::path in_temp = fs::path(platform::temp_folder()) / "tmp.txt";
    ASSERT_TRUE(fs::exists("gone.txt") && fs::exists(in_temp) && fs::exists("data/level1.txt") &&
                fs::exists("out/f.txt"));

    // In secure mode names with a folder and files of a given folder stay.
    set_included_files_secure_mode(true);
    // Only records with remove_at_end set are removed. In secure mode the ones with a folder in
    // the name or a given folder are skipped, and the second call outside secure mode removes
    // them. keep.txt survives both calls.
    remove_included_files();
    EXPECT_FALSE(fs::exists("gone.txt"));
    EXPECT_FALSE(fs::exists(in_temp));
    EXPECT_TRUE(fs::exists("keep.txt"));
    EXPECT_TRUE(fs::exists("data/level1.txt"));
    EXPECT_TRUE(fs::exists("out/f.txt"));

    set_included_files_secure_mode(false);
    remove_included_files();
    EXPECT_FALSE(fs::exists("data/level1.txt"));
    EXPECT_FALSE(fs::exists("out/f.txt"));
    EXPECT_TRUE(fs::exists("keep.txt"));
}

} // namespace
