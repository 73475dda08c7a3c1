// Whole projects through the real tamberlo: build -> dump -> build gives the same game data,
// malformed project files name the file and the field, and exec --project sees the resources.
#include "runner/loading/whole_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The path to the real tamberlo binary is put together at compile time from the build directory,
// so every test runs the tool as a separate process rather than calling into it.
const std::string kTamberlo = TEST_BINARY_DIR "/tools/tamberlo/tamberlo";
// Each entry directly under this directory is built as a whole project by the round-trip test, and
// "format-sample" is also the base that the other tests copy and alter.
const fs::path kExamples = TEST_SOURCE_DIR "/examples";

// Each test gets its own scratch directory; the helpers run tamberlo through the shell and keep
// only the output of the latest run.
class tamberlo_project : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id plus a per-process counter keeps names apart across concurrent test
        // processes and across tests in one process, for example pid 4321 on its third test gives
        // tamberlo-project-4321-2.
        m_dir = fs::temp_directory_path() /
                ("tamberlo-project-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++));
        fs::create_directories(m_dir);
    }
    // Removing the whole directory also clears the project copies, builds and dumps that a test
    // left behind, even when an assertion stopped it early.
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs tamberlo with the arguments; the exit status, with its output in m_output.
    int tamberlo(const std::string& arguments) {
        // The same output file is overwritten by each call, so m_output never mixes two runs.
        const std::string out = (m_dir / "output.txt").string();
        // The arguments go to the shell as they are, so callers wrap each path in single quotes
        // themselves; stderr is joined to stdout so error messages land in m_output too.
        const int raw = std::system((kTamberlo + " " + arguments + " >'" + out + "' 2>&1").c_str());
        // If the output file cannot be read, m_output is left empty rather than failing here.
        const auto text = read_file(out);
        m_output = text ? std::string(text->begin(), text->end()) : "";
        // A run that did not exit normally, such as one killed by a signal, gives -1, which no
        // test's expected 0 or 1 will match.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // A copy of the sample project with one file replaced.
    std::string sample_with(const std::string& file, const std::string& text) {
        // The copy always goes to the same place, and fs::copy without overwrite_existing reports
        // an error when a file already exists, so each caller removes the copy before calling
        // again.
        const fs::path copy = m_dir / "project";
        fs::copy(kExamples / "format-sample", copy, fs::copy_options::recursive);
        // The text replaces the whole file, so any field of the sample's version that it leaves
        // out is gone, not merged.
        std::ofstream(copy / file) << text;
        return copy.string();
    }

    // Building the project fails with the message in its output; the project is removed.
    void expect_build_refused(const std::string& project, const char* message) {
        // The status must be exactly 1, so a crash (-1) or a success (0) both fail the
        // expectation.
        EXPECT_EQ(tamberlo("build '" + project + "' -o '" + path("game") + "'"), 1);
        // The message is matched as a substring, so a case can give only the start of a longer
        // message, such as "must be one of".
        EXPECT_NE(m_output.find(message), std::string::npos) << m_output;
        // Removing the copy lets the next case's sample_with copy into the same path.
        fs::remove_all(project);
    }

    // A sample project with one file replaced, and what building it must say.
    struct RefusedFile {
        // Path relative to the project root, for example "objects/obj_wall.json".
        const char* file;
        std::string text;
        const char* message; // expected in the output
    };
    // Cases run one after another in the same scratch directory, each on a fresh copy of the
    // sample.
    void expect_each_refused(std::span<const RefusedFile> cases) {
        for (const RefusedFile& c : cases) {
            // The case's file text is shown with any failure, since several cases share a file
            // name.
            SCOPED_TRACE(c.text);
            expect_build_refused(sample_with(c.file, c.text), c.message);
        }
    }

    // Shared by every fixture instance in the process and bumped once in each SetUp.
    static inline int s_next = 0;
    fs::path m_dir;
    std::string m_output;
};

} // namespace

