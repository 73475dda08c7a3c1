// Creating, copying, changing, destroying, finding and (de)activating instances from code.
#include "tests/runtime/event_fixture.h"

using runtime_test::log_text;
using runtime_test::World;

class runtime_instance_functions : public World {};

TEST_F(runtime_instance_functions, CreateTakesTheObjectsSettingsAndPerformsTheCreateEvent) {
    int spr = add_sprite(8, 8, 0, 0, 0, 0, 7, 7);
    int o = add_object();
    CObject* obj = object_get(o);
    obj->m_sprite = spr, obj->m_depth = 5, obj->m_solid = true, obj->m_visible = false;
    on(o, ev_create, 0, "log(id - 100000); log(other.id - 100000)");
    // The calling instance is built on the stack with id 100000, so the first created instance
    // gets 100001.
    CInstance self(100000, 0, 0, -1);
    EXPECT_EQ(eval(&self, "instance_create(10, 20, " + std::to_string(o) + ")"), 100001);
    CInstance* i = instance_lists().active.at(0);
    // Both id and other.id print 1, so during its create event the new instance is both self and
    // other.
    EXPECT_EQ(log_text(), "1 1 ");
    // Sprite, depth, solid and visible are taken from the object. bbox left is x plus the sprite's
    // box left, 10 + 0, and xstart and yprevious come from the position.
    EXPECT_EQ((std::vector<double>{double(i->m_sprite_index), i->m_depth, double(i->m_solid),
                                   double(i->m_visible), double(i->bbox().left), i->m_xstart,
                                   i->m_yprevious}),
              (std::vector<double>{double(spr), 5, 1, 0, 10, 10, 20}));
    // An unknown object yields -4 and an error, and no instance is added to the list.
    EXPECT_EQ(eval(&self, "instance_create(0, 0, 42)"), -4);
    EXPECT_EQ(last_action_error(), "Creating instance for non-existing object: 42");
    EXPECT_EQ(instance_lists().active.size(), 1u);
}

TEST_F(runtime_instance_functions, CopyGetsANewIdChangeKeepsTheOld) {
    int a = add_object();
    int b = add_object();
    on(b, ev_create, 0, "log('b created')");
    on(a, ev_destroy, 0, "log('a destroyed')");
    CInstance* i = instance_append(a, 3, 4);
    ASSERT_TRUE(run(i, "v = 9; speed = 2; n = instance_copy(false)"));
    // The original is 100001, so the copy takes the next id, 100002.
    CInstance* copy = instance_lists().active.at(1);
    EXPECT_EQ(copy->m_id, 100002);
    EXPECT_EQ(eval(copy, "v == 9 && speed == 2 && x == 3"), 1);
    ASSERT_TRUE(run(copy, "v = 1")); // the variables are copies, not shared
    EXPECT_EQ(eval(i, "v"), 9);
    // With true, instance_change performs a's destroy event and then b's create event.
    ASSERT_TRUE(run(i, "instance_change(" + std::to_string(b) + ", true)"));
    EXPECT_EQ(log_text(), "a destroyed b created ");
    EXPECT_TRUE(i->m_destroyed);
    // The changed instance is appended as a new entry while the old one is only marked destroyed,
    // yet the new entry keeps id 100001.
    CInstance* changed = instance_lists().active.at(2);
    EXPECT_EQ(changed->m_id, 100001);
    EXPECT_EQ(changed->m_object_index, b);
    EXPECT_EQ(last_instance_id(), 100003); // the counter still advanced
    // The variables carry over, and only the changed instance counts for b.
    EXPECT_EQ(eval(changed, "v == 9 && instance_number(" + std::to_string(b) + ") == 1"), 1);
    ASSERT_TRUE(run(changed, "instance_change(99, true)"));
    EXPECT_EQ(last_action_error(), "Asking to change into non-existing object: 99");
}

