// Finding events through the parent chain, the event context, and creation and destruction.
#include "tests/runtime/event_fixture.h"

using runtime_test::log_text;
using runtime_test::World;

class runtime_event_dispatch : public World {};

// Object 0 is the parent. The child has no step event, so the parent's runs. The child's draw
// calls event_inherited, so the parent's draw runs too and logs event_object as 0, the parent's
// index.
TEST_F(runtime_event_dispatch, ChildrenInheritAndCallTheirParentsEvents) {
    int parent = add_object();
    int child = add_object(parent);
    int grandchild = add_object(child);
    on(parent, ev_step, 0, "log('parent step')");
    on(child, ev_draw, 0, "log('child draw'); event_inherited()");
    on(parent, ev_draw, 0, "log('parent draw'); log(event_object)");
    CInstance* c = instance_append(child, 0, 0);
    EXPECT_TRUE(perform_event(c, c, ev_step, 0));
    EXPECT_TRUE(perform_event(c, c, ev_draw, 0));
    EXPECT_EQ(log_text(), "parent step child draw parent draw 0 ");
    int found = -1;
    EXPECT_NE(find_event(grandchild, ev_draw, 0, &found), nullptr);
    EXPECT_EQ(found, child); // the nearest ancestor with the event
    // The grandchild is listed although it only inherits the draw event.
    EXPECT_EQ(event_objects(ev_draw, 0), (std::vector<int>{parent, child, grandchild}));
}

TEST_F(runtime_event_dispatch, AnEmptyEventCountsAsMissing) {
    int parent = add_object();
    int child = add_object(parent);
    on(parent, ev_step, 0, "log('parent')");
    // A slot that has no actions does not hide the parent's event. The tables are rebuilt by hand
    // because only add_object and on rebuild them.
    object_get(child)->make_event_slot(ev_step, 0); // present slot, no actions
    prepare_event_tables();
    CInstance* c = instance_append(child, 0, 0);
    perform_event(c, c, ev_step, 0);
    EXPECT_EQ(log_text(), "parent ");
}

TEST_F(runtime_event_dispatch, CollisionsWithAParentCatchItsChildren) {
    int wall = add_object();
    int brick = add_object(wall);
    int ball = add_object();
    on(ball, ev_collision, wall, "log('hit')");
    // A collision event with the parent matches its child as the other object, but not the
    // reverse.
    EXPECT_NE(find_event(ball, ev_collision, brick), nullptr);
    EXPECT_EQ(find_event(brick, ev_collision, ball), nullptr);
    // Two pairs, ball with wall and ball with brick, the second naming brick.
    ASSERT_EQ(collision_pairs().size(), 2u);
    EXPECT_EQ(collision_pairs()[1].other, brick);
}

TEST_F(runtime_event_dispatch, NumbersOutsideTheTablesFindNothing) {
    int o = add_object();
    on(o, ev_keyboard, 200, "log('key')");
    on(o, ev_keyboard, 65, "log('a')");
    CInstance* i = instance_append(o, 0, 0);
    EXPECT_TRUE(event_objects(ev_keyboard, 200).empty()); // no list above 128
    EXPECT_EQ(event_objects(ev_keyboard, 65), (std::vector<int>{o}));
    // Event kinds 11 and -1 lie outside the table, so nothing runs and false is returned.
    EXPECT_FALSE(perform_event(i, i, 11, 0));
    EXPECT_FALSE(perform_event(i, i, -1, 0));
    EXPECT_FALSE(perform_event(i, i, 77, ev_step, 0)); // no such object
}

TEST_F(runtime_event_dispatch, NestedPerformsRestoreTheContext) {
    int o = add_object();
    on(o, ev_other, 10, "log(event_type); log(event_number)");
    on(o, ev_step, 2, "event_user(0); log(event_type); log(event_number)");
    CInstance* i = instance_append(o, 0, 0);
    perform_event(i, i, ev_step, 2);
    // event_user(0) runs other event 10 (type 7, number 10); afterwards the step context (type 3,
    // number 2) is back, and after the outer call the default context with type 0.
    EXPECT_EQ(log_text(), "7 10 3 2 ");
    EXPECT_EQ(event_context().type, 0);
}

TEST_F(runtime_event_dispatch, PerformForAllSkipsDestroyedAndNewInstances) {
    int o = add_object();
    // Ids start at 100001. Instance 1 creates instance 4 and destroys instance 2, so 2 is skipped
    // and the new 4 does not run: "1 3 ".
    on(o, ev_step, 0,
       "log(id - 100000); if (id == 100001) { instance_create(0, 0, object_index); "
       "with (100002) instance_destroy() }");
    for (int k = 0; k < 3; ++k)
        instance_append(o, 0, 0);
    perform_event_all(ev_step, 0);
    EXPECT_EQ(log_text(), "1 3 ");
    // The destroyed instance stays in the active list until purge_destroyed removes it.
    EXPECT_EQ(instance_lists().active.size(), 4u);
    purge_destroyed();
    EXPECT_EQ(instance_lists().active.size(), 3u);
}

TEST_F(runtime_event_dispatch, APendingCommandStopsEverything) {
    int o = add_object();
    on(o, ev_step, 0, "log('a')");
    on(o, ev_step, 0, "log('b')");
    CInstance* i = instance_append(o, 0, 0);
    // Any nonzero pending command makes perform_event return false before any action runs.
    pending_command() = 3;
    EXPECT_FALSE(perform_event(i, i, ev_step, 0));
    EXPECT_EQ(log_text(), "");
}

TEST_F(runtime_event_dispatch, TimeLineMomentsRunWithTheirOwnContext) {
    int o = add_object();
    CInstance* i = instance_append(o, 0, 0);
    auto t = std::make_unique<CTimeLine>();
    int m = t->add_moment(25);
    t->moment_event(m)->actions.push_back(
        CAction::code_action("log(event_type); log(event_number); log(event_object)"));
    ASSERT_TRUE(t->moment_event(m)->actions[0].compile());
    timeline_set(0, std::move(t), "tl");
    perform_timeline_moment(i, i, 0, m);
    perform_timeline_moment(i, i, 0, 5); // no such moment
    // A moment reports event_type 100000, its time 25 as event_number and timeline index 0 as
    // event_object; moment 5 does not exist and logs nothing.
    EXPECT_EQ(log_text(), "100000 25 0 ");
    timeline_list_clear();
}

TEST_F(runtime_event_dispatch, DestroyInsideTheDestroyEventRunsItOnce) {
    int o = add_object();
    // The destroy inside the destroy event does not start the event a second time.
    on(o, ev_destroy, 0, "log('bye'); instance_destroy()");
    CInstance* i = instance_append(o, 0, 0);
    instance_destroy(i);
    EXPECT_EQ(log_text(), "bye ");
    EXPECT_TRUE(i->m_destroyed);
}