// Building, dumping that build to a directory and building the dump again must give identical
// bytes for every example project.
TEST_F(tamberlo_project, EveryExampleSurvivesDumpAndBuildByteForByte) {
    for (const fs::directory_entry& example : fs::directory_iterator(kExamples)) {
        const std::string name = example.path().filename().string();
        SCOPED_TRACE(name);
        const std::string first = path(name + ".game"), second = path(name + ".again");
        // Both builds use the same seed, so any randomness in the build cannot make the two
        // outputs differ.
        ASSERT_EQ(tamberlo("build '" + example.path().string() + "' -o '" + first + "' --seed 5"),
                  0)
            << m_output;
        ASSERT_EQ(tamberlo("dump '" + first + "' '" + path(name) + "'"), 0) << m_output;
        ASSERT_EQ(tamberlo("build '" + path(name) + "' -o '" + second + "' --seed 5"), 0)
            << m_output;
        // The two game files are compared as whole file contents.
        EXPECT_TRUE(read_file(first) == read_file(second));
    }
}

TEST_F(tamberlo_project, MalformedFilesNameTheFileAndTheField) {
    // Each expected message starts with the file's name and then the path of the offending field,
    // with array indices, for example events[0].actions[0].code.
    const RefusedFile cases[] = {
        {"objects/obj_wall.json", R"({"sprite": "spr_nothing"})",
         "obj_wall.json: sprite: no sprite is named spr_nothing"},
        {"objects/obj_wall.json", R"({"depth": "deep"})",
         "obj_wall.json: depth: must be an integer"},
        {"objects/obj_wall.json", R"({"colour": 3})", "obj_wall.json: colour: is not a field"},
        {"objects/obj_wall.json", R"({"events": [{"kind": "jump"}]})",
         "obj_wall.json: events[0].kind: must be one of"},
        {"objects/obj_wall.json", R"({"events": [{"kind": "step", "actions": [{"code": 1}]}]})",
         "obj_wall.json: events[0].actions[0].code: must be a string"},
        {"objects/obj_wall.json", R"({"events": [{"kind": "collision"}]})",
         "events[0].object: a collision event needs"},
        {"objects/obj_wall.json",
         R"({"events": [{"kind": "draw", "actions": [{"kind": 0, "execution": 1, "function": "no_such"}]}]})",
         "events[0].actions[0].function: no function is named no_such"},
        {"objects/obj_wall.json", R"({"events": [{"kind": "step", "actions": [{"kind": 9}]}]})",
         "events[0].actions[0].kind: must be from 0 to 7"},
        {"objects/obj_wall.json",
         R"({"events": [{"kind": "step", "actions": [{"kind": 0, "argument_count": 9}]}]})",
         "events[0].actions[0].argument_count: must be from 0 to 8"},
        {"objects/obj_wall.json",
         R"({"events": [{"kind": "step", "actions": [{"code_file": "missing.tbs"}]}]})",
         "events[0].actions[0].code_file: cannot read missing.tbs"},
        {"rooms/rm_end.json", R"({"instances": [{"object": "obj_nobody"}]})",
         "rm_end.json: instances[0].object: no object is named obj_nobody"},
        {"rooms/rm_end.json", R"({"views": [{}, {}, {}, {}, {}, {}, {}, {}, {}]})",
         "rm_end.json: views[8]: a room has at most 8 views"},
        {"rooms/rm_end.json", R"({"tiles": [{"id": -4}]})",
         "rm_end.json: tiles[0].id: must be above 0"},
        {"rooms/rm_end.json", R"([1, 2])", "rm_end.json: is not a JSON object"},
    };
    expect_each_refused(cases);
}

