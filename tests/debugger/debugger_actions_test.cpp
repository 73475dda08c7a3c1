// The debugger's actions on its own state: the watch grid's rows, the watch files, the
// local-variables slots and the scripted commands it accepts.
#include <gtest/gtest.h>

#include "runner/debugger/debugger_actions.h"
#include "runner/debugger/debugger_commands.h"
#include "runner/debugger/debugger_state.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Each test starts from a reset debugger marked as existing and visible, with its own new
// temporary folder; the state is reset again in TearDown so nothing left by one test reaches the
// next.
class DebuggerActions : public ::testing::Test {
  protected:
    void SetUp() override {
        debugger_state().reset();
        debugger_state().exists = debugger_state().visible = true;
        // mkdtemp replaces the trailing XXXXXX of the buffer in place, so it needs the string's
        // own writable data; a null result ends SetUp through the ASSERT.
        std::string name = (fs::temp_directory_path() / "debugger-test-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(name.data()));
        m_dir = name;
    }
    void TearDown() override {
        debugger_state().reset();
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during TearDown.
        fs::remove_all(m_dir, ignored);
    }

    static std::vector<std::string> expressions() {
        std::vector<std::string> list;
        for (const RWatch& w : debugger_state().watches)
            list.push_back(w.expression);
        return list;
    }
    // Binary mode writes the content byte for byte, so line ends and embedded NUL bytes reach the
    // file exactly as given.
    std::string file(const std::string& name, const std::string& content) const {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Reads in binary so the "\r\n" line ends written by watch_save are compared as they are.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_dir;
};

using List = std::vector<std::string>;

} // namespace

// row_count is two more than the number of watches: 2 with none, 5 with three; rows count from 1,
// so row i is watch i and row size()+1 is the empty row.
TEST_F(DebuggerActions, GridKeepsOneEmptyRowBelowTheWatches) {
    RDebuggerState& d = debugger_state();
    EXPECT_EQ(d.row_count(), 2);
    // On the empty row Delete does nothing and Change is Add: nothing without a text.
    watch_delete(1);
    // Neither an empty answer nor a cancelled one adds anything on the empty row.
    watch_change(1, std::string());
    watch_change(1, std::nullopt);
    EXPECT_EQ(d.row_count(), 2);
    // Change on the empty row adds "a" as the first watch.
    watch_change(1, std::string("a"));
    watch_add(std::string("b"));
    watch_add(std::string()); // an empty answer adds nothing
    watch_add(std::nullopt);
    watch_add(std::string("c"));
    EXPECT_EQ(expressions(), (List{"a", "b", "c"}));
    EXPECT_EQ(d.row_count(), 5);
    // Change keeps a cancelled box's row and takes an empty answer as it is.
    watch_change(2, std::nullopt);
    watch_change(3, std::string());
    EXPECT_EQ(expressions(), (List{"a", "b", ""}));
    // Deleting row 1 removes "a" and moves the later watches up one row.
    watch_delete(1);
    EXPECT_EQ(expressions(), (List{"b", ""}));
    // Two watches remain, so 2 + 2 rows.
    watch_delete(9); // beyond the grid
    EXPECT_EQ(d.row_count(), 4);
    watch_clear();
    EXPECT_EQ(d.row_count(), 2);
}

// Each expression is written with "\r\n" after it, the last one included; an empty string from
// watch_save or watch_load means success.
TEST_F(DebuggerActions, WatchFilesHoldOneExpressionPerLine) {
    watch_add(std::string("score"));
    watch_add(std::string("x + 1"));
    const std::string saved = (m_dir / "saved.txt").string();
    EXPECT_EQ(watch_save(saved), "");
    EXPECT_EQ(read(saved), "score\r\nx + 1\r\n");

    // Loading appends to the watches there are: every line, empty ones too, either line end,
    // and no extra line for the final line break.
    EXPECT_EQ(watch_load(file("mixed.txt", "a\n\nb\r\nc")), "");
    EXPECT_EQ(expressions(), (List{"score", "x + 1", "a", "", "b", "c"}));
    watch_clear();
    // A saved file loads back to the same list after a clear.
    EXPECT_EQ(watch_load(saved), "");
    EXPECT_EQ(expressions(), (List{"score", "x + 1"}));
}

TEST_F(DebuggerActions, DamagedOrMissingWatchFilesLoadWhatTheyCanAndSaySo) {
    watch_add(std::string("kept"));
    // The length 8 is needed because the content holds a NUL byte, which a plain char pointer
    // would end at; the line "b\0c" is the one skipped.
    const std::string damaged = file("damaged.txt", std::string("a\nb\0c\nd\n", 8));
    EXPECT_EQ(watch_load(damaged), "The file " + damaged + " is damaged: 1 line was skipped.");
    EXPECT_EQ(expressions(), (List{"kept", "a", "d"}));

    // A missing file gives a message and leaves the watches untouched.
    const std::string missing = (m_dir / "missing.txt").string();
    EXPECT_NE(watch_load(missing), "");
    EXPECT_EQ(expressions(), (List{"kept", "a", "d"}));
    // A folder that does not exist makes the save fail with a message.
    EXPECT_NE(watch_save((m_dir / "no-folder" / "x.txt").string()), "");
}

TEST_F(DebuggerActions, LocalVariableSlotsAreReusedWhenHiddenAndLimited) {
    auto& slots = debugger_state().locals;
    show_local_variables(std::nullopt); // cancelled: nothing
    EXPECT_TRUE(slots.empty());
    // A number is taken as an instance id and the object name is filled with hashes; a name with
    // no instance gives id -1 and the text below.
    show_local_variables(std::string("12"));
    show_local_variables(std::string("obj_ball"));
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].instance_id, 12);
    EXPECT_EQ(slots[0].object_name, "##########");
    EXPECT_EQ(slots[0].window.caption, "Local Variables for 12");
    EXPECT_EQ(slots[1].instance_id, -1);
    EXPECT_EQ(slots[1].object_name, "obj_ball");
    EXPECT_EQ(slots[1].window.text, "NO SUCH INSTANCE EXISTS");

    // A hidden window's slot is taken by the next request.
    slots[0].window.visible = false;
    show_local_variables(std::string("obj_wall"));
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].object_name, "obj_wall");
    EXPECT_TRUE(slots[0].window.visible);

    // Fills every slot up to kMaxLocalWindows with requests for instance 7.
    while (slots.size() < kMaxLocalWindows)
        show_local_variables(std::string("7"));
    show_local_variables(std::string("8")); // the 101st is not opened
    EXPECT_EQ(slots.size(), kMaxLocalWindows);
    EXPECT_EQ(slots.back().instance_id, 7);
}

