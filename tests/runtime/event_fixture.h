/*
 * Gives each runtime test a fresh game world: SetUp empties the instance, object and sprite lists,
 * resets the runtime, error and event state and restarts instance ids, and TearDown empties them
 * again. The world is shared global state, so each test starts from the same empty tables. A test
 * builds objects with add_object, attaches compiled code actions with on, and reads what ran from
 * the text that the registered log() function appends to. add_object and on rebuild the event
 * tables after each change, so a test that creates an event slot directly must call
 * prepare_event_tables itself. run and eval compile and execute code, and on failure they leave
 * the error message in `error`.
 */
#pragma once
// A small game world for runtime tests: objects made in code with code actions that write to a
// log through the test function log(), sprites with chosen boxes, and fresh instance lists.
#include "runner/builtins.h"
#include "runner/resources/object.h"
#include "runner/resources/room_list.h"
#include "runner/resources/sprite_list.h"
#include "runner/resources/time_line.h"
#include "runner/runtime/action_runner.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/instance_variables.h"
#include "runner/runtime/room_drawing.h"
#include "runner/runtime/runtime_state.h"
#include "runner/script/argument_variables.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace runtime_test {

// One static string shared by every test; SetUp clears it, so a test only sees its own output.
inline std::string& log_text() {
    static std::string text;
    return text;
}

inline void install_once() {
    // Registration happens once per process: later SetUps find instance_create and log already
    // present and skip it.
    if (function_index("instance_create") < 0) register_builtins();
    if (function_index("log") < 0)
        register_function(
            "log",
            [](CInstance*, CInstance*, int, RValue&, RValue* args) {
                // A string is appended as it is and a number is cut to an int, each followed by a
                // space, so log(2.7) writes "2 " and log('a') writes "a ".
                log_text() +=
                    args[0].is_string() ? args[0].str() : std::to_string(int(args[0].real()));
                log_text() += ' ';
            },
            1);
}

// A function action calling the built-in `name` with the argument values.
inline CAction function_action(const char* name, const std::vector<RValue>& args,
                               bool relative = false) {
    CAction a;
    a.m_execution = exec_function;
    a.m_function_name = name;
    a.m_function = function_index(name);
    // An unknown name gives a negative index; EXPECT_GE reports it but the action is still
    // returned.
    EXPECT_GE(a.m_function, 0) << name;
    a.m_may_be_relative = true;
    a.m_relative = relative;
    a.m_argument_count = int(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        a.m_argument_values[i] = args[i];
    return a;
}

class World : public ::testing::Test {
  protected:
    void SetUp() override {
        install_once();
        instance_lists_clear();
        object_list_clear();
        sprite_clear_all();
        install_object_tree();
        runtime_state().reset();
        // Restarting the counter makes ids repeat from test to test, so tests can compare ids such
        // as 100001 against fixed numbers.
        last_instance_id() = kFirstInstanceId;
        event_context() = REventContext{};
        reset_error_state();
        error_settings() = RErrorSettings{false, false, false};
        log_text().clear();
    }
    void TearDown() override {
        instance_lists_clear();
        object_list_clear();
        sprite_clear_all();
        // SetUp sets all three error settings to false; here they return to their defaults.
        error_settings() = RErrorSettings{};
        reset_error_state();
        runtime_state().reset();
    }

    int add_object(int parent = -1) {
        // Objects are numbered by count, so after SetUp's clear the first object is 0, the next 1,
        // and so on.
        int index = object_count();
        auto obj = std::make_unique<CObject>();
        obj->m_parent = parent;
        object_set(index, std::move(obj), "obj" + std::to_string(index));
        prepare_event_tables();
        return index;
    }
    // Appends a code action to the object's event.
    CAction& on(int object, int kind, int number, const std::string& code) {
        // Each call appends another action to the same slot, so several calls on one event run in
        // call order.
        CEvent* e = object_get(object)->make_event_slot(kind, number);
        CAction& a = e->actions.emplace_back(CAction::code_action(code));
        // A compile failure is reported, but the action stays in the event and the tables are
        // still rebuilt.
        EXPECT_TRUE(a.compile()) << code;
        prepare_event_tables();
        return a;
    }
    // A sprite of the given size, origin and box, with `images` sub-images.
    int add_sprite(int w, int h, int ox, int oy, int l, int t, int r, int b, int images = 1) {
        auto s = std::make_unique<CSprite>();
        s->m_width = w, s->m_height = h, s->m_xorigin = ox, s->m_yorigin = oy;
        s->m_bbox_left = l, s->m_bbox_top = t, s->m_bbox_right = r, s->m_bbox_bottom = b;
        s->m_images.resize(size_t(images));
        return sprites().append(std::move(s), "spr");
    }

    // Runs code as self (and other) and returns whether it ran without error.
    bool run(CInstance* self, const std::string& text, CInstance* other = nullptr) {
        CCode code(text, false);
        RValue result;
        // `other` defaults to self. Any failure, whether in compiling or in running, stores
        // compile_error_message in `error`.
        bool ok = code.compile() && execute_code(self, other ? other : self, code, result);
        error = ok ? std::string() : compile_error_message();
        clear_compile_error();
        return ok;
    }
    double eval(CInstance* self, const std::string& text) {
        CCode code(text, true);
        RValue result;
        if (!code.compile() || !execute_code(self, self, code, result)) {
            error = compile_error_message();
            clear_compile_error();
            // -999999 marks a failed evaluation; the message is in `error`.
            return -999999;
        }
        return result.real();
    }
    std::string last_action_error() const {
        const std::string& last = error_last();
        // Returns only the text after the last blank-line separator "\r\n\r\n", or the whole
        // message when it has none.
        size_t p = last.rfind("\r\n\r\n");
        return p == std::string::npos ? last : last.substr(p + 4);
    }

    std::string error;
};

} // namespace runtime_test
