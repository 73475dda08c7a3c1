// Scripts, the language built-ins (script_execute, execute_string, execute_file, variable_*)
// and `with` over the room's instances.
#include "tests/script/core_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

using namespace core_test;

namespace {

// Expected output joins the lines printed by show_debug_message with '|', as in "1|0|0".
struct Case {
    const char* code;
    const char* output;
};

// All 16 argument slots are cleared before each case, so an argument written by one case (such as
// argument0 = 7) cannot leak into the next. SCOPED_TRACE names the code of a failing case.
void expect_outputs(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        for (int i = 0; i < 16; ++i)
            script_arguments()[i] = RValue();
        RunResult r = run(c.code);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.output, c.output);
    }
}

class script_core_calls : public ::testing::Test {
  protected:
    // Each test starts from reset_world and then defines these scripts. The script named sqrt
    // shows that scripts take precedence over built-ins of the same name.
    void SetUp() override {
        reset_world();
        ASSERT_TRUE(define_scripts({
            {"scr_set", "a = 5;"},
            {"scr_nothing", "var q;"},
            {"scr_add", "return argument0 + argument[1]"},
            {"scr_clobber", "argument0 = 99; return argument0"},
            {"scr_fact",
             "if (argument0 <= 1) return 1; return argument0 * scr_fact(argument0 - 1)"},
            {"scr_forever", "return scr_forever()"},
            {"scr_bad", "x = undefined_thing"},
            {"scr_outer", "scr_bad()"},
            {"scr_print", "show_debug_message(argument0); return 0"},
            {"scr_local", "var v; v = 1; return variable_local_exists(\"v\")"},
            {"sqrt", "return \"mine\""},
            {"scr_write5", "argument5 = 7; argument0 += argument0; return argument0"},
            {"scr_read5", "return argument5"},
            {"scr_write_more", "argument[7] = 4; argument9 += 2; self.argument11 = 1; "
                               "return argument7 + argument9 + argument11"},
            {"scr_read_more", "return argument7 + argument9 + argument11 + argument0"},
            {"scr_keeps_own", "argument9 = 1; scr_write_more(); return argument9 + argument7"},
            {"scr_depth", "if (argument0 <= 0) return 0; return 1 + scr_depth(argument0 - 1)"},
            {"scr_text",
             "if (argument0 <= 0) return \"\"; return \"ab\" + scr_text(argument0 - 1)"},
        }));
    }
    // Returns the name's position in test_scripts().names, which is the number script_execute is
    // given. An unknown name gives -1.
    static double index_of(const char* name) {
        const auto& n = test_scripts().names;
        for (size_t i = 0; i < n.size(); ++i)
            if (n[i] == name) return static_cast<double>(i);
        return -1;
    }
};

} // namespace

// scr_clobber writes 99 into its own argument0, while the caller's argument0 stays at 0.
// scr_fact(10) = 3628800 needs each recursion level to keep its own argument. In the "and" case
// both scripts print, 1 and then 0, before x prints 0.
TEST_F(script_core_calls, CallsAndArguments) {
    // scr_write5("ab") doubles its argument0 to "abab"; its argument5 = 7 ends with the call, so
    // scr_read5 and the caller both read 0, giving "abab00". The nested case gives 3 + (3 + 1) =
    // 7. scr_keeps_own keeps its own argument9 = 1 across the inner call and reads argument7 as 0,
    // giving 1. Then scr_read_more(2) gives 0 + 0 + 0 + 2 = 2.
    expect_outputs({
        {"x = scr_set(); show_debug_message(x)", "5"},
        {"x = scr_nothing(); show_debug_message(x)", "0"},
        {"show_debug_message(scr_add(2, 3))", "5"},
        {"argument0 = 7; x = scr_add(1, 2); show_debug_message(argument0)", "7"},
        {"x = scr_clobber(1); show_debug_message(x); show_debug_message(argument0)", "99|0"},
        {"show_debug_message(scr_fact(10))", "3628800"},
        {"show_debug_message(sqrt(4))", "mine"}, // scripts come before built-ins
        {"x = scr_print(1) and scr_print(0); show_debug_message(x)", "1|0|0"}, // both run
        {"show_debug_message(scr_local())", "0"}, // var locals are not instance variables
        // A call's arguments are its own: what it writes, given or not, ends with it.
        {"s = scr_write5(\"ab\"); show_debug_message(s + string(scr_read5()) + string(argument5))",
         "abab00"},
        {"argument1 = 3; show_debug_message(scr_add(argument1, scr_add(argument1, 1)))", "7"},
        // Whichever way a callee writes arguments it was not given, the next call reads 0.
        {"show_debug_message(scr_write_more()); show_debug_message(scr_read_more())", "7|0"},
        {"show_debug_message(scr_keeps_own()); show_debug_message(scr_read_more(2))", "1|2"},
        {"x = execute_string(\"argument12 = 5\"); show_debug_message(scr_read5() + argument12)",
         "0"},
    });
}

