// The compile-error record, the action error routine and the error routine.
#include "tests/script/registry_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The fixture supplies ui, whose recorded forms and set answer the error-routine tests read and
// change.
class script_errors : public ErrorWatch {};

TEST_F(script_errors, CompileErrorsAreLocated) {
    struct Case {
        std::string source;
        bool expression;
        int position;
        std::string expected;
    };
    // The message gives the 1-based line and the position inside that line. A carriage return ends
    // a line, so in "a = 1\r\nb = c" position 12 (the c) is character 6 of the line "\nb = c". The
    // expression form prints the whole text but still counts the position within its line:
    // position 3 of "a\rb" reports 1.
    const Case cases[] = {
        // the line feed after a carriage return is the first character of the next line
        {"a = 1\r\nb = c", false, 12, "Error in code at line 2:\r   \nb = c\r\rat position 6: bad"},
        {"x = y", false, 5, "Error in code at line 1:\r   x = y\r\rat position 5: bad"},
        // positions are clamped to 1 .. length; an empty text gives position 0
        {"", false, 7, "Error in code at line 1:\r   \r\rat position 0: bad"},
        {"abc", false, -3, "Error in code at line 1:\r   abc\r\rat position 1: bad"},
        {"ab\rcd", false, 100, "Error in code at line 2:\r   cd\r\rat position 2: bad"},
        // a position on a carriage return already belongs to the next line
        {"ab\rcd\ref", false, 3, "Error in code at line 2:\r   cd\r\rat position 0: bad"},
        {"1 +", true, 3, "Error in expression:1 +\r position 3: bad"},
        {"a\rb", true, 3, "Error in expression:a\rb\r position 1: bad"},
    };
    for (const Case& c : cases) {
        clear_compile_error();
        EXPECT_FALSE(compile_error_set());
        compile_error(c.source, c.expression, c.position, "bad");
        EXPECT_TRUE(compile_error_set());
        EXPECT_EQ(compile_error_message(), c.expected);
    }
}

TEST_F(script_errors, OnlyTheFirstCompileErrorCounts) {
    // Once an error is set, later ones are dropped until clear_compile_error, and after clearing
    // the message is empty.
    clear_compile_error();
    compile_error("a b", false, 3, "first");
    compile_error("a b", false, 1, "second");
    EXPECT_EQ(compile_error_message(), "Error in code at line 1:\r   a b\r\rat position 3: first");
    clear_compile_error();
    EXPECT_EQ(compile_error_message(), "");
    compile_error("a b", false, 1, "second");
    EXPECT_EQ(compile_error_message(), "Error in code at line 1:\r   a b\r\rat position 1: second");
}

// These name callbacks return fixed text built from their numbers, so the expected messages can be
// written out in full.
std::string named_event(int type, int number) {
    return "Event " + std::to_string(type) + "/" + std::to_string(number);
}
std::string named_object(int index) {
    return "obj" + std::to_string(index);
}
std::string named_timeline(int index) {
    return "tl" + std::to_string(index);
}

TEST_F(script_errors, ActionErrorsNameThePlace) {
    // Errors stay hidden here, so only the recorded text and flags are compared.
    error_settings().show_errors = false;
    struct Case {
        REventContext context;
        bool fatal;
        bool with_names;
        std::string expected;
    };
    // Context fields are object, event type, event number and action. The action is printed one
    // higher, so 1 becomes "action number 2". For a time line the first field names it and the
    // number is the time step.
    const Case cases[] = {
        {{3, 8, 0, 1},
         false,
         true,
         "ERROR in\r\naction number 2\r\nof Event 8/0\r\nfor object obj3:\r\n\r\nboom"},
        // without resource names: the normal step event keeps its leading space
        {{0, 3, 0, 0},
         false,
         false,
         "ERROR in\r\naction number 1\r\nof  Step Event\r\nfor object <undefined>:\r\n\r\nboom"},
        {{0, 2, 7, 4},
         false,
         false,
         "ERROR in\r\naction number 5\r\nof Alarm Event for alarm 7\r\nfor object <undefined>:"
         "\r\n\r\nboom"},
        {{2, kTimeLineEventType, 15, 0},
         true,
         true,
         "FATAL ERROR in\r\naction number 1\r\nat time step 15\r\nof time line tl2:\r\n\r\nboom"},
    };
    for (const Case& c : cases) {
        reset_error_state();
        set_error_names(c.with_names ? RErrorNames{named_event, named_object, named_timeline}
                                     : RErrorNames{});
        event_context() = c.context;
        action_error("boom", c.fatal);
        EXPECT_EQ(error_last(), c.expected);
        EXPECT_TRUE(error_occurred());
        EXPECT_EQ(error_aborted(), c.fatal);
    }
    // The names are set back to empty so later tests see messages without resource names.
    set_error_names(RErrorNames{});
}

// The hooks are set with lambdas that capture nothing, so they count their calls through these
// globals.
int g_fatal_calls = 0;
int g_clear_calls = 0;

