// Binary files, text files, the legacy file, the file system and file names.
#include "tests/system/system_test_util.h"

#include <sys/stat.h>

namespace {

// Mode 1 opens for writing, and slots are numbered from 1, so the first open in a fresh fixture
// gets id 1.
TEST_F(system_files, BinaryFilesReadWriteSeekAndSizeAtTheEdges) {
    const int id = int(sysr("file_bin_open", {"data.bin", 1}));
    EXPECT_EQ(id, 1);
    // Each value tests an edge: 256 wraps to 0, 257.4 rounds to 257 and wraps to 1, -1 keeps its
    // low 8 bits as 255, and 2.5 rounds to the even 2.
    for (double b : {0.0, 255.0, 256.0, 257.4, -1.0, 2.5})
        sys("file_bin_write_byte", {id, b});
    // Six writes leave both the size and the position at 6, so the position sits just after the
    // last byte.
    EXPECT_EQ(sysr("file_bin_size", {id}), 6);
    EXPECT_EQ(sysr("file_bin_position", {id}), 6);
    // Reads start at the current position, so the file must be sought back to 0 before the bytes
    // can be read in order.
    sys("file_bin_seek", {id, 0});
    std::vector<double> bytes;
    for (int i = 0; i < 6; ++i)
        bytes.push_back(sysr("file_bin_read_byte", {id}));
    // Low 8 bits of the value rounded half to even.
    EXPECT_EQ(bytes, (std::vector<double>{0, 255, 0, 1, 255, 2}));
    // Reading exactly the six bytes that were written raises no error; only the seventh read below
    // crosses the end.
    EXPECT_TRUE(no_error());
    EXPECT_EQ(sysr("file_bin_read_byte", {id}), 0); // past the end
    // The failed read is reported through the error channel and yields 0; it does not stop the
    // test.
    EXPECT_TRUE(took_error("Error reading byte."));
    // Position 7 is one past the end of a 6-byte file, so this seek is refused while 6 below is
    // accepted.
    sys("file_bin_seek", {id, 7});
    EXPECT_TRUE(took_error("Error seeking."));
    sys("file_bin_seek", {id, 6}); // the end itself is a position
    EXPECT_TRUE(no_error());
    // Rewrite empties the open file in place and keeps its id, so the size query on the same id
    // gives 0.
    sys("file_bin_rewrite", {id});
    EXPECT_EQ(sysr("file_bin_size", {id}), 0);
    sys("file_bin_close", {id});
    // Opening an existing file keeps it whole; a missing one is made even for reading.
    write_file("kept.bin", "abc");
    // Opening the existing three-byte file does not truncate it, and reading starts at its first
    // byte.
    const int kept = int(sysr("file_bin_open", {"kept.bin", 2}));
    EXPECT_EQ(sysr("file_bin_size", {kept}), 3);
    EXPECT_EQ(sysr("file_bin_read_byte", {kept}), 'a');
    // Slot 1 was freed by the close and then reused by kept.bin, so this open gets 2.
    EXPECT_EQ(sysr("file_bin_open", {"new.bin", 0}), 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "new.bin"));
    EXPECT_TRUE(no_error());
}

