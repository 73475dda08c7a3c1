// The registry (through the game functions, across processes and concurrently) and INI files.
#include "runner/loading/game_data.h"
#include "runner/platform/registry_store.h"
#include "runner/system/ini_file.h"
#include "runner/system/user_registry.h"
#include "tests/system/system_test_util.h"

#include <csignal>
#include <sys/wait.h>

namespace {

using platform::RegistryKind;
using platform::RegistryRoot;

// Runs body in a child process and returns its exit status.
template <typename Body> pid_t start_child(Body body) {
    // The child runs body and leaves through _exit with its result, so the parent's atexit
    // handlers and buffered output are not run or flushed a second time in the child. Only the low
    // 8 bits of the result reach the parent.
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}
// Blocks until that child ends. A normal exit gives its code; an end by signal, such as the
// SIGKILL further down, gives -1.
int child_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(system_files, RegistryRoundTripsThroughTheGameKey) {
    // The game id picks the game's own key: the _ext read further down finds the plain functions'
    // values under Software\Tamberlo\4711.
    game_info().game_id = 4711;
    EXPECT_EQ(sysr("registry_exists", {"best"}), 0);
    sys("registry_write_real", {"best", 12.5});
    sys("registry_write_string", {"name", "Ann"});
    EXPECT_EQ(sysr("registry_read_real", {"BEST"}), 12.5); // names ignore case
    EXPECT_EQ(syss("registry_read_string", {"name"}), "Ann");
    EXPECT_EQ(sysr("registry_exists", {"best"}), 1);
    // A value of the other kind reads as the default.
    EXPECT_EQ(syss("registry_read_string", {"best"}), "");
    EXPECT_EQ(sysr("registry_read_real", {"name"}), 0);
    // A name never written gives the same default, 0.
    EXPECT_EQ(sysr("registry_read_real", {"missing"}), 0);

    // _ext functions: keys below the chosen root, compared without regard to case.
    sys("registry_write_string_ext", {"Software\\Test\\Deep", "v", "x"});
    // Key paths accept / as well as \, and ignore leading and trailing separators and letter case;
    // value names ignore case too.
    EXPECT_EQ(syss("registry_read_string_ext", {"software/TEST/deep", "V"}), "x");
    EXPECT_EQ(syss("registry_read_string_ext", {"\\software\\test\\deep\\", "v"}), "x");
    // exists_ext looks only at the named key itself: v lives in Deep, so its parent Test answers
    // 0.
    EXPECT_EQ(sysr("registry_exists_ext", {"Software\\Test", "v"}), 0);
    // The plain functions take their argument as a value name in the game key, never as a path, so
    // this finds nothing.
    EXPECT_EQ(syss("registry_read_string", {"Software\\Tamberlo\\4711"}), "");
    EXPECT_EQ(syss("registry_read_string_ext", {"Software\\Tamberlo\\4711", "name"}), "Ann");
    // Under root 1 the current user's value is not seen. A real written there leaves the current
    // user's string x untouched, as the read after switching back shows.
    sys("registry_set_root", {1});
    EXPECT_EQ(syss("registry_read_string_ext", {"Software\\Test\\Deep", "v"}), "");
    sys("registry_write_real_ext", {"Software\\Test\\Deep", "v", 3});
    sys("registry_set_root", {7}); // anything else is the current user again
    EXPECT_EQ(syss("registry_read_string_ext", {"Software\\Test\\Deep", "v"}), "x");
    sys("registry_set_root", {1});
    EXPECT_EQ(sysr("registry_read_real_ext", {"Software\\Test\\Deep", "v"}), 3);
    EXPECT_TRUE(no_error());

    // Another process reads what this one wrote, from the same database file.
    const pid_t child = start_child([] {
        auto store = platform::RegistryStore::open(platform::default_registry_path());
        const auto v =
            store ? store->get(RegistryRoot::current_user, "software\\tamberlo\\4711", "name")
                  : std::nullopt;
        return v && v->text == "Ann" ? 0 : 1;
    });
    EXPECT_EQ(child_status(child), 0);
}

TEST_F(system_files, TwoProcessesWritingAtOnceLoseNothing) {
    const std::string path = platform::default_registry_path();
    platform::RegistryStore::open(path); // the schema exists before both start
    constexpr int kValues = 1000;
    // Each child writes v0 to v999 as reals under Race\1 or Race\2 through its own connection.
    // Exit 2 means the store did not open; 1 means a write failed. The captured references stay
    // usable because the forked child has its own copy of the parent's memory.
    auto writer = [&](int who) {
        return start_child([&, who] {
            auto store = platform::RegistryStore::open(path);
            if (!store) return 2;
            for (int i = 0; i < kValues; ++i)
                if (!store->set(RegistryRoot::current_user, "Race\\" + std::to_string(who),
                                "v" + std::to_string(i), {RegistryKind::real, "", double(i)}))
                    return 1;
            return 0;
        });
    };
    // Both children start before either is waited for, so their writes overlap.
    const pid_t a = writer(1), b = writer(2);
    EXPECT_EQ(child_status(a), 0);
    EXPECT_EQ(child_status(b), 0);
    auto store = platform::RegistryStore::open(path);
    ASSERT_TRUE(store);
    // Listing under race counts the values of both subkeys: 2 × 1000 = 2000. A write lost to the
    // other process would leave fewer.
    const auto entries = store->list(RegistryRoot::current_user, "race");
    EXPECT_EQ(entries.size(), size_t(2 * kValues));
    EXPECT_EQ(store->get(RegistryRoot::current_user, "RACE\\2", "V999")->number, 999);
}

TEST_F(system_files, SecureModeComesFromThePreferences) {
    struct Case {
        int warning, maker; // -1: the value is missing
        bool secure;
    };
    // In these cases secure mode needs Warning 1 together with MakerRunning 1 or missing; Warning
    // 0 or missing gives false.
    const Case cases[] = {{-1, -1, false}, {1, -1, true}, {1, 1, true},
                          {1, 0, false},   {0, 1, false}, {0, -1, false}};
    for (const Case& c : cases) {
        // Each case starts from an empty database. The cached registry is dropped, and the data
        // folder that SetUp points XDG_DATA_HOME at is removed, before the store is opened again.
        system_state().registry.reset();
        std::filesystem::remove_all(dir / "data");
        auto store = platform::RegistryStore::open(platform::default_registry_path());
        for (auto [name, v] : {std::pair{"Warning", c.warning}, {"MakerRunning", c.maker}})
            if (v >= 0)
                store->set(RegistryRoot::current_user, kPreferencesKey, name,
                           {RegistryKind::integer, "", double(v)});
        // The preference is read only after both values are stored; secure_mode() then reports
        // what was read.
        read_secure_mode_preference();
        EXPECT_EQ(secure_mode(), c.secure) << c.warning << " " << c.maker;
    }
}

TEST_F(system_files, IniFilesReadTolerantlyAndWriteWhole) {
    // The text mixes \r\n, \n and a lone \r as line ends, with spaces around =, a comment line and
    // three leading bytes that must not become part of a name.
    write_file("game.ini",
               "\xEF\xBB\xBF; scores\r\n[Scores]\r\nBest = 10\nName=Ann\r[Other]\nx=1,5e-3\ny=+2");
    sys("ini_open", {"game.ini"});
    // Section and key names match regardless of case.
    EXPECT_EQ(sysr("ini_read_real", {"scores", "BEST", 0}), 10);
    EXPECT_EQ(syss("ini_read_string", {"Scores", "name", "?"}), "Ann");
    EXPECT_EQ(syss("ini_read_string", {"Scores", "none", "?"}), "?");
    // A comma serves as the decimal point: 1,5e-3 reads as 0.0015.
    EXPECT_DOUBLE_EQ(sysr("ini_read_real", {"Other", "x", 0}), 0.0015);
    // A key that is present but whose text is not a number gives 0, not the default 5.
    EXPECT_EQ(sysr("ini_read_real", {"Other", "y", 5}), 0);
    EXPECT_EQ(sysr("ini_section_exists", {"other"}), 1);
    EXPECT_EQ(sysr("ini_key_exists", {"Other", "z"}), 0);
    // Changes stay in memory; only ini_close rewrites the file.
    sys("ini_write_real", {"Scores", "Best", 12.25});
    sys("ini_write_string", {"New", "k", "v"});
    sys("ini_key_delete", {"Scores", "name"});
    sys("ini_section_delete", {"Other"});
    EXPECT_EQ(read_file("game.ini").substr(0, 3), "\xEF\xBB\xBF"); // nothing written yet
    sys("ini_close", {});
    // The whole file is written back. The leading bytes are dropped, every line ends with \r\n,
    // spaces around = are removed, the deleted key and section are gone, the new section comes
    // last and the comment is kept.
    EXPECT_EQ(read_file("game.ini"), "; scores\r\n[Scores]\r\nBest=12.25\r\n[New]\r\nk=v\r\n");
    EXPECT_TRUE(no_error());

    struct Case {
        const char* name;
        SysArgs args;
        const char* message;
    };
    // ini_close above left no file open, so each function reports its own error; ini_open refuses
    // a name with a folder in it.
    const Case cases[] = {
        {"ini_read_string", {"a", "b", "c"}, "Trying to read from undefined INI file"},
        {"ini_read_real", {"a", "b", 1}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {"a", "b"}, "Trying to read from undefined INI file"},
        {"ini_section_exists", {"a"}, "Trying to read from undefined INI file"},
        {"ini_write_string", {"a", "b", "c"}, "Trying to write to undefined INI file"},
        {"ini_write_real", {"a", "b", 1}, "Trying to write to undefined INI file"},
        {"ini_key_delete", {"a", "b"}, "Trying to change undefined INI file"},
        {"ini_section_delete", {"a"}, "Trying to change undefined INI file"},
        {"ini_open",
         {"sub/x.ini"},
         "INI files must be located in the same directory as the program"},
    };
    for (const Case& c : cases) {
        sys(c.name, c.args);
        EXPECT_TRUE(took_error(c.message)) << c.name;
    }
}

TEST(system_ini, NumbersAsTheIniFunctionsReadThem) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that does not fit: 3.5.1 gives 3.5, 12abc gives 12,
    // 2e3e4 gives 2000. An exponent without digits is dropped, so 1e- gives 1. A leading + or
    // space gives 0, while --4 reads as 4 and 1.5e--2 as 150. A zero mantissa stays 0 even with a
    // huge exponent.
    const Case cases[] = {{"1,5e-3", 0.0015}, {"+2", 0},  {"-2.5", -2.5}, {"3.5.1", 3.5},
                          {"2e3e4", 2000},    {"1e-", 1}, {"12abc", 12},  {"", 0},
                          {"0e999999", 0},    {" 7", 0},  {"--4", 4},     {"1.5e--2", 150}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ini_text_to_real(c.text), c.value) << c.text;
    // ini_real_text keeps 15 significant digits: 1/3 gives fifteen 3s, and 0.1 prints as 0.1.
    EXPECT_EQ(ini_real_text(0.1), "0.1");
    EXPECT_EQ(ini_real_text(1.0 / 3), "0.333333333333333");
}

