// Time lines: the moment table, the stored record and list, compilation with its error place,
// and the timeline_* functions.
#include "runner/loading/stream.h"
#include "runner/resources/time_line.h"
#include "tests/resources/script_fixture.h"

#include <gtest/gtest.h>

namespace {

CTimeLine with_moments(std::initializer_list<int> steps) {
    CTimeLine t;
    for (int s : steps)
        t.add_moment(s);
    return t;
}

std::vector<int> steps_of(const CTimeLine& t) {
    std::vector<int> out;
    for (int i = 0; i < t.moment_count(); ++i)
        out.push_back(t.moment_step(i));
    return out;
}

TEST(resources_timeline, MomentLookups) {
    // Steps 10, 0, 5, 5 go in out of order and with 5 twice, so the stored table must come out
    // sorted as 0, 5, 10 with one moment per step.
    const CTimeLine t = with_moments({10, 0, 5, 5});
    EXPECT_EQ(steps_of(t), (std::vector<int>{0, 5, 10})); // sorted, no second moment at 5
    struct Case {
        double from;
        int position;
    };
    // first_moment_from gives the position of the first moment whose step is at or after the time:
    // from 0.5 the first step not below it is 5 at position 1, and from 11 none qualifies, so the
    // answer is the count, 3.
    const Case cases[] = {{-1, 0}, {0, 0}, {0.5, 1}, {5, 1}, {5.5, 2}, {10, 2}, {11, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(t.first_moment_from(c.from), c.position) << c.from;
    // An empty time line answers 0, its count, for any time.
    EXPECT_EQ(CTimeLine().first_moment_from(3), 0);
    // position_of_step needs an exact step: 10 sits at position 2, while 7 matches nothing and
    // gives -1.
    EXPECT_EQ(t.position_of_step(10), 2);
    EXPECT_EQ(t.position_of_step(7), -1);
    // Positions past the end or below zero give step 0 instead of failing.
    EXPECT_EQ(t.moment_step(3), 0);
    EXPECT_EQ(t.moment_step(-1), 0);
    // moment_event is not const, hence the const_cast; an out-of-range position gives no event, a
    // valid one gives an event.
    EXPECT_EQ(const_cast<CTimeLine&>(t).moment_event(3), nullptr);
    EXPECT_NE(const_cast<CTimeLine&>(t).moment_event(0), nullptr);
}

TEST(resources_timeline, ClearingAMomentKeepsTheOthersInOrder) {
    CTimeLine t = with_moments({0, 5, 10});
    // The action sits on step 10 so the test can see it travel with its moment when the moment
    // before it is removed.
    t.moment_event(2)->actions.push_back(CAction::code_action("x = 10"));
    // clear_moment takes a step, not a position.
    t.clear_moment(5);
    t.clear_moment(6); // none: nothing
    EXPECT_EQ(steps_of(t), (std::vector<int>{0, 10}));
    // With step 5 gone, step 10 has moved down to position 1 and still carries its one action.
    EXPECT_EQ(t.moment_event(1)->actions.size(), 1u);
}

// A list with the time line (copied through its record) in slot 2; slots 0 and 1 empty.
CStream list_of(const CTimeLine& t, const char* name) {
    // Clearing first means the list holds only what this helper sets, whatever earlier tests left
    // behind.
    timeline_list_clear();
    CStream record;
    t.write(record);
    // The record is rewound so read starts at its first byte.
    record.seek(0);
    auto copy = std::make_unique<CTimeLine>();
    // EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(copy->read(record));
    // The list takes ownership of the copy; filling slot 2 makes the list three long with slots 0
    // and 1 empty.
    timeline_set(2, std::move(copy), name);
    CStream s;
    write_timeline_list(s);
    s.seek(0);
    return s;
}

TEST(resources_timeline, ListWritesAndReadsBack) {
    CTimeLine t = with_moments({3, 40});
    t.moment_event(0)->actions.push_back(CAction::code_action("a = 1"));
    t.moment_event(0)->actions.push_back(CAction::code_action("b = 2"));
    CStream s = list_of(t, "tl_main");
    // The written bytes are kept so that writing the read-back list can be checked to reproduce
    // them exactly.
    const std::vector<uint8_t> written = s.bytes();
    ASSERT_TRUE(read_timeline_list(s));
    // Nothing left over shows that reading consumed the whole list.
    EXPECT_EQ(s.remaining(), 0u);
    ASSERT_EQ(timeline_count(), 3);
    EXPECT_FALSE(timeline_exists(0));
    EXPECT_EQ(find_timeline("tl_main"), 2);
    CTimeLine* back = timeline_get(2);
    EXPECT_EQ(steps_of(*back), (std::vector<int>{3, 40}));
    ASSERT_EQ(back->moment_event(0)->actions.size(), 2u);
    // A code action keeps its code as its first argument text.
    EXPECT_EQ(back->moment_event(0)->actions[1].m_argument_texts.at(0), "b = 2");
    // The moment at step 40 was written with no actions and comes back with none.
    EXPECT_TRUE(back->moment_event(1)->actions.empty());
    CStream again;
    write_timeline_list(again);
    EXPECT_EQ(again.bytes(), written);
}

TEST(resources_timeline, DamagedRecordsFailTheList) {
    const auto list_with = [](std::vector<int32_t> words) {
        CStream s;
        // The stream is a list header of one entry, flagged true and named "t"; the words written
        // after it form that entry's record.
        s.write_int(kTimeLineListVersion);
        s.write_int(1);
        s.write_bool(true);
        s.write_string("t");
        for (int32_t w : words)
            s.write_int(w);
        s.seek(0);
        return s;
    };
    struct Case {
        const char* what;
        std::vector<int32_t> words;
        bool ok;
    };
    // The good case reads as 500, a count of 2, then each moment as its step followed by 400 and
    // 0; each failing case changes one thing: 501 in place of 500, a count below zero, a count far
    // beyond the bytes that follow, steps 7 then 3, or step 7 twice.
    const Case cases[] = {
        {"two empty moments", {500, 2, 0, 400, 0, 7, 400, 0}, true},
        {"record version", {501, 0}, false},
        {"negative count", {500, -1}, false},
        {"more moments than bytes", {500, 100000, 0, 400, 0}, false},
        {"steps out of order", {500, 2, 7, 400, 0, 3, 400, 0}, false},
        {"the same step twice", {500, 2, 7, 400, 0, 7, 400, 0}, false},
    };
    for (const Case& c : cases) {
        CStream s = list_with(c.words);
        bool ok = false;
        // A damaged record may make read return false or throw StreamError on running out of
        // bytes; both leave ok false.
        try {
            ok = read_timeline_list(s);
        } catch (const StreamError&) {
        }
        EXPECT_EQ(ok, c.ok) << c.what;
    }
}

// Adds nothing of its own; the tests use CodeTest's run, real, str and error helpers to drive the
// timeline_* functions from script code.
class resources_timeline_functions : public resource_test::CodeTest {};

TEST_F(resources_timeline_functions, MomentsAddedFromCode) {
    // Steps 5, 0 and 5 again are added from code, so step 5 ends up with two actions and step 0
    // with one.
    ASSERT_TRUE(run("global.t = timeline_add();"
                    "timeline_moment_add(global.t, 5, \"x = 1\");"
                    "timeline_moment_add(global.t, 0, \"y = 2\");"
                    "timeline_moment_add(global.t, 5, \"z = 3\");"));
    // The new time line takes index 0, and its default name is built from that index.
    EXPECT_EQ(real("global.t"), 0);
    EXPECT_EQ(str("timeline_get_name(0)"), "__newtimeline0");
    EXPECT_EQ(str("timeline_name(0)"), "__newtimeline0");
    EXPECT_EQ(real("timeline_exists(0)"), 1);
    CTimeLine* t = timeline_get(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(steps_of(*t), (std::vector<int>{0, 5}));
    const CActionList& at5 = t->moment_event(1)->actions;
    ASSERT_EQ(at5.size(), 2u); // both, in call order, compiled at once
    ASSERT_NE(at5[0].m_program, nullptr);
    ASSERT_NE(at5[1].m_program, nullptr);
    EXPECT_EQ(at5[0].m_program->source(), "x = 1");
    EXPECT_EQ(at5[1].m_program->source(), "z = 3");

    // Clearing step 5 drops the moment with both its actions; the calls on index 9, where no time
    // line exists, finish without raising an error.
    ASSERT_TRUE(run("timeline_moment_clear(global.t, 5); timeline_moment_clear(9, 5);"
                    "timeline_moment_add(9, 1, \"x = 1\")"));
    EXPECT_EQ(steps_of(*t), (std::vector<int>{0}));
    EXPECT_FALSE(error_occurred());

    // timeline_delete returns 1 when it removes the time line, and 0 with a message when there is
    // nothing to remove.
    EXPECT_EQ(real("timeline_delete(global.t)"), 1);
    EXPECT_EQ(real("timeline_exists(global.t)"), 0);
    EXPECT_EQ(str("timeline_get_name(global.t)"), "<undefined>");
    EXPECT_EQ(real("timeline_delete(global.t)"), 0);
    EXPECT_EQ(last_action_error(), "Trying to delete non-existing timeline.");
}

TEST_F(resources_timeline_functions, CompileErrorsNameTheMoment) {
    auto t = std::make_unique<CTimeLine>();
    // add_moment returns the new moment's position, used here to reach its event.
    t->moment_event(t->add_moment(2))->actions.push_back(CAction::code_action("a = 1"));
    t->moment_event(t->add_moment(7))->actions.push_back(CAction::code_action("b = 1"));
    // Position 1 is step 7, so this broken code becomes the second action at step 7.
    t->moment_event(1)->actions.push_back(CAction::code_action("c = = 1"));
    timeline_set(3, std::move(t), "tl_broken");
    // Compilation fails, and the event context points at the fault: object is the list slot 3,
    // number is the step 7 rather than the position 1, and action is index 1 within that moment.
    EXPECT_FALSE(compile_timelines());
    EXPECT_EQ(event_context().type, kTimeLineEventType);
    EXPECT_EQ(event_context().object, 3);
    EXPECT_EQ(event_context().number, 7);
    EXPECT_EQ(event_context().action, 1);
    EXPECT_NE(error_last().find("at time step 7"), std::string::npos) << error_last();
}

} // namespace
