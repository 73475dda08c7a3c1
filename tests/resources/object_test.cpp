// Objects, events and actions: records written and read back, event names, action compilation,
// inherited events and the object_* functions.
#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/platform/ui.h"
#include "runner/resources/object.h"
#include "tests/resources/script_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fresh list of objects with the given parents (-1 for none).
void make_objects(std::initializer_list<int> parents) {
    // Objects are added in order, so entry i of parents becomes the parent of object i and can
    // only name an earlier index, or -1.
    object_list_clear();
    for (int parent : parents)
        object_get(object_add())->m_parent = parent;
}

CStream written_list() {
    CStream s;
    write_object_list(s);
    // Rewinds so that the caller can read back the list that was just written.
    s.seek(0);
    return s;
}

class resources_object_functions : public resource_test::CodeTest {};

} // namespace

TEST(resources_object, ListWritesAndReadsBackWithEventsAndEmptySlots) {
    // Installs the functions so that reading an action can turn its function name "string" into an
    // index, which is checked below.
    resource_test::install_functions();
    object_list_clear();
    auto ball = std::make_unique<CObject>();
    ball->m_sprite = 3;
    ball->m_solid = true;
    ball->m_visible = false;
    ball->m_depth = -7;
    ball->m_persistent = true;
    ball->m_parent = 2;
    ball->m_mask = 4;
    // Making the collision slot for object 5 grows the collision events to six slots, as checked
    // after the read.
    ball->make_event_slot(ev_collision, 5)->actions.push_back(CAction::code_action("x = 1"));
    CAction full;
    full.m_library_id = 1;
    full.m_action_id = 611;
    full.m_kind = action_variable;
    full.m_execution = exec_function;
    full.m_function_name = "string";
    full.m_argument_count = 2;
    full.m_argument_kinds = {1, 0};
    full.m_applies_to = -2;
    full.m_relative = true;
    full.m_argument_texts = {"hits", "1"};
    full.m_not = true;
    ball->make_event_slot(ev_keypress, 32)->actions.push_back(std::move(full));
    // Only slots 1 and 2 hold objects. Setting slot 4 to nullptr extends the list to five entries,
    // and slots 0, 3 and 4 stay empty.
    object_set(1, std::move(ball), "obj_ball");
    object_set(2, std::make_unique<CObject>(), "obj_base");
    object_set(4, nullptr, ""); // an empty slot at the end survives too

    CStream s = written_list();
    const std::vector<uint8_t> first = s.bytes();
    // The list is read back from the very stream it was written to, and all of the stream must be
    // consumed.
    ASSERT_TRUE(read_object_list(s));
    EXPECT_EQ(s.remaining(), 0u);
    ASSERT_EQ(object_count(), 5);
    EXPECT_FALSE(object_exists(0));
    EXPECT_EQ(object_name(0), "<undefined>");
    EXPECT_FALSE(object_exists(3));
    const CObject* o = object_get(1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_name(1), "obj_ball");
    EXPECT_EQ(o->m_sprite, 3);
    EXPECT_TRUE(o->m_solid);
    EXPECT_FALSE(o->m_visible);
    EXPECT_EQ(o->m_depth, -7);
    EXPECT_TRUE(o->m_persistent);
    EXPECT_EQ(o->m_parent, 2);
    EXPECT_EQ(o->m_mask, 4);
    // The collision with object 5 makes six collision slots, the first five empty.
    EXPECT_EQ(o->event_slots(ev_collision), 6);
    EXPECT_EQ(object_get(1)->event(ev_collision, 4), nullptr);
    ASSERT_NE(object_get(1)->event(ev_collision, 5), nullptr);
    const CAction& a = object_get(1)->event(ev_keypress, 32)->actions.at(0);
    EXPECT_EQ(a.m_function, function_index("string"));
    EXPECT_EQ(a.m_argument_kinds, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(a.m_argument_texts, (std::vector<std::string>{"hits", "1"}));
    EXPECT_EQ(a.m_applies_to, -2);
    EXPECT_TRUE(a.m_relative && a.m_not);
    // Writing the list again gives the first bytes exactly, so the read kept every field, the
    // empty slots included.
    EXPECT_EQ(written_list().bytes(), first);
}

TEST(resources_object, DamagedRecordsFailTheList) {
    resource_test::install_functions();
    // Writes a list head with one present object named "o", then lets the case write that object's
    // record, and rewinds the stream.
    auto list_with = [](const std::function<void(CStream&)>& record) {
        CStream s;
        s.write_int(kObjectListVersion);
        s.write_int(1);
        s.write_bool(true);
        s.write_string("o");
        record(s);
        s.seek(0);
        return s;
    };
    // Writes a record version and seven zero ints, the fixed part that every case below shares.
    auto object_head = [](CStream& s, int32_t version) {
        s.write_int(version);
        for (int i = 0; i < 7; ++i)
            s.write_int(0);
    };
    // A record version other than those the reader accepts makes it return false.
    CStream bad_version = list_with([&](CStream& s) { object_head(s, 420); });
    EXPECT_FALSE(read_object_list(bad_version));
    CStream kind_11 = list_with([&](CStream& s) {
        object_head(s, 430);
        s.write_int(11);
    });
    EXPECT_FALSE(read_object_list(kind_11));
    // A 430 head followed by 0 and then 2000000000 is rejected by a check, and the read returns
    // false.
    CStream huge_number = list_with([&](CStream& s) {
        object_head(s, 430);
        s.write_int(0);
        s.write_int(2000000000);
    });
    EXPECT_FALSE(read_object_list(huge_number));
    CStream huge_count = list_with([&](CStream& s) {
        object_head(s, 430);
        s.write_int(0);
        s.write_int(0);
        s.write_int(kEventVersion);
        // An event count of 1 << 30 is not caught by a check. The read runs past the end of the
        // stream, which throws StreamError out of read_object_list.
        s.write_int(1 << 30);
    });
    EXPECT_THROW(read_object_list(huge_count), StreamError);
    // Version 400 stores kinds 0..8; an event of another version and an action of another
    // version stay empty and read nothing more.
    CStream old = list_with([&](CStream& s) {
        object_head(s, 400);
        s.write_int(3);
        s.write_int(399); // event version
        s.write_int(-1);  // end of kind 0
        s.write_int(0);
        s.write_int(kEventVersion);
        s.write_int(1);
        s.write_int(439); // action version
        for (int k = 1; k <= 8; ++k)
            s.write_int(-1); // ends kinds 1..8
    });
    ASSERT_TRUE(read_object_list(old));
    EXPECT_EQ(old.remaining(), 0u);
    EXPECT_EQ(object_get(0)->event(ev_create, 3), nullptr);
    ASSERT_NE(object_get(0)->event(ev_destroy, 0), nullptr);
    EXPECT_EQ(object_get(0)->event(ev_destroy, 0)->actions[0].m_function, -1);
}

TEST(resources_object, EventNames) {
    object_list_clear();
    object_set(0, std::make_unique<CObject>(), "obj_wall");
    // The normal step name starts with a space because its prefix is empty. Numbers that are out
    // of range or unknown give "<unknown>" in place of the key, button or event name, and a
    // collision with an object that does not exist names it "<undefined>".
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{ev_create, 0}, "Create Event"},
        {{ev_alarm, 3}, "Alarm Event for alarm 3"},
        {{ev_step, ev_step_normal}, " Step Event"},
        {{ev_step, ev_step_begin}, "Begin Step Event"},
        {{ev_step, 7}, "<unknown> Step Event"},
        {{ev_collision, 0}, "Collision Event with object obj_wall"},
        {{ev_collision, 9}, "Collision Event with object <undefined>"},
        {{ev_keyboard, 37}, "Keyboard Event for <Left> Key"},
        {{ev_keypress, 65}, "Key Press Event for A-key Key"},
        {{ev_keyrelease, 99}, "Key Release Event for Keypad 3 Key"},
        {{ev_keyboard, 115}, "Keyboard Event for F4 Key"},
        {{ev_keyboard, 200}, "Keyboard Event for <unknown> Key"},
        {{ev_mouse, 12}, "Mouse Event for <unknown>"},
        {{ev_mouse, 28}, "Mouse Event for Joystick 1 Button 8"},
        {{ev_mouse, 36}, "Mouse Event for Joystick 2 Button 1"},
        {{ev_mouse, 61}, "Mouse Event for Mouse Wheel Down"},
        {{ev_other, 25}, "Other Event: User Defined 15"},
        {{ev_other, 47}, "Other Event: Outside View 7"},
        {{ev_other, 58}, "Other Event: <unknown>"},
        {{ev_draw, 0}, "Draw Event"},
        {{11, 0}, "<Unknown Event>"},
    };
    for (const auto& [event, name] : cases)
        EXPECT_EQ(event_name(event.first, event.second), name);
}

