// Scripts: the stored record, compilation of the list, and calls from code with arguments,
// results, nesting and recursion.
#include "runner/loading/stream.h"
#include "runner/resources/script_resource.h"
#include "tests/resources/script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// define replaces the whole script list and then compiles it, returning what the compile step
// returns.
class resources_script : public resource_test::CodeTest {
  protected:
    // Puts the scripts into slots 0, 1, ... (a null text leaves the slot empty) and compiles.
    bool define(const std::vector<std::pair<const char*, const char*>>& scripts) {
        script_list_clear();
        for (size_t i = 0; i < scripts.size(); ++i) {
            const auto& [name, text] = scripts[i];
            // A null text leaves the slot empty, but the slot still counts, so later scripts keep
            // their indices.
            script_set(int(i), text ? std::make_unique<CScript>(text) : nullptr, name);
        }
        return compile_scripts();
    }
};

TEST_F(resources_script, RecordKeepsTheTextScrambled) {
    const std::string text = "return argument0 + 1; // plain words";
    CScript script(text);
    CStream s;
    script.write(s);
    const std::string stored(s.bytes().begin(), s.bytes().end());
    // The comment text of the script cannot be found in the stored bytes.
    EXPECT_EQ(stored.find("plain words"), std::string::npos);
    s.seek(0);
    CScript back;
    ASSERT_TRUE(back.read(s));
    EXPECT_EQ(back.text(), text);
    // Reading a record restores only the text; compiled code appears only after compile_scripts.
    EXPECT_EQ(back.code(), nullptr); // absent until compiled

    // The block inflates to the scrambled string primitive.
    s.seek(4);
    // Reading starts at offset 4, skipping the record's first four bytes; the compressed block
    // follows them.
    CStream block = s.read_compressed();
    // The seed and the two zeros match those that scramble_plain uses in the next test.
    unscramble_plain(block, kScriptScrambleSeed, 0, 0);
    EXPECT_EQ(block.read_string(), text);
}

TEST_F(resources_script, DamagedRecordsFailTheList) {
    // Builds a list with one present script named "scr", then its version, then the given block
    // compressed.
    const auto list_with = [](int32_t version, const std::vector<uint8_t>& block) {
        CStream s;
        s.write_int(kScriptListVersion);
        s.write_int(1);
        s.write_bool(true);
        s.write_string("scr");
        s.write_int(version);
        s.write_compressed(block);
        s.seek(0);
        return s;
    };
    CStream plain;
    plain.write_string("x = 1");
    scramble_plain(plain, kScriptScrambleSeed, 0, 0);
    // 400 is accepted as a script version, and 401 is refused with false.
    CStream good = list_with(400, plain.bytes());
    EXPECT_TRUE(read_script_list(good));
    CStream version = list_with(401, plain.bytes());
    EXPECT_FALSE(read_script_list(version));
    // A string length running past the block.
    CStream longer = list_with(400, {200, 0, 0, 0, 'a'});
    EXPECT_FALSE(read_script_list(longer));
    // An empty block is a script without source.
    CStream empty = list_with(400, {});
    ASSERT_TRUE(read_script_list(empty));
    // The empty block still gives a present script in slot 0, with an empty text.
    EXPECT_EQ(script_get(0)->text(), "");
}

TEST_F(resources_script, ListWritesAndReadsBackWithEmptySlots) {
    // Slot 1 is empty with an empty name, so it is written as a gap and read back as one.
    ASSERT_TRUE(define({{"first", "return 1"}, {"", nullptr}, {"third", "return 3"}}));
    CStream s;
    write_script_list(s);
    script_list_clear();
    s.seek(0);
    ASSERT_TRUE(read_script_list(s));
    EXPECT_EQ(s.remaining(), 0u);
    ASSERT_EQ(script_count(), 3);
    EXPECT_FALSE(script_exists(1));
    EXPECT_EQ(script_get(2)->text(), "return 3");
    // find_script returns a slot by name, and -1 for a name no slot has.
    EXPECT_EQ(find_script("third"), 2);
    EXPECT_EQ(find_script("second"), -1);
}

