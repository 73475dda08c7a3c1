// Actions that change the object, event or time-line moment they run from: the running list
// must go on over live actions, and the change must hold once it ends.
#include "tests/runtime/event_fixture.h"

namespace runtime_test {
namespace {

class runtime_event_change : public World {};

struct ChangeCase {
    const char* name;
    const char* code; // runs in the step event of object 0
    const char* after_first_step;
    const char* after_second_step;
};

class runtime_event_change_table : public World,
                                   public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(runtime_event_change_table, TheRunningListSurvivesTheChange) {
    const ChangeCase& c = GetParam();
    int o = add_object();
    on(o, ev_step, 0, c.code);
    on(o, ev_step, 0, "log('second')");
    CInstance* i = instance_append(o, 0, 0);
    perform_event(i, i, ev_step, 0);
    EXPECT_EQ(log_text(), c.after_first_step) << c.name;
    log_text().clear();
    perform_event(i, i, ev_step, 0);
    EXPECT_EQ(log_text(), c.after_second_step) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, runtime_event_change_table,
    ::testing::Values(
        // Many added actions reallocate any array the running list lived in.
        ChangeCase{"add to itself",
                   "if (!variable_global_exists('n')) { global.n = 1; "
                   "repeat (64) object_event_add(object_index, ev_step, 0, 'x = 1'); "
                   "object_event_add(object_index, ev_step, 0, \"log('added')\") } log('first')",
                   "first second added ", "first second added "},
        ChangeCase{"clear itself", "object_event_clear(object_index, ev_step, 0); log('first')",
                   "first ", ""},
        // New event slots far beyond the step event's own.
        ChangeCase{"add other slots",
                   "object_event_add(object_index, ev_other, 200, 'x = 2'); "
                   "object_event_add(object_index, ev_step, 2, 'x = 3'); log('first')",
                   "first second ", "first second "},
        // A deleted object finishes the running list; a cleared one stops after this action.
        ChangeCase{"delete own object", "object_delete(object_index); log('first')",
                   "first second ", ""}),
    [](const ::testing::TestParamInfo<ChangeCase>& case_info) {
        std::string name = case_info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// A pass of the step over one event walks the objects listed when it started, even when an
// event rebuilds the event tables (new objects with the event, another object's event cleared).
TEST_F(runtime_event_change, APassOfTheStepOutlivesARebuildOfTheEventTables) {
    int first = add_object(), second = add_object();
    on(first, ev_step, 0,
       "log('first'); object_event_clear(" + std::to_string(second) +
           ", ev_step, 0); repeat (40) object_event_add(object_add(), ev_step, 0, 'x = 1')");
    on(second, ev_step, 0, "log('second')");
    instance_append(first, 0, 0);
    instance_append(first, 0, 0);
    instance_append(second, 0, 0);
    EXPECT_FALSE(perform_for_event_list(ev_step, 0));
    EXPECT_EQ(log_text(), "first first "); // the cleared event is not run
    EXPECT_EQ(event_objects(ev_step, 0).size(), 81u);
}

TEST_F(runtime_event_change, AMomentThatClearsItselfOrItsTimeLineFinishes) {
    int o = add_object();
    CInstance* i = instance_append(o, 0, 0);
    for (const char* code :
         {"timeline_moment_clear(0, 5); log('a')",
          "repeat (40) timeline_moment_add(0, floor(random(100)), 'x = 1'); log('b')",
          "timeline_delete(0); log('c')"}) {
        auto t = std::make_unique<CTimeLine>();
        CEvent* e = t->moment_event(t->add_moment(5));
        e->actions.push_back(CAction::code_action(code));
        e->actions.push_back(CAction::code_action("log('next')"));
        for (CAction& a : e->actions)
            ASSERT_TRUE(a.compile()) << compile_error_message();
        timeline_set(0, std::move(t), "tl");
        perform_timeline_moment(i, i, 0, 0);
    }
    EXPECT_EQ(log_text(), "a next b next c next ");
    timeline_list_clear();
}

} // namespace
} // namespace runtime_test