// Registers of deep calls span several blocks of the register stack; strings in them are
// let go when a call ends, and every call starts from fresh registers.
TEST_F(script_core_calls, DeepCallsAndStringResults) {
    // scr_depth(2500) nests 2501 calls without reaching the limit. scr_text(300) returns 600
    // characters carried back through 300 frames, and 600 + scr_depth(3) = 603.
    expect_outputs({
        {"show_debug_message(scr_depth(2000)); show_debug_message(scr_depth(2500))", "2000|2500"},
        {"show_debug_message(string_length(scr_text(300)) + scr_depth(3))", "603"},
        {"show_debug_message(scr_text(2) + string(scr_depth(1)))", "abab1"},
    });
}

// The stack limit holds on a thread other than the main one: a clean error, not a crash.
TEST_F(script_core_calls, EndlessRecursionOnAnotherThread) {
    // r is written only by the worker and read only after join(). The nesting limit must still
    // produce its message on this thread.
    RunResult r;
    std::thread worker([&r] { r = run("x = scr_forever()"); });
    worker.join();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("Calls nested too deeply.\r"), std::string::npos)
        << r.error.substr(0, 200);
}

// The run's result is the last value written to the code's result slot. scr_nothing only declares
// a var, so the caller's 1 stays. scr_set's own a = 5 leaves 5 there.
TEST_F(script_core_calls, ResultSlotOfCallStatements) {
    RunResult r = run("a = 1; scr_nothing();");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.result.real(), 1); // the script wrote nothing into the code's slot
    r = run("a = 1; scr_set();");
    EXPECT_EQ(r.result.real(), 5);
}

// rfind(prefix, 0) == 0 tests for a prefix. The error names the outer script, then the inner one,
// then the failing line. message_of gives the final reason.
TEST_F(script_core_calls, FailuresNameEveryScriptOutermostFirst) {
    RunResult r = run("scr_outer()");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(
        r.error.rfind("In script scr_outer:\rIn script scr_bad:\rError in code at line 1:", 0), 0u)
        << r.error;
    EXPECT_EQ(message_of(r.error), "Unknown variable undefined_thing");
}

// The error has this layout: the line header; then "Calls nested too deeply.\r", which is 25
// characters (hence the + 25); then 20 frame lines; then an ellipsis and a space; then a count
// ending in " more". The + 4 skips the ellipsis, 3 bytes in UTF-8, and the space. The comma check
// requires thousands separators in the count.
TEST_F(script_core_calls, EndlessRecursionFailsCleanly) {
    RunResult r = run("x = scr_forever()");
    EXPECT_FALSE(r.ok);
    // The reason first, then 20 lines of the thousands of calls, the others only counted.
    EXPECT_EQ(r.error.rfind("Error in code at line 1:", 0), 0u) << r.error.substr(0, 200);
    std::string chain;
    for (int i = 0; i < 20; ++i)
        chain += "In script scr_forever:\r";
    const size_t reason = r.error.find("Calls nested too deeply.\r");
    ASSERT_NE(reason, std::string::npos);
    const std::string rest = r.error.substr(reason + 25);
    ASSERT_EQ(rest.rfind(chain + "\u2026 ", 0), 0u) << rest.substr(0, 600);
    const std::string more = rest.substr(chain.size() + 4);
    EXPECT_TRUE(more.ends_with(" more")) << more;
    EXPECT_NE(more.find(','), std::string::npos) << "thousands are grouped: " << more;
}