TEST(resources_object, ParentsAndInheritedEvents) {
    // Object 1's parent is 0 and object 2's parent is 1. Both step events are set at number 0 with
    // one code action each.
    make_objects({-1, 0, 1}); // 2 -> 1 -> 0
    object_get(0)->make_event_slot(ev_step, 0)->actions.push_back(CAction::code_action("a = 0"));
    object_get(1)->make_event_slot(ev_step, 0)->actions.push_back(CAction::code_action("a = 1"));
    EXPECT_TRUE(object_is_ancestor(2, 0));
    EXPECT_TRUE(object_is_ancestor(2, 1));
    EXPECT_FALSE(object_is_ancestor(0, 2));
    // An object is not its own ancestor.
    EXPECT_FALSE(object_is_ancestor(2, 2));
    // The search starts at the object itself and walks up the parents until it finds an event that
    // holds actions, so the nearest parent's event wins.
    EXPECT_EQ(object_find_event(2, ev_step, 0), object_get(1)->event(ev_step, 0));
    EXPECT_TRUE(object_has_events(2, ev_step));
    EXPECT_FALSE(object_has_events(2, ev_draw));
    // An emptied event is a missing one: the grandparent's shows through.
    object_get(1)->event(ev_step, 0)->actions.clear();
    EXPECT_EQ(object_find_event(2, ev_step, 0), object_get(0)->event(ev_step, 0));
    // A damaged parent cycle ends.
    object_get(0)->m_parent = 2;
    EXPECT_FALSE(object_is_ancestor(2, 7));
    EXPECT_EQ(object_find_event(2, ev_draw, 0), nullptr);
}