TEST_F(system_files, FileTablesHaveThirtyTwoSlotsAndCheckTheirIds) {
    // Fills every binary slot in order from 1 to kFileSlots; one more open then returns -1 with an
    // error.
    for (int i = 1; i <= kFileSlots; ++i)
        EXPECT_EQ(sysr("file_bin_open", {"f" + std::to_string(i), 1}), i);
    EXPECT_EQ(sysr("file_bin_open", {"extra", 1}), -1);
    EXPECT_TRUE(took_error("Cannot open another file (maximum exceeded)."));
    // Closing slot 5 leaves it as the only free slot in a full table, so the next open must land
    // there.
    sys("file_bin_close", {5});
    EXPECT_EQ(sysr("file_bin_open", {"again", 1}), 5); // the lowest free slot
    // The text table is separate from the binary one: all its slots are still free while every
    // binary slot is taken.
    for (int i = 1; i <= kFileSlots; ++i)
        EXPECT_EQ(sysr("file_text_open_write", {"t" + std::to_string(i)}), i);
    EXPECT_EQ(sysr("file_text_open_write", {"extra"}), -1);
    EXPECT_TRUE(took_error("Cannot open another file (maximum exceeded)."));

    // After the reset no file is open, so each case below hits an unopened slot or an out-of-range
    // id (0, -1, 33).
    system_state().reset();
    struct Case {
        const char* name;
        SysArgs args;
        const char* message;
    };
    // Each row pairs a call with the message it must report; the legacy file_* calls take no id
    // and act on the single legacy file.
    const Case cases[] = {
        {"file_bin_rewrite", {1}, "Trying to rewrite unopened file."},
        {"file_bin_close", {0}, "Trying to close unopened file."},
        {"file_bin_position", {33}, "File is not opened."},
        {"file_bin_size", {1}, "File is not opened."},
        {"file_bin_seek", {1, 0}, "File is not opened."},
        {"file_bin_read_byte", {-1}, "File is not opened."},
        {"file_bin_write_byte", {1, 0}, "File is not opened."},
        {"file_text_close", {33}, "Trying to close unexisting text file."},
        {"file_text_eof", {1}, "File is not opened for reading."},
        {"file_text_read_string", {1}, "File is not opened for reading."},
        {"file_text_read_real", {1}, "File is not opened for reading."},
        {"file_text_readln", {1}, "File is not opened for reading."},
        {"file_text_write_string", {1, "x"}, "File not opened for writing."},
        {"file_text_write_real", {1, 1}, "File not opened for writing."},
        {"file_text_writeln", {1}, "File not opened for writing."},
        {"file_read_string", {}, "File not opened for reading."},
        {"file_read_real", {}, "File not opened for reading."},
        {"file_readln", {}, "File not opened for reading."},
        {"file_eof", {}, "File is not opened for reading."},
        {"file_write_string", {"x"}, "File not opened for writing."},
        {"file_writeln", {}, "File not opened for writing."},
    };
    // Every refused call must also return 0, which is checked through its real value.
    for (const Case& c : cases) {
        const RValue r = sys(c.name, c.args);
        EXPECT_TRUE(took_error(c.message)) << c.name;
        EXPECT_EQ(r.real(), 0) << c.name;
    }
    // Unlike id 33 above, which is out of range and reported, an in-range slot that holds nothing
    // raises no error.
    sys("file_text_close", {4}); // in range but not open: ignored
    EXPECT_TRUE(no_error());
    // A text file opened for writing is not open for reading, and the tables are apart.
    const int bin = int(sysr("file_bin_open", {"b", 1}));
    sys("file_text_write_string", {bin, "x"});
    EXPECT_TRUE(took_error("File not opened for writing."));
}