// What the runner would refuse or misread at start-up, refused at build time: names code cannot
// reach (a sprite named x reads the instance's x), names used twice, instance ids used twice,
// constants the runner rejects and rooms of the room order that do not exist.
TEST_F(tamberlo_project, NamesIdsConstantsAndRoomOrderAreCheckedAsTheRunnerChecksThem) {
    // The JSON object is left open on purpose, so each case appends its own last fields and the
    // closing brace.
    const std::string game = R"({"game_id": 1201, "settings": {"show_loading_bar": false}, )";
    // The lambda puts ball_speed at constants[0] and the constant under test at constants[1],
    // which is why every constant message names index 1; for example constant("2x", "1") ends in
    // {"name": "2x", "value": "1"}]}.
    auto constant = [&](const char* name, const char* value) {
        return game + R"("constants": [{"name": "ball_speed", "value": "4"}, {"name": ")" + name +
               R"(", "value": ")" + value + R"("}]})";
    };
    // The spr_ball, bg_floor and spr_wall cases rename one resource to a name the sample already
    // uses, and the rm_end case gives two instances the same id, which the second one (index 1) is
    // blamed for.
    const RefusedFile cases[] = {
        {"sprites/spr_wall.json", R"({"name": "x"})",
         "spr_wall.json: name: x is the name of a built-in variable"},
        {"sprites/spr_wall.json", R"({"name": "sin"})",
         "spr_wall.json: name: sin is the name of a built-in function"},
        {"sprites/spr_wall.json", R"({"name": "c_red"})",
         "spr_wall.json: name: c_red is the name of a built-in constant"},
        {"sprites/spr_wall.json", R"({"name": "while"})",
         "spr_wall.json: name: while is a word of the language"},
        {"sprites/spr_wall.json", R"({"name": "2fast"})",
         "spr_wall.json: name: 2fast is not a name"},
        {"sprites/spr_wall.json", R"({"name": "spr ball"})",
         "spr_wall.json: name: spr ball is not a name"},
        {"sprites/spr_wall.json", R"({"name": "spr_ball"})",
         "spr_wall.json: name: spr_ball is already the name of another resource"},
        {"objects/obj_wall.json", R"({"name": "bg_floor"})",
         "obj_wall.json: name: bg_floor is already the name of another resource"},
        {"scripts/spr_ball.tbs", "return 1;",
         "spr_ball.tbs: name: spr_ball is already the name of another resource"},
        {"scripts/scr_clamp.json", R"({"name": "spr_wall"})",
         "scr_clamp.json: name: spr_wall is already the name of another resource"},
        {"rooms/rm_end.json",
         R"({"index": 1, "instances": [{"object": "obj_ball", "id": 100100},
                                       {"object": "obj_ball", "id": 100100}]})",
         "rm_end.json: instances[1].id: 100100 is already the id of another instance"},
        {"game.json", constant("2x", "1"), "game.json: constants[1].name: 2x is not a name"},
        {"game.json", constant("speed_twice", "ball_speed *"),
         "game.json: constants[1].value: cannot be evaluated"},
        {"game.json", constant("speed_twice", "no_such_thing"),
         "game.json: constants[1].value: cannot be evaluated"},
        {"game.json", constant("speed_twice", "sin(ball_speed"),
         "game.json: constants[1].value: is not a valid expression"},
        {"game.json", game + R"("room_order": ["rm_start", "rm_nowhere"]})",
         "game.json: room_order[1]: no room is named rm_nowhere"},
        {"game.json", game + R"("room_order": [0, -1]})",
         "game.json: room_order[1]: must be a room slot from 0 or a room's name"},
        {"game.json", game + R"("room_order": [0, true]})",
         "game.json: room_order[1]: must be an integer"},
    };
    expect_each_refused(cases);
}

// Constants may use resources and the constants before them, and may call functions (which the
// build compiles but does not run); the room order may name rooms.
TEST_F(tamberlo_project, ConstantsUseEarlierNamesAndTheRoomOrderTakesNames) {
    // The build must accept a constant using a resource (bg_floor), one using earlier constants, a
    // name with spaces around it, and "rolled", which calls random and is then used by "after".
    const std::string project =
        sample_with("game.json",
                    R"json({"game_id": 1201, "settings": {"show_loading_bar": false}, "constants": [
              {"name": "ball_speed", "value": "4"}, {"name": "twice", "value": "ball_speed * 2"},
              {"name": " floor_plus ", "value": "bg_floor + twice"},
              {"name": "rolled", "value": "random(twice)"},
              {"name": "after", "value": "rolled + 1"}],
            "room_order": ["rm_end", 0]})json");
    // The build must succeed before its room order is read back through a dump.
    ASSERT_EQ(tamberlo("build '" + project + "' -o '" + path("game") + "'"), 0) << m_output;
    ASSERT_EQ(tamberlo("dump '" + path("game") + "' '" + path("dumped") + "'"), 0) << m_output;
    const auto bytes = read_file(path("dumped/game.json"));
    ASSERT_TRUE(bytes);
    const auto dumped = nlohmann::json::parse(bytes->begin(), bytes->end());
    // The room named rm_end comes back as slot 1 beside the plain slot 0, showing that names in
    // room_order are stored as room numbers.
    EXPECT_EQ(dumped["room_order"], nlohmann::json::array({1, 0}));
}

