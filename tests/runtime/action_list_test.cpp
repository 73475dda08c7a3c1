// Action lists as small programs: blocks, questions with else, repeat, exit, applies-to and the
// relative option.
#include "tests/runtime/event_fixture.h"

#include "runner/loading/stream.h"

using runtime_test::log_text;
using runtime_test::World;

namespace {

// Compiles at once and reports the failing text, so a bad case shows which code broke.
CAction code(const std::string& text) {
    CAction a = CAction::code_action(text);
    EXPECT_TRUE(a.compile()) << text;
    return a;
}
CAction act(const char* name) {
    return code(std::string("log('") + name + "')");
}
// A question that logs "q" and answers as given.
CAction ask(bool answer, bool invert = false) {
    CAction a = code(std::string("log('q'); return ") + (answer ? "1" : "0"));
    a.m_is_question = true;
    a.m_not = invert;
    return a;
}
// An action with only its kind set, used for block ends, else and exit.
CAction kind(int k) {
    CAction a;
    a.m_kind = k;
    return a;
}
// The repeat count travels as the first argument value.
CAction repeat(double times) {
    CAction a = kind(action_repeat);
    a.m_argument_count = 1;
    a.m_argument_values[0] = RValue(times);
    return a;
}

struct ListCase {
    const char* name;
    // make builds each case's list fresh, since running a list may change it.
    CActionList (*make)();
    const char* expected;
};

} // namespace

class runtime_action_list : public World {};

TEST_F(runtime_action_list, StructuredStatements) {
    const ListCase cases[] = {
        {"false question runs the else branch",
         [] {
             CActionList v;
             v.push_back(ask(false));
             v.push_back(act("A"));
             v.push_back(kind(action_else));
             v.push_back(act("B"));
             return v;
         },
         "q B "},
        {"true question skips the else branch",
         [] {
             CActionList v;
             v.push_back(ask(true));
             // A true question runs only the next action; its else branch is skipped and C then
             // runs as usual.
             v.push_back(act("A"));
             v.push_back(kind(action_else));
             v.push_back(act("B"));
             v.push_back(act("C"));
             return v;
         },
         "q A C "},
        {"not inverts",
         [] {
             CActionList v;
             v.push_back(ask(true, true));
             v.push_back(act("A"));
             return v;
         },
         "q "},
        {"nested question skipped with its else",
         [] {
             CActionList v;
             v.push_back(ask(false));
             // The false outer question skips its one following action, which is the inner
             // question together with A, its else and B, so no second q and only C runs.
             v.push_back(ask(true));
             v.push_back(act("A"));
             v.push_back(kind(action_else));
             v.push_back(act("B"));
             v.push_back(act("C"));
             return v;
         },
         "q C "},
        {"repeat asks three times and continues after the else",
         [] {
             CActionList v;
             // Repeat applies to the next action, here the question with its else branch, so the
             // pair runs three times before C.
             v.push_back(repeat(3));
             v.push_back(ask(false));
             v.push_back(act("A"));
             v.push_back(kind(action_else));
             v.push_back(act("B"));
             v.push_back(act("C"));
             return v;
         },
         "q B q B q B C "},
        {"repeat rounds its count; zero or less runs nothing",
         [] {
             CActionList v;
             // 1.6 rounds to 2, so A runs twice; -2 runs B no times.
             v.push_back(repeat(1.6));
             v.push_back(act("A"));
             v.push_back(repeat(-2));
             v.push_back(act("B"));
             v.push_back(act("C"));
             return v;
         },
         "A A C "},
        {"exit inside a block ends the list",
         [] {
             CActionList v;
             v.push_back(kind(action_begin_block));
             v.push_back(act("A"));
             // Exit ends the whole list, not only the block, so neither B nor C runs.
             v.push_back(kind(action_exit));
             v.push_back(act("B"));
             v.push_back(kind(action_end_block));
             v.push_back(act("C"));
             return v;
         },
         "A "},
        {"exit inside a skipped block does nothing",
         [] {
             CActionList v;
             v.push_back(ask(false));
             // The false question skips the whole nested block, the exit inside it included.
             v.push_back(kind(action_begin_block));
             v.push_back(kind(action_begin_block));
             v.push_back(kind(action_exit));
             v.push_back(kind(action_end_block));
             v.push_back(kind(action_end_block));
             v.push_back(act("C"));
             return v;
         },
         "q C "},
        {"stray end and else do nothing; an open block runs to the end",
         [] {
             CActionList v;
             // The stray end and else are ignored, and a block never closed runs to the end of the
             // list.
             v.push_back(kind(action_end_block));
             v.push_back(kind(action_else));
             v.push_back(kind(action_begin_block));
             v.push_back(act("A"));
             return v;
         },
         "A "},
        {"a question past the end and a repeat of nothing",
         [] {
             CActionList v;
             v.push_back(act("A"));
             v.push_back(repeat(2));
             return v;
         },
         "A "},
    };
    CInstance self(100001, 0, 0, -1);
    for (const ListCase& c : cases) {
        log_text().clear();
        CActionList list = c.make();
        execute_action_list(list, &self, &self);
        EXPECT_EQ(log_text(), c.expected) << c.name;
    }
}