// script_execute takes the index from index_of: scr_add(1, 2) prints 3. A failing script prints
// ERROR, and the out-of-range index 500 prints 0. Every case still runs to completion.
TEST_F(script_core_calls, ScriptExecute) {
    std::string add = std::to_string(index_of("scr_add"));
    std::string bad = std::to_string(index_of("scr_bad"));
    expect_outputs({
        {("show_debug_message(script_execute(" + add + ", 1, 2))").c_str(), "3"},
        {("show_debug_message(script_execute(" + bad + "))").c_str(), "ERROR"},
        {"show_debug_message(script_execute(500))", "0"},
    });
    // error_last holds the most recent recorded error text, so each check reads the error of the
    // run just before it.
    EXPECT_NE(error_last().find("Trying to execute non-existing script."), std::string::npos);
    run("x = script_execute(" + bad + ")");
    EXPECT_NE(error_last().find("In script scr_bad:"), std::string::npos) << error_last();
    // The report does not leave the error record set: later errors of the caller still count.
    RunResult r = run("x = script_execute(" + bad + "); y = nope");
    EXPECT_EQ(message_of(r.error), "Unknown variable nope");
}

// Extra arguments become the string's own argument0 and so on; the caller's argument0 stays 3. The
// string runs on the caller's self, so y = 2 is visible afterwards. The caller's var v is not
// reachable, so v stays 1. An empty string returns 0.
TEST_F(script_core_calls, ExecuteString) {
    expect_outputs({
        {"show_debug_message(execute_string(\"return argument0 + 1\", 4))", "5"},
        {"argument0 = 3; x = execute_string(\"return argument0\", 8); "
         "show_debug_message(argument0)",
         "3"},
        {"x = execute_string(\"y = 2\"); show_debug_message(y)", "2"}, // runs on the caller's self
        {"var v; v = 1; x = execute_string(\"v = 5\"); show_debug_message(v)", "1"},
        {"show_debug_message(execute_string(\"\"))", "0"},
    });
    // A compile error in the string is reported but not fatal: x becomes 0, and the run is ok. The
    // two find calls must agree, so the first "COMPILATION ERROR" in the text is the one about the
    // string.
    RunResult r = run("x = execute_string(\"x = \"); show_debug_message(x)");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.output, "0");
    EXPECT_EQ(error_last().find("COMPILATION ERROR in string to be executed\r"),
              error_last().find("COMPILATION ERROR"));
    EXPECT_NE(error_last().find("COMPILATION ERROR in string to be executed\r"), std::string::npos);

    // Clearing the record first means the next search can only find the runtime error raised by "y
    // = nope".
    reset_error_state();
    r = run("x = execute_string(\"y = nope\"); show_debug_message(\"after\")");
    EXPECT_EQ(r.output, "after"); // reported, not fatal
    EXPECT_NE(error_last().find("Unknown variable nope"), std::string::npos);
}

// The file mixes \r\n and \n line ends, and its statements still run with 4 as argument0, printing
// 5. Once the file is removed, the run stays ok and only records that the file does not exist.
TEST_F(script_core_calls, ExecuteFile) {
    std::string path = std::string(TEST_BINARY_DIR) + "/core_execute_file.txt";
    {
        std::ofstream f(path, std::ios::binary);
        f << "a = argument0;\r\nb = a + 1\nshow_debug_message(b)";
    }
    RunResult r = run("execute_file(\"" + path + "\", 4)");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "5");
    std::remove(path.c_str());
    r = run("execute_file(\"" + path + "\")");
    EXPECT_TRUE(r.ok);
    EXPECT_NE(error_last().find("Trying to execute non-existing file."), std::string::npos);
}