// A relative variable action with the texts "x" and "2" compiles to the code "x += 2". The action
// is then turned into a normal action with no arguments.
TEST_F(resources_object_functions, CompilingActions) {
    CObject& o = *object_get(object_add());
    CEvent& e = *o.make_event_slot(ev_step, 0);
    CAction variable;
    variable.m_kind = action_variable;
    variable.m_execution = exec_code;
    variable.m_relative = true;
    variable.m_argument_count = 2;
    variable.m_argument_texts = {"x", "2"};
    e.actions.push_back(std::move(variable));
    CAction question;
    question.m_is_question = true;
    question.m_not = true;
    question.m_argument_count = 4;
    question.m_argument_kinds = {2, 2, 0, 15};
    // Argument kinds: the quoted kind-2 text is evaluated to the string abc, the unquoted kind-2
    // text is kept as it is, the kind-0 expression "x + 1" is not constant and stays compiled, and
    // the kind-15 text stays literal. The argument texts are cleared once compiling is done.
    question.m_argument_texts = {"'abc'", "plain", "x + 1", "1 + 1"};
    e.actions.push_back(std::move(question));
    ASSERT_TRUE(o.compile(0));
    const CAction& v = e.actions[0];
    EXPECT_EQ(v.m_kind, action_normal);
    EXPECT_EQ(v.m_argument_count, 0);
    ASSERT_NE(v.m_program, nullptr);
    EXPECT_EQ(v.m_program->source(), "x += 2");
    const CAction& q = e.actions[1];
    EXPECT_EQ(q.m_argument_values[0].str(), "abc"); // a quoted kind-2 text is an expression
    EXPECT_EQ(q.m_argument_values[1].str(), "plain");
    EXPECT_EQ(q.m_argument_code[0], nullptr);
    ASSERT_NE(q.m_argument_code[2], nullptr); // not constant: kept compiled
    EXPECT_EQ(q.m_argument_values[3].str(), "1 + 1");
    EXPECT_TRUE(q.m_argument_texts.empty());

    // A failure names the action and stops.
    o.make_event_slot(ev_draw, 0)->actions.push_back(CAction::code_action("x = = 1"));
    // Compiling stops at the broken code action and returns false. The error names it as a code
    // action, and event_context is left on the draw event that failed.
    EXPECT_FALSE(o.compile(0));
    EXPECT_NE(error_last().find("COMPILATION ERROR in code action"), std::string::npos)
        << error_last();
    EXPECT_EQ(event_context().type, ev_draw);
}