TEST_F(runtime_instance_functions, ExistsNumberAndFindSkipDestroyedInstances) {
    int parent = add_object();
    int child = add_object(parent);
    CInstance* a = instance_append(parent, 0, 0);
    instance_append(child, 0, 0);
    CInstance* c = instance_append(child, 0, 0);
    c->m_destroyed = true;
    // Object 0 is the parent and 1 the child; ids are 100001 (parent), 100002 (child) and 100003
    // (destroyed child). Counts for the parent include the child, and instance_find(0, 2) finds
    // nothing because the third instance is destroyed.
    const std::pair<const char*, double> cases[] = {
        {"instance_number(0)", 2},         {"instance_number(1)", 1},
        {"instance_number(all)", 2},       {"instance_number(7)", 0},
        {"instance_exists(100002)", 1},    {"instance_exists(100003)", 0},
        {"instance_exists(1)", 1},         {"instance_find(0, 1)", 100002},
        {"instance_find(0, 2)", -4},       {"instance_find(1, -1)", -4},
        {"instance_find(all, 0)", 100001},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(eval(a, text), expected) << text;
}

TEST_F(runtime_instance_functions, DeactivationMovesInstancesBetweenTheLists) {
    int spr = add_sprite(10, 10, 0, 0, 0, 0, 9, 9);
    int o = add_object();
    int p = add_object();
    object_get(p)->m_sprite = spr;
    CInstance* a = instance_append(o, 5, 5);
    instance_append(p, 100, 100); // box 100..109
    instance_append(o, 50, 50);
    // a runs the call with true and stays active while the other two move to the inactive list.
    ASSERT_TRUE(run(a, "instance_deactivate_all(true)"));
    EXPECT_EQ(instance_lists().active.size(), 1u);
    EXPECT_EQ(eval(a, "instance_number(all) == 1 && !instance_exists(100002)"), 1);
    // The region 95..105 meets the box 100..109 of the sprite instance.
    ASSERT_TRUE(run(a, "instance_activate_region(95, 95, 10, 10, true)"));
    EXPECT_EQ(instance_lists().active.back()->m_id, 100002); // its box meets the region
    ASSERT_TRUE(run(a, "instance_activate_object(" + std::to_string(o) + ")"));
    EXPECT_EQ(instance_lists().active.size(), 3u);
    // With false, the instances outside the region are deactivated: only 100002 at (100, 100). The
    // two at (5, 5) and (50, 50) have no sprite and lie inside.
    ASSERT_TRUE(run(a, "instance_deactivate_region(0, 0, 60, 60, false, true)")); // outside ones
    EXPECT_EQ(instance_lists().inactive.size(), 1u);
    EXPECT_EQ(instance_lists().inactive[0]->m_id, 100002);
    ASSERT_TRUE(run(a, "instance_deactivate_object(100003); instance_activate_all()"));
    EXPECT_EQ(instance_lists().inactive.size(), 0u);
    EXPECT_EQ(instance_lists().objects_of(o).size(), 2u); // the lists were rebuilt
}

TEST_F(runtime_instance_functions, EventFunctions) {
    int parent = add_object();
    int child = add_object(parent);
    on(parent, ev_other, 12, "log('parent user 2')");
    on(child, ev_alarm, 1, "log('child alarm')");
    CInstance* i = instance_append(child, 0, 0);
    ASSERT_TRUE(run(i, "event_user(2); event_perform(ev_alarm, 1); event_perform_object(" +
                           std::to_string(parent) + ", ev_alarm, 1); event_inherited()"));
    // event_user(2) reaches the parent's user event 12 through inheritance. event_perform runs the
    // child's alarm. The parent has no alarm 1, so event_perform_object and event_inherited log
    // nothing.
    EXPECT_EQ(log_text(), "parent user 2 child alarm ");
}

TEST_F(runtime_instance_functions, DepthOrderIsStable) {
    int o = add_object();
    // Ids 1 to 5 get these depths in order.
    const double depths[] = {0, 5, 0, 5, -1};
    for (double d : depths)
        instance_append(o, 0, 0)->m_depth = d;
    sort_by_depth();
    std::vector<int> ids;
    for (CInstance* i : instance_lists().active)
        ids.push_back(i->m_id - 100000);
    // Higher depth comes first, and equal depths keep their creation order: 2 and 4 (depth 5),
    // then 1 and 3 (depth 0), then 5 (depth -1).
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 1, 3, 5}));
}