// A global that was never set reads 0, and exists turns from 0 to 1 once it is set. An array
// element past the written ones reads 0. A write to the read-only argument_relative is dropped.
// variable_local_get can read argument2.
TEST_F(script_core_calls, VariableFunctions) {
    expect_outputs({
        {"show_debug_message(variable_global_get(\"never_used\"))", "0"},
        {"show_debug_message(variable_global_exists(\"gx\")); variable_global_set(\"gx\", 5); "
         "show_debug_message(global.gx); show_debug_message(variable_global_exists(\"gx\"))",
         "0|5|1"},
        {"variable_global_array_set(\"ga\", 2, 7); show_debug_message(global.ga[2]); "
         "show_debug_message(variable_global_array_get(\"ga\", 2))",
         "7|7"},
        {"variable_global_array2_set(\"gb\", 1, 2, 9); show_debug_message(global.gb[1, 2]); "
         "show_debug_message(variable_global_array2_get(\"gb\", 1, 2))",
         "9|9"},
        {"variable_local_set(\"q\", 3); show_debug_message(q); "
         "show_debug_message(variable_local_get(\"q\"))",
         "3|3"},
        {"w[4] = 2; show_debug_message(variable_local_array_get(\"w\", 4)); "
         "show_debug_message(variable_local_array_get(\"w\", 9))",
         "2|0"},
        {"variable_local_array2_set(\"m\", 2, 3, 8); show_debug_message(m[2, 3])", "8"},
        {"variable_local_set(\"argument_relative\", 1); "
         "show_debug_message(variable_local_get(\"argument_relative\"))",
         "0"}, // read-only built-in: silently ignored
        {"argument2 = \"s\"; show_debug_message(variable_local_get(\"argument2\"))", "s"},
    });
    // Index 32000 is rejected with an error record, yet the run goes on and x reads 0.
    RunResult r = run("x = variable_local_array_get(\"w\", 32000); show_debug_message(x)");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.output, "0");
    EXPECT_NE(error_last().find("Array index >= 32000"), std::string::npos);
}

namespace {

// Objects 0, 1 and 2; object 2 is a child of object 0.
int three_objects() {
    return 3;
}
// Only object 2 has a parent, object 0. Objects 0 and 1 are roots.
int parent_of(int o) {
    return o == 2 ? 0 : -1;
}

class script_core_with : public ::testing::Test {
  protected:
    // One instance per object, with n = 1, 2 and 3. The fixture's own self has n = 9 and is never
    // appended, so with (all) skips it; only self and other can reach it.
    void SetUp() override {
        reset_world();
        set_object_tree({three_objects, parent_of});
        a = instance_lists_append(100001, 0, 0, 0);
        b = instance_lists_append(100002, 0, 0, 1);
        c = instance_lists_append(100003, 0, 0, 2);
        int n = variable_id("n");
        a->m_variables.set(n, 0, RValue(1.0));
        b->m_variables.set(n, 0, RValue(2.0));
        c->m_variables.set(n, 0, RValue(3.0));
        self.m_variables.set(n, 0, RValue(9.0));
    }
    // Runs the code with the fixture's self as the current instance and compares the joined
    // output.
    void expect(const char* code, const char* output) {
        SCOPED_TRACE(code);
        RunResult r = run(code, &self);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.output, output);
    }
    CInstance* a = nullptr;
    CInstance* b = nullptr;
    CInstance* c = nullptr;
    CInstance self;
};

} // namespace