TEST_F(resources_object_functions, ObjectFunctions) {
    ASSERT_TRUE(
        run("a = object_add(); b = object_add(); object_set_parent(b, a);"
            "object_set_depth(a, 4.5); object_set_solid(a, 0.5); object_set_sprite(7, 1);"));
    const std::pair<const char*, RValue> cases[] = {
        {"object_exists(0)", 1.0},
        {"object_exists(2)", 0.0},
        {"object_get_name(1)", "__newobject1"},
        {"object_name(5)", "<undefined>"},
        {"object_get_depth(0)", 4.0}, // halves round to even
        {"object_get_solid(0)", 1.0},
        {"object_get_visible(0)", 1.0},
        {"object_get_sprite(7)", -1.0},
        {"object_get_parent(1)", 0.0},
        {"object_is_ancestor(1, 0)", 1.0},
        {"object_is_ancestor(0, 0)", 0.0},
        {"object_is_ancestor(9, 0)", -1.0},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        const RValue v = eval(expression);
        // Compares the type as well as both values, so a real 0 and an empty string do not pass
        // for each other.
        EXPECT_EQ(v.is_real(), expected.is_real());
        EXPECT_EQ(v.real(), expected.real());
        EXPECT_EQ(v.str(), expected.str());
    }
}

TEST_F(resources_object_functions, ParentErrorsDeleteAndEvents) {
    const std::pair<const char*, const char*> errors[] = {
        {"object_set_parent(0, 0)", "Creating a cycle in the parent relation."},
        {"object_set_parent(0, 1)", "Creating a cycle in the parent relation."},
        {"object_set_parent(0, 5)", "Setting a non-existing parent."},
        {"object_delete(5)", "Trying to delete non-existing object."},
    };
    ASSERT_TRUE(run("object_add(); object_add(); object_set_parent(1, 0);"));
    for (const auto& [code, message] : errors) {
        reset_error_state();
        // These errors are reported without failing the run, which still returns true. Each one is
        // checked on its own after reset_error_state.
        EXPECT_TRUE(run(code));
        EXPECT_NE(error_last().find(message), std::string::npos) << code << ": " << error_last();
    }
    // The parent assignments that failed left object 0 without a parent.
    EXPECT_EQ(object_get(0)->m_parent, -1);
    // A negative parent other than -1 is stored as -1, meaning no parent.
    ASSERT_TRUE(run("object_set_parent(1, -3)"));
    EXPECT_EQ(object_get(1)->m_parent, -1);

    ASSERT_TRUE(
        run("object_event_add(0, ev_alarm, 2, 'x = 5'); object_event_add(0, 11, 0, 'x = 1');"));
    CEvent* alarm = object_get(0)->event(ev_alarm, 2);
    ASSERT_NE(alarm, nullptr);
    ASSERT_NE(alarm->actions[0].m_program, nullptr); // compiled at once
    // Adding alarm 2 grows the alarm events to three slots, and the code is compiled at the moment
    // it is added.
    EXPECT_EQ(object_get(0)->event_slots(ev_alarm), 3);
    ASSERT_TRUE(run("object_event_clear(0, ev_alarm, 2)"));
    EXPECT_EQ(object_get(0)->event(ev_alarm, 2), nullptr);
    // Deleting gives 1, and the emptied slot then reads as "<undefined>".
    EXPECT_EQ(real("object_delete(0)"), 1.0);
    EXPECT_FALSE(object_exists(0));
    EXPECT_EQ(object_name(0), "<undefined>");
}