TEST_F(runtime_action_list, AppliesToSelfOtherAndObjects) {
    int parent = add_object();
    int child = add_object(parent);
    int lonely = add_object();
    CInstance* a = instance_append(parent, 0, 0);
    CInstance* b = instance_append(child, 0, 0);
    CInstance* gone = instance_append(child, 0, 0);
    gone->m_destroyed = true;
    // Takes the action by value and returns a copy marked with the given target.
    auto applied = [](CAction x, int target) {
        x.m_has_applies_to = true;
        x.m_applies_to = target;
        return x;
    };
    CActionList list;
    list.push_back(applied(code("log(id - 100000)"), parent)); // the family, destroyed skipped
    list.push_back(applied(code("log(id - 100000)"), kTargetOther));
    CAction q = code("log(id - 100000); return id == 100001");
    q.m_is_question = true;
    list.push_back(applied(std::move(q), parent)); // stops at the first false
    list.push_back(act("all-true"));
    CAction none = ask(false, true);
    list.push_back(applied(std::move(none), lonely)); // no instances: true, inverted: false
    list.push_back(act("never"));
    // a is self and b is other; instance ids here start at 100001, so log(id - 100000) prints 1
    // for a and 2 for b.
    execute_action_list(list, a, b);
    EXPECT_EQ(log_text(), "1 2 2 1 2 ");
}

TEST_F(runtime_action_list, RelativeOnlyWhenTheActionMayBeRelative) {
    // Registration is guarded so running the test again does not register the function twice.
    if (function_index("log_relative") < 0)
        register_function(
            "log_relative",
            [](CInstance*, CInstance*, int, RValue&, RValue*) {
                log_text() += argument_relative() ? "rel " : "abs ";
            },
            0);
    CAction f;
    f.m_execution = exec_function;
    f.m_function = function_index("log_relative");
    f.m_relative = true;
    CActionList list;
    list.push_back(std::move(f));
    CInstance self(100001, 0, 0, -1);
    // Relative is set but the action may not be relative, so the function sees abs; the second run
    // allows it and sees rel.
    execute_action_list(list, &self, &self);
    list[0].m_may_be_relative = true;
    execute_action_list(list, &self, &self);
    list[0].m_function = -1; // not found at load: does nothing
    execute_action_list(list, &self, &self);
    EXPECT_EQ(log_text(), "abs rel ");
}

TEST_F(runtime_action_list, CodeActionsSeeTheirArgumentsAndRestoreTheCallers) {
    // The caller's argument0 is set to 7 so the test can check it returns afterwards.
    script_arguments()[0] = RValue(7.0);
    CAction a = code("log(argument0); log(argument1)");
    a.m_argument_count = 2;
    a.m_argument_values[0] = RValue(3.0);
    a.m_argument_values[1] = RValue("four");
    CActionList list;
    list.push_back(std::move(a));
    CInstance self(100001, 0, 0, -1);
    execute_action_list(list, &self, &self);
    EXPECT_EQ(log_text(), "3 four ");
    // After the list runs, argument0 is back to the caller's 7.
    EXPECT_EQ(script_arguments()[0].real(), 7);
}

TEST_F(runtime_action_list, ARoomChangeSkipsTheRestOfTheList) {
    if (function_index("request_stop") < 0)
        register_function(
            "request_stop",
            [](CInstance*, CInstance*, int, RValue&, RValue*) { pending_command() = 2; }, 0);
    CActionList list;
    list.push_back(code("log('A'); request_stop(); log('B')")); // running code finishes
    list.push_back(act("C"));
    CInstance self(100001, 0, 0, -1);
    // The code that asked for a stop still finishes and logs B, but C is skipped and the call
    // returns false.
    EXPECT_FALSE(execute_action_list(list, &self, &self));
    EXPECT_EQ(log_text(), "A B ");
}

TEST_F(runtime_action_list, LibraryInitialisationCode) {
    CStream s;
    // 500 and a count of 3 head three code strings: one that logs, an empty one, and one that
    // cannot compile.
    s.write_int(500);
    s.write_int(3);
    s.write_string("log('init')");
    s.write_string("");
    s.write_string("log(");
    s.seek(0);
    ASSERT_TRUE(load_library_init_code(s));
    run_library_init_code();
    EXPECT_EQ(log_text(), "init ");
    EXPECT_TRUE(error_aborted()); // the compile failure is fatal
    // rfind from position 0 checks that the message begins with this prefix.
    EXPECT_EQ(error_last().rfind("COMPILATION ERROR in library initialization code\r", 0), 0u);
    // Clearing the stored code keeps later tests from running it.
    clear_library_init_code();

    CStream wrong;
    // A header of 499 in place of 500 makes loading fail.
    wrong.write_int(499);
    wrong.seek(0);
    EXPECT_FALSE(load_library_init_code(wrong));
}