TEST_F(DebuggerActions, InformationWindowsAreMadeOnceWithTheirCaptions) {
    RDebuggerState& d = debugger_state();
    // Showing a hidden window again makes it visible; the instances window starts with its header
    // lines only.
    show_messages();
    d.messages.visible = false;
    show_messages();
    show_instances();
    show_global_variables();
    EXPECT_EQ(d.messages.caption, "Messages");
    EXPECT_TRUE(d.messages.visible);
    EXPECT_EQ(d.instances.caption, "All Instances");
    EXPECT_EQ(d.globals.caption, "Global Variables");
    EXPECT_EQ(d.instances.text, "   Id     Object Name    Sprite Name\r\n"
                                "____________________________________\r\n");
}

// Each case gives a command name, its argument text and whether the script reader accepts the
// line: pause takes no argument, watch_change needs a row and an expression, watch_delete a row
// and watch_load a file, while speed accepts any text at this stage; unknown names and the empty
// name are refused.
TEST(debugger_commands, ScriptLinesAreCheckedWhenTheScriptIsRead) {
    const struct {
        const char* name;
        const char* text;
        bool accepted;
    } cases[] = {
        {"pause", "", true},           {"pause", "now", false},
        {"watch_add", "", true},       {"watch_add", "x + 1", true},
        {"watch_change", "2 y", true}, {"watch_change", "y", false},
        {"watch_delete", "1", true},   {"watch_delete", "", false},
        {"watch_load", "", false},     {"speed", "abc", true},
        {"log", "watches", true},      {"hide", "", false},
        {"resume", "", false},         {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(debugger_command_accepts(c.name, c.text), c.accepted) << c.name << " " << c.text;
}