TEST_F(tamberlo_project, ExecWithAProjectNamesResourcesAndCallsScripts) {
    const std::string code = path("code.tbs");
    // The script uses a script, a constant, an object, a room and an object's parent, all of which
    // are defined only in the sample project.
    std::ofstream(code) << "show_debug_message(string(scr_clamp(12, 0, ball_speed)) + \" \" + "
                           "string(obj_wall) + \" \" + string(rm_end) + \" \" + "
                           "object_get_name(object_get_parent(obj_wall)))";
    ASSERT_EQ(
        tamberlo("exec --project '" + (kExamples / "format-sample").string() + "' '" + code + "'"),
        0)
        << m_output;
    // The expected values come from the sample: scr_clamp(12, 0, 4) gives 4, obj_wall is object 2,
    // rm_end is room 1, and obj_wall's parent is obj_solid.
    EXPECT_EQ(m_output, "4 2 1 obj_solid\n");
    // Without the project the names mean nothing.
    EXPECT_EQ(tamberlo("exec '" + code + "'"), 1);
}

// The game information's text comes from the file game.json names, goes into the game data as
// it stands, and comes back out of a dump (rich text as .rtf, plain text as .txt).
TEST_F(tamberlo_project, GameInformationTextGoesIntoTheGameAndBackOut) {
    // Each case pairs the text written to help.rtf with the file name the dump must give it back
    // under.
    const struct {
        std::string text;
        const char* dumped_as;
    } cases[] = {
        {R"({\rtf1{\colortbl ;\red255\green0\blue0;}\qc\cf1\b Help\b0\par Press F1.})",
         "game_information.rtf"},
        {"Arrow keys move.\nSpace jumps.\n", "game_information.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both cases write help.rtf, even the plain text, so the dump's choice of .rtf or .txt
        // must follow the text itself, not the name of the source file.
        const std::string project =
            sample_with("game.json", R"({"game_id": 1201, "game_information": "help.rtf"})");
        std::ofstream(fs::path(project) / "help.rtf") << c.text;
        const std::string first = path("first.game"), second = path("second.game");
        ASSERT_EQ(tamberlo("build '" + project + "' -o '" + first + "' --seed 3"), 0) << m_output;
        const std::string dumped = path("dumped");
        ASSERT_EQ(tamberlo("dump '" + first + "' '" + dumped + "'"), 0) << m_output;
        const auto text = read_file(dumped + "/" + c.dumped_as);
        ASSERT_TRUE(text);
        // The dumped text must match the source byte for byte.
        EXPECT_EQ(std::string(text->begin(), text->end()), c.text);
        // Rebuilding from the dump with the same seed must reproduce the first game exactly.
        ASSERT_EQ(tamberlo("build '" + dumped + "' -o '" + second + "' --seed 3"), 0) << m_output;
        EXPECT_TRUE(read_file(first) == read_file(second));
        // Both directories are removed so the next case can copy and dump into the same paths.
        fs::remove_all(project);
        fs::remove_all(dumped);
    }
}

TEST_F(tamberlo_project, GameInformationThatIsMissingOrDamagedIsRefused) {
    const struct {
        const char* field;
        const char* file_text; // written as help.rtf
        const char* message;
    } cases[] = {
        {R"("missing.rtf")", "", "game.json: game_information: cannot read missing.rtf"},
        {"7", "", "game.json: game_information: must be a string"},
        {R"("help.rtf")", R"({\rtf1 {\b open)",
         "game.json: game_information: help.rtf: the text ends inside a group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The field text is pasted in as a raw JSON value, so "7" becomes a number while the
        // others are strings.
        const std::string project = sample_with(
            "game.json", std::string(R"({"game_id": 1201, "game_information": )") + c.field + "}");
        // help.rtf is written in every case, even when game.json names another file or no file at
        // all.
        std::ofstream(fs::path(project) / "help.rtf") << c.file_text;
        expect_build_refused(project, c.message);
    }
}
