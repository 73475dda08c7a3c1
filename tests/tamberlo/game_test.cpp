// Games written by tamberlo's writer, read back by the runner's reader, and the real programs.
#include "runner/loading/game_data.h"
#include "runner/loading/program.h"
#include "runner/loading/settings.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/temp_folder.h"
#include "tamberlo/game_writer.h"
#include "tamberlo/project_reader.h"
#include "tests/loading/recording_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

using Messages = std::vector<std::string>;

// Both paths come from the build's TEST_BINARY_DIR. The runner is the bare program that reads a
// game from the file it is given.
const std::string kRunner = TEST_BINARY_DIR "/runner/runner";
const std::string kTamberlo = TEST_BINARY_DIR "/tools/tamberlo/tamberlo";

// A project that differs from the defaults wherever it can.
RGameProject sample_project() {
    RGameProject p;
    p.debug_mode = true;
    p.game_id = 918273;
    // The bytes count down from 0xF0 (0xF0, 0xEF, ...), so a swapped or shifted byte shows in the
    // comparison.
    for (size_t i = 0; i < p.identifier.size(); ++i)
        p.identifier[i] = uint8_t(0xF0 - i);
    p.settings.full_screen = true;
    p.settings.scale = 0;
    p.settings.outside_colour = 0x00ABCDEF;
    p.settings.priority = 7; // a value that changes nothing
    p.settings.key_escape_ends = false;
    // A 15-byte picture starting with 'B','M'; its content only has to survive the round trip.
    p.settings.bar_front_image = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42};
    p.settings.loading_alpha = 128;
    // Constants are two parallel lists: the names, and the expression texts that give their
    // values.
    p.settings.constant_names = {"speed", "name"};
    p.settings.constant_values = {"3 * 2", "\"x\""};
    // The order is not ascending, so a reader that sorted or rebuilt it would fail.
    p.room_order = {2, 0, 1};
    return p;
}