// A process killed while it writes the file back leaves the old file or the new one, whole.
TEST_F(system_files, IniFileKilledMidWriteStaysWhole) {
    std::string old_text;
    // 20000 lines make each save long enough that the kill below can land in the middle of a
    // write.
    for (int i = 0; i < 20000; ++i)
        old_text += "k" + std::to_string(i) + "=old\r\n";
    write_file("big.ini", "[s]\r\n" + old_text);
    const std::string path = (dir / "big.ini").string();
    // The child rewrites k0 forever, alternating new and old and reading the file afresh each
    // round; its return is never reached.
    const pid_t child = start_child([&] {
        for (int round = 0;; ++round) {
            IniFile ini(path);
            ini.set("s", "k0", round % 2 ? "old" : "new");
            ini.save();
        }
        return 0;
    });
    usleep(150 * 1000);
    // SIGKILL ends the child at once and runs no handler. The file read next must be a whole old
    // copy or a whole new one.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const IniFile after(path);
    // k0 may hold either text. k1 and the last key must still read old, so a cut-off file fails
    // here.
    for (int i : {0, 1, 19999}) {
        const std::string* v = after.find("s", "k" + std::to_string(i));
        ASSERT_NE(v, nullptr) << i;
        if (i > 0) EXPECT_EQ(*v, "old");
    }
    EXPECT_EQ(read_file("big.ini").size(), 5 + old_text.size()); // "new" and "old" are alike long
}

} // namespace