// all visits every listed instance in append order. An object index visits its family: 0 gives 1
// and 3, because object 2 is its child. An id visits one instance. Unknown ids and indices, and
// noone, visit nothing. other inside a with is the instance that started it.
TEST_F(script_core_with, SelectsInstancesByTarget) {
    expect("with (all) show_debug_message(n)", "1|2|3");
    expect("with (0) show_debug_message(n)", "1|3"); // the object's family
    expect("with (1) show_debug_message(n)", "2");
    expect("with (7) show_debug_message(n)", "");
    expect("with (100002) show_debug_message(n)", "2");
    expect("with (100009) show_debug_message(n)", "");
    expect("with (noone) show_debug_message(n)", "");
    expect("with (self) show_debug_message(n)", "9");
    expect("with (100002) show_debug_message(other.n)", "9");
    expect("with (0) { show_debug_message(n); break; }", "1");
    expect("with (all) { if n == 2 continue; show_debug_message(n) }", "1|3");
    // break inside with (other) leaves only the with, not the for, so both values of i print.
    expect("for (i = 0; i < 2; i += 1) { with (other) break; show_debug_message(i) }", "0|1");
    expect("var t; t = 0; with (all) t += n; show_debug_message(t)", "6");
    // exit ends the whole code, not just the visit.
    expect("with (all) exit; show_debug_message(\"not reached\")", "");
    // Nested visits: other is the enclosing visit's instance, and each end restores its own.
    expect("with (1) { with (0) show_debug_message(other.n); show_debug_message(n) } "
           "show_debug_message(n)",
           "2|2|2|9");
    expect("with (self) { continue; show_debug_message(0) } show_debug_message(n)", "9");
    // The inner break ends only with (1), so the outer body goes on and prints a's 1 and c's 3.
    expect("with (0) { with (1) break; show_debug_message(n) }", "1|3");
}

TEST_F(script_core_with, ReadsAndWritesThroughTargets) {
    // (0).n writes to the family of 0, which is a and c. all.m writes to every instance. Once b is
    // destroyed, a write to 100002 is dropped and with (all) skips b. Reads through its id, or
    // through object 1, report unknown variable, and b's stored n stays 2.
    expect("(0).n = 7; with (all) show_debug_message(n)", "7|2|7");
    expect("show_debug_message((1).n); show_debug_message((100003).n)", "2|7");
    expect("show_debug_message(all.n)", "7");
    expect("all.m = 4; show_debug_message((100002).m)", "4");
    b->m_destroyed = true;
    expect("(100002).n = 5; with (all) show_debug_message(n)", "7|7");
    RunResult r = run("x = (100002).n", &self);
    EXPECT_EQ(message_of(r.error), "Unknown variable n");
    r = run("x = (1).n", &self); // the object's only instance is destroyed
    EXPECT_EQ(message_of(r.error), "Unknown variable n");
    EXPECT_EQ(b->m_variables.lookup(variable_id("n"), 0)->real(), 2);
}

TEST_F(script_core_with, ErrorsOfTheTarget) {
    // with refuses global, local and a string as its target, each with its own message.
    RunResult r = run("with (global) x = 1", &self);
    EXPECT_EQ(message_of(r.error), "Cannot use global in with statement.");
    r = run("with (local) x = 1", &self);
    EXPECT_EQ(message_of(r.error), "Cannot use local in with statement.");
    r = run("with (\"a\") x = 1", &self);
    EXPECT_EQ(message_of(r.error), "Object id expected");
}

// Appends a new instance of object 1 on every call. The ids rise from 100101 and never repeat
// within a process.
void spawn(CInstance*, CInstance*, int, RValue&, RValue*) {
    static int next_id = 100100;
    instance_lists_append(++next_id, 0, 0, 1);
}

TEST_F(script_core_with, InstancesCreatedInTheBodyAreNotVisited) {
    // The static flag registers test_spawn only once per process.
    static bool registered = false;
    if (!registered) register_function("test_spawn", spawn, 0);
    registered = true;
    // Instances appended during the body are not visited: with (all) runs 3 times and adds 3
    // instances. Object 1 then has b plus those 3, so with (1) runs 4 times, and its own 4 new
    // instances are skipped.
    expect("global.k = 0; with (all) { test_spawn(); global.k += 1; } show_debug_message(global.k)",
           "3");
    expect("global.k = 0; with (1) { test_spawn(); global.k += 1; } show_debug_message(global.k)",
           "4");
}