TEST_F(script_errors, ErrorRoutineFollowsSettingsAndChoice) {
    using platform::ErrorChoice;
    set_fatal_error_hook([] { ++g_fatal_calls; });
    set_clear_input_hook([] { ++g_clear_calls; });
    struct Case {
        const char* what;
        bool show, abort_on_all, fatal;
        ErrorChoice answer;
        bool form_shown, form_fatal, aborted;
    };
    // A form appears only when show is set. It is fatal when the error is fatal or abort_on_all is
    // set. The run aborts when the error is fatal, when the player chooses abort, or when
    // abort_on_all is set even with the form hidden. The fatal hook runs once exactly when
    // aborted, and the clear-input hook runs once every time.
    const Case cases[] = {
        {"ignored", true, false, false, ErrorChoice::ignore, true, false, false},
        {"aborted by the player", true, false, false, ErrorChoice::abort, true, false, true},
        {"fatal: no ignore button", true, false, true, ErrorChoice::ignore, true, true, true},
        {"abort on all errors", true, true, false, ErrorChoice::ignore, true, true, true},
        {"only recorded", false, false, false, ErrorChoice::abort, false, false, false},
        {"hidden but abort on all", false, true, false, ErrorChoice::ignore, false, false, true},
    };
    for (const Case& c : cases) {
        reset_error_state();
        ui->forms.clear();
        g_fatal_calls = g_clear_calls = 0;
        // The middle setting is the one the log test turns on.
        error_settings() = RErrorSettings{c.show, false, c.abort_on_all};
        ui->answer = c.answer;
        error_routine("message", c.fatal);
        ASSERT_EQ(ui->forms.size(), c.form_shown ? 1u : 0u) << c.what;
        if (c.form_shown) {
            EXPECT_EQ(ui->forms[0].fatal, c.form_fatal) << c.what;
        }
        EXPECT_EQ(error_aborted(), c.aborted) << c.what;
        EXPECT_EQ(g_fatal_calls, c.aborted ? 1 : 0) << c.what;
        EXPECT_EQ(g_clear_calls, 1) << c.what;
        EXPECT_TRUE(error_occurred()) << c.what;
        EXPECT_EQ(error_last(), "message") << c.what;
    }
    set_fatal_error_hook(nullptr);
    set_clear_input_hook(nullptr);
}

TEST_F(script_errors, NothingIsReportedAfterAnAbort) {
    // After an abort, a later error neither shows a form nor sets error_occurred, and the last
    // message stays as it was.
    error_routine("the end", true);
    ASSERT_TRUE(error_aborted());
    error_occurred() = false;
    error_routine("later", false);
    EXPECT_EQ(ui->forms.size(), 1u);
    EXPECT_FALSE(error_occurred());
    EXPECT_EQ(error_last(), "the end");
}

TEST_F(script_errors, ErrorVariablesAreSetAgainAfterAReset) {
    error_settings().show_errors = false;
    action_error("first", false);
    // Resetting error_occurred by hand does not stop the next action error from setting it and
    // replacing the last text.
    error_occurred() = false;
    action_error("second", false);
    EXPECT_TRUE(error_occurred());
    EXPECT_EQ(error_last().substr(error_last().size() - 10), "\r\n\r\nsecond");
}

TEST_F(script_errors, FormTextAccumulatesUntilCleared) {
    // Each message is added to the form text after a line of 43 underscores with a line feed on
    // each side. Its "\r\n" becomes "\n", and the text keeps growing until clear_error_form_text.
    const std::string separator = "\n" + std::string(43, '_') + "\n";
    error_routine("one\r\ntwo", false);
    error_routine("three", false);
    EXPECT_EQ(ui->forms.back().text, separator + "one\ntwo" + separator + "three");
    EXPECT_EQ(error_form_text(), ui->forms.back().text);
    clear_error_form_text();
    error_routine("four", false);
    EXPECT_EQ(ui->forms.back().text, separator + "four");
}

// The log lives in the current directory; run in a scratch one.
TEST_F(script_errors, LogIsReplacedOnceThenAppended) {
    namespace fs = std::filesystem;
    fs::path old_cwd = fs::current_path();
    // The process id keeps directories from parallel runs apart. The old directory is restored
    // before the scratch one is removed.
    fs::path dir = fs::temp_directory_path() / ("scriptlib_log_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    { std::ofstream("game_errors.log") << "from an earlier run\n"; }

    error_settings() = RErrorSettings{false, true, false};
    error_routine("first", false);
    error_routine("second\r\nline", false);

    std::stringstream content;
    content << std::ifstream("game_errors.log", std::ios::binary).rdbuf();
    // The first write of the run replaces the earlier file, and later ones append. Each message is
    // followed by three "\r\n".
    EXPECT_EQ(content.str(), "first\r\n\r\n\r\nsecond\r\nline\r\n\r\n\r\n");

    fs::current_path(old_cwd);
    fs::remove_all(dir);
}

} // namespace