TEST_F(system_files, TextLinesWithEveryLineEnd) {
    // The text mixes CRLF, LF and a lone CR, and its last line has no line end; all three count as
    // line ends.
    write_file("lines.txt", "one\r\ntwo\nthree\rfour");
    const int id = int(sysr("file_text_open_read", {"lines.txt"}));
    std::vector<std::string> lines;
    // Each pass reads one line's text and then skips its line end, stopping once eof reports
    // nonzero.
    while (sysr("file_text_eof", {id}) == 0) {
        lines.push_back(syss("file_text_read_string", {id}));
        sys("file_text_readln", {id});
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_TRUE(no_error());
    // Reading a string leaves the position before the line end.
    write_file("n.txt", "  12.5 -3e2 nan 0x10\r\n\r\n  7x\nabc");
    const int n = int(sysr("file_text_open_read", {"n.txt"}));
    // Each real read skips blanks, including the blank line, and takes the number at the start of
    // the next word: "12.5", then "-3e2" as -300.
    EXPECT_EQ(sysr("file_text_read_real", {n}), 12.5);
    EXPECT_EQ(sysr("file_text_read_real", {n}), -300);
    EXPECT_EQ(sysr("file_text_read_real", {n}), 0); // "nan" is no number
    EXPECT_EQ(sysr("file_text_read_real", {n}), 0); // nor is hexadecimal: "0" then "x10"
    EXPECT_EQ(sysr("file_text_read_real", {n}), 7); // the word "7x" reads as far as it is a number
    // Nothing of "7x" is left before the line end, so the string read gives empty text, and readln
    // moves on to "abc".
    EXPECT_EQ(syss("file_text_read_string", {n}), "");
    sys("file_text_readln", {n});
    EXPECT_EQ(syss("file_text_read_string", {n}), "abc");
    EXPECT_EQ(sysr("file_text_read_real", {n}), 0); // at the end
    EXPECT_EQ(sysr("file_text_eof", {n}), 1);
}

TEST_F(system_files, TextWritingAppendingAndTheLegacyFile) {
    EXPECT_EQ(sysr("file_text_open_read", {"missing.txt"}), -1);
    EXPECT_TRUE(no_error()); // a missing file is no error
    // write_string adds the text as it is, while write_real adds a space and four decimals:
    // 3.14159 becomes " 3.1416" and -2 becomes " -2.0000"; writeln adds CRLF.
    int id = int(sysr("file_text_open_write", {"out.txt"}));
    sys("file_text_write_string", {id, "pi"});
    sys("file_text_write_real", {id, 3.14159});
    sys("file_text_writeln", {id});
    sys("file_text_write_real", {id, -2});
    EXPECT_EQ(read_file("out.txt"), "pi 3.1416\r\n -2.0000"); // flushed at once
    sys("file_text_close", {id});
    // Append keeps the existing text and writes after its last byte, with no line end put in
    // between.
    id = int(sysr("file_text_open_append", {"out.txt"}));
    sys("file_text_write_string", {id, "!"});
    sys("file_text_close", {id});
    EXPECT_EQ(read_file("out.txt"), "pi 3.1416\r\n -2.0000!");

    sys("file_open_write", {"legacy.txt"});
    sys("file_write_string", {"a"});
    // Legacy writes use the same number format: 1234567.891234 is written as " 1234567.8910",
    // rounded to four decimals.
    sys("file_write_real", {1234567.891234});
    sys("file_writeln", {});
    sys("file_open_read", {"legacy.txt"}); // closes the written file first
    // The string read returns the whole line up to its end, and that includes the number, since it
    // was written as text.
    EXPECT_EQ(syss("file_read_string", {}), "a 1234567.8910");
    // Eof stays 0 until readln passes the only line end, after which nothing is left to read.
    EXPECT_EQ(sysr("file_eof", {}), 0);
    sys("file_readln", {});
    EXPECT_EQ(sysr("file_eof", {}), 1);
    sys("file_open_read", {"missing.txt"}); // leaves the legacy file closed, silently
    EXPECT_TRUE(no_error());
    // With no legacy file open, a read reports the error.
    sys("file_read_string", {});
    EXPECT_TRUE(took_error("File not opened for reading."));
}

TEST_F(system_files, FileSystemFunctions) {
    write_file("a.txt", "A");
    EXPECT_EQ(sysr("file_exists", {"a.txt"}), 1);
    sys("file_copy", {"a.txt", "b.txt"});
    write_file("c.txt", "old");
    sys("file_copy", {"a.txt", "c.txt"}); // overwrites
    EXPECT_EQ(read_file("c.txt"), "A");
    // Rename moves the file, so the old name no longer exists and the new one does.
    sys("file_rename", {"b.txt", "d.txt"});
    EXPECT_EQ(sysr("file_exists", {"b.txt"}), 0);
    EXPECT_EQ(sysr("file_exists", {"d.txt"}), 1);
    sys("file_delete", {"d.txt"});
    EXPECT_EQ(sysr("file_exists", {"d.txt"}), 0);
    sys("directory_create", {"x\\y/z"}); // both separators, parents made
    // Queries accept either separator as well, so the same folder is found when written with the
    // other mix.
    EXPECT_EQ(sysr("directory_exists", {"x/y\\z"}), 1);
    EXPECT_EQ(sysr("file_exists", {"x"}), 0); // a folder is no file
    write_file("x/y/z/in.txt", "deep");
    EXPECT_EQ(sysr("file_exists", {"x\\y\\z\\in.txt"}), 1);
    EXPECT_TRUE(no_error());
}

TEST_F(system_files, FileSearchWithAttributeMasks) {
    // The names differ in case, extension and a leading dot, and one folder's name matches *.txt,
    // so each attribute bit changes what is found.
    write_file("one.txt", "");
    write_file("TWO.TXT", "");
    write_file("three.dat", "");
    write_file(".hidden.txt", "");
    std::filesystem::create_directory(dir / "sub.txt");
    // Gathers one whole search: find_first starts it, find_next runs until it returns empty text,
    // and find_close ends it before the next search.
    auto all = [](const char* mask, int attr) {
        std::vector<std::string> names;
        for (std::string n = syss("file_find_first", {mask, attr}); !n.empty();
             n = syss("file_find_next"))
            names.push_back(n);
        sys("file_find_close");
        return names;
    };
    using Names = std::vector<std::string>;
    // With attribute 0 only visible plain files match; each expected list is in byte order, so
    // "TWO.TXT" comes before "one.txt".
    EXPECT_EQ(all("*.txt", 0), (Names{"TWO.TXT", "one.txt"}));
    // Attribute 2 adds hidden files, which here is the dot-named one.
    EXPECT_EQ(all("*.txt", 2), (Names{".hidden.txt", "TWO.TXT", "one.txt"}));
    // Attribute 16 adds folders: the folder sub.txt matches *.txt, while the hidden file still
    // stays out.
    EXPECT_EQ(all("*.txt", 16), (Names{"TWO.TXT", "one.txt", "sub.txt"}));
    // With folders included, *.* also lists . and .., and it matches three.dat, which has no .txt
    // ending.
    EXPECT_EQ(all("*.*", 16), (Names{".", "..", "TWO.TXT", "one.txt", "sub.txt", "three.dat"}));
    // Matching ignores case, so t* finds TWO.TXT as well as three.dat.
    EXPECT_EQ(all("t*", 0), (Names{"TWO.TXT", "three.dat"}));
    EXPECT_EQ(all(".\\*.DAT", 0), (Names{"three.dat"}));
    EXPECT_EQ(all("none*", 0), Names{});
    EXPECT_EQ(syss("file_find_next"), ""); // no search runs

    // file_attributes gives -1 for a missing file; otherwise it gives 1 when the file has the
    // attribute asked for and 0 when it does not.
    EXPECT_EQ(sysr("file_attributes", {"missing", 63}), -1);
    EXPECT_EQ(sysr("file_attributes", {"sub.txt", 16}), 1);
    EXPECT_EQ(sysr("file_attributes", {"one.txt", 16}), 0);
    EXPECT_EQ(sysr("file_attributes", {"one.txt", 32}), 1);
    EXPECT_EQ(sysr("file_attributes", {".hidden.txt", 2}), 1);
    write_file("locked.txt", "");
    // Mode 0444 removes write permission, and the read-only bit 1 reports that.
    chmod((dir / "locked.txt").c_str(), 0444);
    const bool root = ::geteuid() == 0; // root may write everything: nothing is read-only
    EXPECT_EQ(sysr("file_attributes", {"locked.txt", 1}), root ? 0 : 1);
}

TEST_F(system_files, FileNameHelpersWithBothSeparators) {
    struct Case {
        const char* name;
        const char* file;
        const char* path;
        const char* dir;
        const char* drive;
        const char* ext;
    };
    // A drive is a letter with a colon or a \\\\server\\share prefix; dir drops the trailing
    // separator except right after a bare drive letter or at the root, and the extension comes
    // only from the last part.
    const Case cases[] = {
        {"C:\\games\\sav.ini", "sav.ini", "C:\\games\\", "C:\\games", "C:", ".ini"},
        {"C:\\sav.ini", "sav.ini", "C:\\", "C:\\", "C:", ".ini"},
        {"/home/p/a.b.c", "a.b.c", "/home/p/", "/home/p", "", ".c"},
        {"dir.x/noext", "noext", "dir.x/", "dir.x", "", ""},
        {"\\\\server\\share\\f.txt", "f.txt", "\\\\server\\share\\", "\\\\server\\share",
         "\\\\server\\share", ".txt"},
        {"D:name", "name", "D:", "D:", "D:", ""},
        {"/root", "root", "/", "/", "", ""},
        {"plain", "plain", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(syss("filename_name", {c.name}), c.file) << c.name;
        EXPECT_EQ(syss("filename_path", {c.name}), c.path) << c.name;
        EXPECT_EQ(syss("filename_dir", {c.name}), c.dir) << c.name;
        EXPECT_EQ(syss("filename_drive", {c.name}), c.drive) << c.name;
        EXPECT_EQ(syss("filename_ext", {c.name}), c.ext) << c.name;
    }
    // change_ext replaces everything from the last dot of the file name; with no dot it appends,
    // and an empty extension strips it.
    EXPECT_EQ(syss("filename_change_ext", {"a\\b.txt", ".ini"}), "a\\b.ini");
    EXPECT_EQ(syss("filename_change_ext", {"dir.x/noext", ".ini"}), "dir.x/noext.ini");
    EXPECT_EQ(syss("filename_change_ext", {"a.txt", ""}), "a");
}

TEST_F(system_files, SecureModeRefusesWhatReachesOtherFolders) {
    // Each case below must be refused with its exact message, and the messages differ in the case
    // of "secure".
    system_state().secure_mode = true;
    struct Case {
        const char* name;
        SysArgs args;
        const char* message;
    };
    // A name reaches another folder when it has a drive or any separator, and either argument is
    // enough: d/b as the rename target, d\\a as the copy source.
    const Case cases[] = {
        {"file_bin_open", {"C:\\a.bin", 1}, "In secure mode you cannot write file C:\\a.bin"},
        {"file_text_open_write", {"C:\\a.txt"}, "In secure mode you cannot write file C:\\a.txt"},
        {"file_open_write", {"d/a.txt"}, "In secure mode you cannot write file d/a.txt"},
        {"file_text_open_append", {"d/a"}, "In secure mode you cannot append to file d/a"},
        {"file_open_append", {"d\\a"}, "In secure mode you cannot append to file d\\a"},
        {"file_delete", {"d/a"}, "In Secure mode you cannot delete file d/a"},
        {"file_rename", {"a", "d/b"}, "In Secure mode you cannot rename file a into d/b"},
        {"file_copy", {"d\\a", "b"}, "In Secure mode you cannot copy file d\\a to b"},
        {"directory_create", {"d/e"}, "In Secure mode you cannot create directory d/e"},
        {"export_include_file_location",
         {"x", "y"},
         "In secure mode you cannot export a file to a location."},
        {"execute_program",
         {"/bin/true", "", 1},
         "In Secure mode you cannot execute program /bin/true"},
        {"execute_shell", {"/bin/true", ""}, "In Secure mode you cannot execute program /bin/true"},
        {"registry_write_string_ext",
         {"k", "n", "v"},
         "In Secure mode you cannot write registry entries in k"},
        {"registry_write_real_ext",
         {"k", "n", 1},
         "In Secure mode you cannot write registry entries in k"},
    };
    for (const Case& c : cases) {
        sys(c.name, c.args);
        EXPECT_TRUE(took_error(c.message)) << c.name;
    }
    // Nothing was created: neither the folder d nor a file literally named C:\\a.txt exists.
    EXPECT_FALSE(std::filesystem::exists(dir / "d"));
    EXPECT_FALSE(std::filesystem::exists(dir / "C:\\a.txt"));
    // Bare names in the working folder are allowed, and reading anywhere is.
    EXPECT_EQ(sysr("file_text_open_write", {"a.txt"}), 1);
    // Mode 0 only reads, so an absolute path is allowed; it takes binary slot 1, which is separate
    // from the text slot 1 above.
    EXPECT_EQ(sysr("file_bin_open", {"/etc/hostname", 0}), 1);
}

} // namespace