// A folder of its own for each test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        // The process id and a per-process counter give each TempDir its own folder, also when one
        // test makes several.
        m_path = fs::temp_directory_path() /
                 ("tamberlo-test-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++));
        fs::create_directories(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    // Returns a plain string. dir / "" ends in a separator, which is how the folder itself is
    // passed to TMPDIR and to read_project.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

  private:
    static inline int s_next = 0;
    fs::path m_path;
};

struct RunResult {
    int status;
    std::string output; // standard output and standard error
};

// Runs command_line through the shell, with standard output and standard error together in
// output.txt. The status is the exit code, or -1 for a run ended by a signal. Callers quote paths
// themselves.
RunResult run(const std::string& command_line, const TempDir& dir) {
    const std::string out = dir / "output.txt";
    const int raw = std::system((command_line + " >'" + out + "' 2>&1").c_str());
    const auto text = read_file(out);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            text ? std::string(text->begin(), text->end()) : ""};
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(tamberlo_game_writer, GameIsReadBackFieldByField) {
    const RGameProject p = sample_project();
    // write_game_data takes the project and a seed. read_game_data fills the runner's global
    // state, which the checks below read.
    CStream data = write_game_data(p, 12345);
    RecordingUI ui;
    ASSERT_TRUE(read_game_data(data));
    EXPECT_TRUE(ui.messages().empty());
    // The reader must consume the data to the last byte.
    EXPECT_EQ(data.remaining(), 0u);
    EXPECT_TRUE(game_info().debug_mode);
    EXPECT_EQ(game_info().game_id, p.game_id);
    EXPECT_EQ(game_info().identifier, p.identifier);
    // sample_project leaves d3dx_name unset, so this is the default the writer puts in.
    EXPECT_EQ(game_info().d3dx_name, "D3DX8.dll");
    EXPECT_EQ(settings(), p.settings);
    EXPECT_EQ(room_order(), p.room_order);
}

TEST(tamberlo_game_writer, SameSeedSameBytesAndTheDataIsScrambled) {
    const RGameProject p = sample_project();
    // The seed alone decides the bytes: the same seed repeats them, and another seed changes them.
    EXPECT_EQ(write_game_data(p, 7).bytes(), write_game_data(p, 7).bytes());
    EXPECT_NE(write_game_data(p, 7).bytes(), write_game_data(p, 8).bytes());

    // The game id must not stand in the inflated resource data as it is.
    CStream data = write_game_data(p, 7);
    // Walks the stream the way the reader does: skip 12 bytes, then read the settings, a string
    // and one compressed block. The next compressed block, inflated, is the resource data.
    data.seek(0);
    data.skip(12);
    RSettings ignored;
    ASSERT_TRUE(read_settings(data, ignored));
    data.read_string();
    data.read_compressed();
    const std::vector<uint8_t> inner = data.read_compressed().bytes();
    // The id in little-endian order: 918273 is 0x000E0301, so the bytes 01 03 0E 00 must not
    // appear together.
    const uint8_t id[4] = {uint8_t(p.game_id), uint8_t(p.game_id >> 8), uint8_t(p.game_id >> 16),
                           0};
    EXPECT_EQ(std::search(inner.begin(), inner.end(), id, id + 4), inner.end());
}

TEST(tamberlo_game_writer, ManySeedsReadBack) {
    const RGameProject p = sample_project();
    for (uint32_t seed = 0; seed < 200; ++seed) {
        // The product wraps in 32 bits, so the seeds are not limited to small numbers.
        CStream data = write_game_data(p, seed * 2654435761u);
        ASSERT_TRUE(read_game_data(data)) << seed;
        ASSERT_EQ(game_info().game_id, p.game_id) << seed;
        ASSERT_EQ(room_order(), p.room_order) << seed;
    }
}

// Every cut of a small game ends in a message or a stream error (reported as a corrupted file),
// never in a crash, a hang or success.
TEST(tamberlo_game_data, EveryTruncationFails) {
    // Seed 99 fixes the bytes, so every run cuts the same data.
    const CStream full = write_game_data(sample_project(), 99);
    RecordingUI ui;
    // Every prefix from 0 to size - 1 bytes is tried; only the full data may read.
    for (size_t length = 0; length < full.size(); ++length) {
        CStream cut(
            std::vector<uint8_t>(full.bytes().begin(), full.bytes().begin() + long(length)));
        ui.clear();
        bool ok = true;
        // Running off the end of a cut stream may throw StreamError instead of returning false;
        // both count as failure.
        try {
            ok = read_game_data(cut);
        } catch (const StreamError&) {
            ok = false;
        }
        ASSERT_FALSE(ok) << length;
        for (const std::string& m : ui.messages())
            EXPECT_TRUE(m == "Error: Not a valid game file." ||
                        m == "Error: Error in resource data.")
                << length << ": " << m;
    }
}

TEST(tamberlo_game_data, DamagedResourceListsFail) {
    // A sound list with one resource: no reader can take it in this build of the lists.
    CStream resources;
    resources.write_int(0);
    resources.write_int(1);
    resources.write_bytes(std::string(16, 'i').data(), 16);
    resources.write_int(700);
    resources.write_int(0);
    resources.write_int(400);
    resources.write_int(1);
    resources.write_bool(true);
    resources.write_string("snd_jump");
    CStream data = write_game_data(sample_project(), resources, 5);
    RecordingUI ui;
    EXPECT_FALSE(read_game_data(data));
    // Exactly one message, the resource error, and not the file error as well.
    EXPECT_EQ(ui.messages(), Messages{"Error: Error in resource data."});
}

// Points TMPDIR somewhere else for one test.
class TmpdirOverride {
  public:
    explicit TmpdirOverride(const std::string& path) {
        // m_old stays empty when TMPDIR was unset, so the destructor unsets it again instead of
        // setting an empty value.
        if (const char* old = std::getenv("TMPDIR")) m_old = old;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~TmpdirOverride() {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

  private:
    std::optional<std::string> m_old;
};

TEST(tamberlo_game_data, LibraryImageIsWrittenInsideTheTempFolderOnly) {
    TempDir dir;
    // dir / "" ends in a separator. make_temp_folder then creates its folder inside the test's
    // folder, which is removed along with it.
    TmpdirOverride tmpdir(dir / "");
    ASSERT_TRUE(platform::make_temp_folder());
    // Names that climb with ../ or ..\..\: each library image must land in the temp folder under
    // its last component only.
    for (const char* name : {"D3DX8.dll", "../escape.dll", "..\\..\\other.dll"}) {
        RGameProject p = sample_project();
        p.d3dx_name = name;
        CStream data = write_game_data(p, 1);
        ASSERT_TRUE(read_game_data(data));
    }
    const std::string temp = platform::temp_folder();
    EXPECT_TRUE(fs::exists(temp + "/D3DX8.dll"));
    EXPECT_TRUE(fs::exists(temp + "/escape.dll"));
    EXPECT_TRUE(fs::exists(temp + "/other.dll"));
    // escape.dll did not reach the test folder, the parent of the temp folder, where ../ would
    // have put it.
    EXPECT_FALSE(fs::exists(dir / "escape.dll"));
    platform::remove_temp_folder();
}

TEST(tamberlo_open_game_file, FileLevelFailures) {
    TempDir dir;
    const CStream data = write_game_data(sample_project(), 3);
    // Builds a file of padding zero bytes followed by the first data_bytes bytes of the game data.
    // The path carries both numbers, so every case has its own file.
    auto game_with = [&](size_t data_bytes, int64_t padding) {
        std::vector<uint8_t> file(size_t(padding), 0);
        file.insert(file.end(), data.bytes().begin(), data.bytes().begin() + long(data_bytes));
        const std::string path =
            dir / ("game" + std::to_string(data_bytes) + "-" + std::to_string(padding));
        write_file(path, file);
        return path;
    };
    struct Case {
        std::string path;
        bool ok;
        Messages expected;
    };
    // One byte short of the data offset is not a game file. The offset with no data, or with the
    // data cut by one byte, is a corrupted game. The whole data opens without any message.
    const Case cases[] = {
        {dir / "missing", false, {"Error: Cannot read the game file."}},
        {game_with(0, kGameDataOffset - 1), false, {"Error: Not a valid game file."}},
        {game_with(0, kGameDataOffset),
         false,
         {"Failed to load the game data. File seems corrupted."}},
        {game_with(data.size() - 1, kGameDataOffset),
         false,
         {"Failed to load the game data. File seems corrupted."}},
        {game_with(data.size(), kGameDataOffset), true, {}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so one case's messages do not carry into the next.
        RecordingUI ui;
        EXPECT_EQ(open_game_file(c.path), c.ok);
        EXPECT_EQ(ui.messages(), c.expected);
    }
}

// --- the real programs ---

TEST(tamberlo_programs, BuildAndRunAGame) {
    TempDir dir;
    fs::create_directory(dir / "project");
    // Besides the game id, the identifier and one constant are set so the verbose output below can
    // show them.
    write_text(dir / "project/game.json", R"({
        "game_id": 31337, "identifier": "00112233445566778899aabbccddeeff",
        "settings": {"scale": -1, "show_loading_bar": false},
        "constants": [{"name": "lives", "value": "3"}], "room_order": [0]})");
    const std::string game = dir / "game";
    ASSERT_EQ(run(kTamberlo + " build '" + (dir / "project") + "' -o '" + game + "'", dir).status,
              0);

    // The project has no rooms: the game reads, then ends with a fatal error (status 2).
    const RunResult own = run("'" + game + "' --headless --verbose", dir);
    EXPECT_EQ(own.status, 2) << own.output;
    EXPECT_NE(own.output.find("Unexisting room number: 0"), std::string::npos) << own.output;
    EXPECT_NE(own.output.find("game id: 31337"), std::string::npos) << own.output;
    // The identifier is printed in upper-case hex, although the project gave it in lower case.
    EXPECT_NE(own.output.find("00112233445566778899AABBCCDDEEFF"), std::string::npos);
    EXPECT_NE(own.output.find("lives = 3"), std::string::npos);

    // The bare runner reads the game from the file it is given.
    const RunResult bare = run(kRunner + " '" + game + "' --headless --verbose", dir);
    EXPECT_EQ(bare.status, 2) << bare.output;
    EXPECT_NE(bare.output.find("game id: 31337"), std::string::npos);

    // Only the exact name "runner" is bare: other letter case reads its own game data.
    fs::copy_file(game, dir / "Runner");
    fs::permissions(dir / "Runner", fs::perms::owner_all);
    const RunResult upper = run("'" + (dir / "Runner") + "' --headless --verbose", dir);
    EXPECT_EQ(upper.status, 2) << upper.output;
    EXPECT_NE(upper.output.find("game id: 31337"), std::string::npos);
}

TEST(tamberlo_programs, RunnerFailuresExitWithOne) {
    TempDir dir;
    write_text(dir / "notes.txt", "just some text, not a game");
    const CStream data = write_game_data(sample_project(), 4);
    // The zero padding up to kGameDataOffset, followed by only half of the game data.
    std::vector<uint8_t> cut(size_t(kGameDataOffset), 0);
    cut.insert(cut.end(), data.bytes().begin(), data.bytes().begin() + long(data.size() / 2));
    write_file(dir / "cut", cut);
    struct Case {
        std::string arguments;
        std::string message;
    };
    // A text file, a cut game, a missing file and no argument at all; the runner is expected to
    // end each with status 1 and the matching message.
    const Case cases[] = {
        {"'" + (dir / "notes.txt") + "'", "Error: Not a valid game file.\n"},
        {"'" + (dir / "cut") + "'", "Failed to load the game data. File seems corrupted.\n"},
        {"'" + (dir / "none") + "'", "Error: Cannot read the game file.\n"},
        {"", "usage: runner GAME"},
    };
    for (const Case& c : cases) {
        const RunResult r = run(kRunner + " --headless " + c.arguments, dir);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(tamberlo_programs, ProjectErrorsNameFileAndField) {
    struct Case {
        std::string json;
        std::string expected;
    };
    // Each message names the file and the path of the field within it; a JSON syntax error gives
    // the line and column instead.
    const Case cases[] = {
        {R"({"game_idd": 1})", "game.json: game_idd: is not a field"},
        {R"({"game_id": "one"})", "game.json: game_id: must be an integer"},
        {R"({"game_id": 4294967296})", "game.json: game_id: does not fit in 32 bits"},
        {R"({"settings": {"scale": true}})", "game.json: settings.scale: must be an integer"},
        {R"({"settings": {"full_screen": 1}})",
         "game.json: settings.full_screen: must be true or false"},
        {R"({"settings": {"fullscreen": true}})",
         "game.json: settings.fullscreen: is not a setting"},
        {R"({"settings": {"loading_image": "none.bmp"}})",
         "game.json: settings.loading_image: cannot read none.bmp"},
        {R"({"constants": [{"name": "a"}]})", "game.json: constants[0]: needs a name and a value"},
        {R"({"constants": [{"name": "a", "value": 1}]})",
         "game.json: constants[0].value: must be a string"},
        {R"({"identifier": "12"})", "game.json: identifier: must be 32 hex digits"},
        {R"({"room_order": []})", "game.json: room_order: needs at least one room"},
        {R"({"settings": {"scale": 20000000}})",
         "game.json: settings.scale: must be from -1 to 1000"},
        {R"({"settings": {"loading_alpha": 256}})",
         "game.json: settings.loading_alpha: must be from 0 to 255"},
        {R"({"game_id": 1,})", "game.json: line 1, column 15: syntax error"},
        {R"({"game_id": 5e888})", "game.json: number overflow parsing '5e888'"},
        {R"([1, 2])", "game.json: (top level): must be an object"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case; a failed build must leave no game file.
        TempDir dir;
        fs::create_directory(dir / "project");
        write_text(dir / "project/game.json", c.json);
        const RunResult r =
            run(kTamberlo + " build '" + (dir / "project") + "' -o '" + (dir / "game") + "'", dir);
        EXPECT_EQ(r.status, 1) << c.json;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.json << "\n" << r.output;
        EXPECT_FALSE(fs::exists(dir / "game"));
    }
}

TEST(tamberlo_programs, ProjectPicturesAreStored) {
    TempDir dir;
    const std::vector<uint8_t> bmp = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    write_file(dir / "load.bmp", bmp);
    write_text(dir / "not.bmp", "GIF89a and more bytes");
    write_text(dir / "game.json", R"({"settings": {"loading_image": "load.bmp"}})");
    RGameProject p;
    std::string error;
    // read_project is called directly with the folder, ending in a separator; the picture's bytes
    // are stored unchanged.
    ASSERT_TRUE(read_project(dir / "", p, error)) << error;
    EXPECT_EQ(p.settings.loading_image, bmp);

    write_text(dir / "game.json", R"({"settings": {"loading_image": "not.bmp"}})");
    // A file that does not start with 'B','M' is refused, and its name appears in the error.
    EXPECT_FALSE(read_project(dir / "", p, error));
    EXPECT_NE(error.find("not.bmp is not a BMP file"), std::string::npos) << error;
}

} // namespace

namespace {

// The programs' answers to mistakes a new user makes: each names what is wrong.
TEST(tamberlo_programs, MistakesAreNamed) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    write_text(dir / "notes.txt", "not a program");
    fs::create_directory(dir / "project");
    write_text(dir / "project/game.json", "{}");
    // The code holds a NUL byte inside a string literal. sizeof - 1 drops only the terminating
    // NUL, so the embedded one reaches the file.
    const char nul_code[] = "x = \"a\0b\"; y = undefined_q;";
    write_text(dir / "nul.tbs", std::string(nul_code, sizeof nul_code - 1));
    // A list call on id 99, which the program never created.
    write_text(dir / "bad_call.tbs", "ds_list_add(99, 1);");
    const std::string game = dir / "game";
    ASSERT_EQ(run(kTamberlo + " build '" + (dir / "project") + "' -o '" + game + "'", dir).status,
              0);
    struct Case {
        std::string command;
        int status;
        std::string message;
    };
    // Status 1 for errors in what is given, 2 for a misused command line (an unknown command, a
    // seed that is not a number), 0 for --help.
    const Case cases[] = {
        {kTamberlo + " exec '" + (dir / "folder") + "'", 1, "folder is a directory"},
        // Standard input that cannot be read is an error, not an empty program.
        {kTamberlo + " exec - <'" + (dir / "folder") + "'", 1,
         "standard input cannot be read: Is a directory"},
        // The line of code is quoted whole, a NUL byte shown as \0.
        {kTamberlo + " exec '" + (dir / "nul.tbs") + "'", 1, "x = \"a\\0b\"; y = undefined_q;"},
        {kTamberlo + " exec '" + (dir / "bad_call.tbs") + "'", 1, "for object (exec):"},
        {kTamberlo + " --help", 0, "usage: tamberlo COMMAND"},
        {kTamberlo + " biuld x", 2, "unknown command 'biuld'"},
        {kTamberlo + " build '" + (dir / "project") + "' -o '" + (dir / "g2") + "' --seed 12x", 2,
         "not '12x'"},
        {kTamberlo + " build '" + (dir / "none") + "' -o '" + (dir / "g2") + "'", 1,
         "none does not exist"},
        {kTamberlo + " build '" + (dir / "project") + "' -o '" + (dir / "g2") + "' --runner '" +
             (dir / "notes.txt") + "'",
         1, "notes.txt is not a program"},
        {kRunner + " --help", 0, "usage: runner GAME"},
        {kRunner + " '" + (dir / "folder") + "' --headless", 1, "folder is a directory"},
        {kRunner + " '" + game + "' --headless --input '" + (dir / "folder") + "'", 1,
         "folder: is a directory"},
    };
    for (const Case& c : cases) {
        const RunResult r = run(c.command, dir);
        EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.command << "\n" << r.output;
    }
    // None of the failing builds may leave its output file behind.
    EXPECT_FALSE(fs::exists(dir / "g2"));
}

// A program that draws nothing, plays nothing, reads no joystick and uses neither the registry
// nor the network starts without mapping the libraries that only such calls need (their
// loading was most of the start-up); the first call that needs one binds it. The small ones
// every run needs are part of the program.
TEST(tamberlo_programs, ExecMapsTheLibrariesBoundOnFirstCallOnlyWhenCalled) {
    TempDir dir;
    write_text(dir / "quiet.tbs", "show_debug_message(\"quiet\")");
    write_text(dir / "joystick.tbs", "show_debug_message(joystick_exists(1))");
    // LD_DEBUG=files makes the glibc dynamic loader report each library it loads on standard
    // error, which run captures with the output.
    const RunResult quiet =
        run("LD_DEBUG=files " + kTamberlo + " exec '" + (dir / "quiet.tbs") + "'", dir);
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_NE(quiet.output.find("quiet"), std::string::npos);
    // None of these may appear for a program that only prints.
    for (const char* library :
         {"libSDL2", "libopenal", "libsndfile", "libfluidsynth", "libfontconfig", "libfreetype",
          "libepoxy", "libsqlite3", "libenet", "libz.so", "libffi", "libstb"})
        EXPECT_EQ(quiet.output.find(library), std::string::npos) << library << " was mapped";
    const RunResult joystick =
        run("LD_DEBUG=files " + kTamberlo + " exec '" + (dir / "joystick.tbs") + "'", dir);
    ASSERT_EQ(joystick.status, 0) << joystick.output;
    // joystick_exists needs SDL2, so SDL2 is mapped once it is called.
    EXPECT_NE(joystick.output.find("libSDL2"), std::string::npos);
}

// The output of build and dump never costs the user a file.
TEST(tamberlo_programs, OutputsDoNotReplaceTheUsersFiles) {
    TempDir dir;
    fs::create_directory(dir / "project");
    const std::string project_json = R"({"game_id": 5})";
    write_text(dir / "project/game.json", project_json);
    write_text(dir / "notes.txt", "keep me");
    const std::string build = kTamberlo + " build '" + (dir / "project") + "' -o ";
    struct Case {
        std::string output;
        std::string message;
    };
    // An output inside the project folder, or an existing file that is not a game, is refused
    // without --force.
    const Case refused[] = {
        {dir / "project/game.json", "lies inside the project folder"},
        {dir / "project/game", "lies inside the project folder"},
        {dir / "notes.txt", "exists and is not a game; give --force"},
    };
    for (const Case& c : refused) {
        const RunResult r = run(build + "'" + c.output + "'", dir);
        EXPECT_EQ(r.status, 1) << c.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    auto text_of = [](const std::string& path) {
        const auto bytes = read_file(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    // The refused builds left both files as they were and made no game inside the project.
    EXPECT_EQ(text_of(dir / "project/game.json"), project_json);
    EXPECT_EQ(text_of(dir / "notes.txt"), "keep me");
    EXPECT_FALSE(fs::exists(dir / "project/game"));

    // An earlier build is replaced without asking; another file only with --force.
    EXPECT_EQ(run(build + "'" + (dir / "game") + "'", dir).status, 0);
    // The second build to the same path replaces the first game.
    EXPECT_EQ(run(build + "'" + (dir / "game") + "'", dir).status, 0);
    // --force replaces a file that is not a game; afterwards it is one.
    EXPECT_EQ(run(build + "'" + (dir / "notes.txt") + "' --force", dir).status, 0);
    EXPECT_TRUE(is_game_file(dir / "notes.txt"));
    // The builds leave no game.partial beside their output.
    EXPECT_FALSE(fs::exists(dir / "game.partial"));

    // dump writes only into an empty or new folder unless forced.
    const std::string dump = kTamberlo + " dump '" + (dir / "game") + "' '";
    // The project folder is not empty, so dump refuses and leaves game.json as it was.
    const RunResult into_project = run(dump + (dir / "project") + "'", dir);
    EXPECT_EQ(into_project.status, 1);
    EXPECT_NE(into_project.output.find("is not empty; give --force"), std::string::npos);
    EXPECT_EQ(text_of(dir / "project/game.json"), project_json);
    EXPECT_EQ(run(dump + (dir / "fresh") + "'", dir).status, 0);
    EXPECT_EQ(
        run(kTamberlo + " dump --force '" + (dir / "game") + "' '" + (dir / "project") + "'", dir)
            .status,
        0);
}

// A scale far beyond any screen (from a damaged or hand-made game) gives a window the display
// and the GL implementation can hold, not a crash. The window is sized before the first room
// is looked for; this game has none, so it then ends with its fatal error.
TEST(tamberlo_programs, HugeScaleIsClamped) {
    TempDir dir;
    // A very large scale, the largest int32 and a very negative one.
    for (const int32_t scale : {20000000, 2147483647, -2147483647}) {
        RGameProject p;
        p.settings.scale = scale;
        p.settings.show_loading_bar = false;
        const CStream data = write_game_data(p, 7);
        // The data is placed after kGameDataOffset zero bytes, the same layout as the game files
        // above.
        std::vector<uint8_t> file(size_t(kGameDataOffset), 0);
        file.insert(file.end(), data.bytes().begin(), data.bytes().end());
        const std::string path = dir / ("scale" + std::to_string(scale));
        write_file(path, file);
        const RunResult r = run(kRunner + " '" + path + "' --headless --frames 3", dir);
        // Status 2, the fatal missing-room error, shows the window was made before the game ended.
        EXPECT_EQ(r.status, 2) << scale << "\n" << r.output;
        EXPECT_NE(r.output.find("Unexisting room number: 0"), std::string::npos) << r.output;
    }
}

} // namespace