TEST_F(resources_script, CallsWithArgumentsAndResults) {
    ASSERT_TRUE(define({
        {"scr_add", "return argument0 + argument1"},
        {"scr_rest", "var i, s; s = 0; for (i = 2; i < 16; i += 1) s += argument[i]; return s"},
        {"scr_twice", "return scr_add(argument0, argument0) * 2"}, // scripts calling scripts
        {"scr_fact", "if (argument0 <= 1) return 1; return argument0 * scr_fact(argument0 - 1)"},
        {"scr_concat", "return argument0 + \"-\" + argument1"},
    }));
    struct Case {
        const char* code;
        RValue expected;
    };
    // Arguments that are not passed read as 0, so scr_rest(1, 2, 3, 4) adds only 3 and 4 to get 7.
    // script_execute(0, 1) runs scr_add with 1 and 0. The value 1.6 rounds to script 2, and 7 is
    // past the five scripts.
    const Case cases[] = {
        {"scr_add(2, 3)", 5.0},
        {"scr_rest(1, 2)", 0.0}, // argument2..15 are 0
        {"scr_rest(1, 2, 3, 4)", 7.0},
        {"scr_twice(5)", 20.0},
        {"scr_fact(10)", 3628800.0},
        {"scr_concat(\"a\", \"b\")", "a-b"},
        {"script_execute(scr_add, 4, 5)", 9.0},
        {"script_execute(0, 1)", 1.0},
        {"script_exists(scr_rest)", 1.0},
        {"script_exists(1.6)", 1.0}, // rounded
        {"script_exists(7)", 0.0},
        {"script_get_name(scr_twice)", "scr_twice"},
        {"script_name(-1)", "<undefined>"},
        {"script_get_text(scr_add)", "return argument0 + argument1"},
        {"script_get_text(99)", ""},
    };
    // Kind, number and text are all compared, so a string result cannot pass where a number is
    // expected.
    for (const Case& c : cases) {
        const RValue v = eval(c.code);
        EXPECT_EQ(v.kind(), c.expected.kind()) << c.code << " " << v.str() << " " << error;
        EXPECT_EQ(v.real(), c.expected.real()) << c.code;
        EXPECT_EQ(v.str(), c.expected.str()) << c.code;
    }
}

TEST_F(resources_script, CallerArgumentsSurviveACall) {
    ASSERT_TRUE(define({
        {"scr_inner", "argument0 = 100; return argument1"},
        {"scr_outer",
         "var r; r = scr_inner(7); return string(argument0) + string(argument1) + string(r)"},
    }));
    // The assignment to argument0 in scr_inner leaves the caller's 1 and 2 unchanged, and the
    // argument1 that scr_inner returns is 0 because only one argument was passed: the result is
    // "1" + "2" + "0".
    EXPECT_EQ(str("scr_outer(1, 2)"), "120");
    EXPECT_EQ(str("script_execute(scr_outer, 3, 4)"), "340");
}

TEST_F(resources_script, ErrorsInsideScriptsNameTheScript) {
    ASSERT_TRUE(define({
        {"scr_bad", "return undefined_variable_here"},
        {"scr_calls_bad", "return scr_bad()"},
        {"scr_forever", "return scr_forever(argument0 + 1)"},
    }));
    EXPECT_FALSE(run("x = scr_calls_bad()"));
    // The error text begins with the outer script's heading and then the inner one's, each ended
    // by "\r".
    EXPECT_EQ(error.rfind("In script scr_calls_bad:\rIn script scr_bad:\r", 0), 0u) << error;
    EXPECT_NE(error.find("undefined_variable_here"), std::string::npos) << error;

    // Recursion without end stops with a clear error instead of overflowing the stack.
    EXPECT_FALSE(run("x = scr_forever(0)"));
    EXPECT_NE(error.find("Calls nested too deeply.\rIn script scr_forever:\r"), std::string::npos)
        << error.substr(0, 200);

    // script_execute reports through the action error routine and goes on.
    EXPECT_EQ(str("script_execute(scr_bad)"), "ERROR");
    EXPECT_EQ(last_action_error().rfind("In script scr_bad:\r", 0), 0u) << last_action_error();
    reset_error_state();
    // A script index that does not exist gives 0 and reports its message as an action error.
    EXPECT_EQ(real("script_execute(12)"), 0);
    EXPECT_EQ(last_action_error(), "Trying to execute non-existing script.");
}

TEST_F(resources_script, CompileErrorStopsPreparationAndNamesTheScript) {
    EXPECT_FALSE(
        define({{"scr_ok", "return 1"}, {"scr_broken", "x = = 2"}, {"scr_later", "return 3"}}));
    // The first compile failure aborts: scr_ok keeps its code, while scr_broken and scr_later get
    // none.
    EXPECT_TRUE(error_aborted());
    EXPECT_EQ(error_last().rfind("COMPILATION ERROR in Script: scr_broken\r", 0), 0u)
        << error_last();
    EXPECT_NE(script_get(0)->code(), nullptr);
    EXPECT_EQ(script_get(1)->code(), nullptr);
    EXPECT_EQ(script_get(2)->code(), nullptr); // nothing after the first failure
}

TEST_F(resources_script, ScriptNamesComeBeforeBuiltIns) {
    // A script named like a built-in function is the one that code calls.
    ASSERT_TRUE(define({{"abs", "return \"mine\""}}));
    // Name lookup tries the scripts before the built-in functions, so "abs" returns the script's
    // string.
    EXPECT_EQ(str("abs(-3)"), "mine");
}

} // namespace
