// Built-in variables of instances and of the game, with the rules that couple them.
#include "tests/runtime/event_fixture.h"

#include <cmath>

using runtime_test::World;

namespace {

// One case of the coupling test: a script run on a fresh instance, then an expression that eval
// must find true, that is, return 1.
struct Coupling {
    const char* code;
    const char* check; // an expression that must be true afterwards
};

} // namespace

// Adds nothing to World; run, eval, error and the other helpers used below come from it.
class runtime_builtin_variables : public World {};

// Some checks traced: hspeed 3 and vspeed 4 give speed 5, and because vspeed counts downwards the
// direction is 360 − 53.1301 = 306.8699; direction 450 wraps to 90; alarm[20] reaches alarm[0];
// visible and solid become 0 or 1, with 0.5 still 0; path positions are held to 0..1.
TEST_F(runtime_builtin_variables, WritesUpdateTheCoupledFields) {
    const Coupling cases[] = {
        {"direction = 450", "direction == 90"},
        {"direction = -90", "direction == 270"},
        {"direction = 90; speed = 3", "hspeed == 0 && vspeed == -3"},
        {"hspeed = 3; vspeed = -3; hspeed = 0; vspeed = 0", "direction == 0 && speed == 0"},
        {"hspeed = 3; vspeed = 4", "speed == 5 && abs(direction - 306.8699) < 0.001"},
        {"vspeed = 2", "direction == 270 && speed == 2"},
        {"speed = 2; direction = 180", "hspeed == -2 && vspeed == 0"},
        {"alarm[3] = 7.5", "alarm[3] == 8"},
        {"alarm[20] = 5", "alarm[0] == 5 && alarm[20] == 5"},
        {"visible = 0.5", "visible == 0"},
        {"visible = 0.6", "visible == 1"},
        {"solid = -1", "solid == 0"},
        {"image_single = 2", "image_index == 2 && image_speed == 0 && image_single == 2"},
        {"image_single = 2; image_single = -1", "image_speed == 1 && image_single == -1"},
        {"path_position = 3; path_positionprevious = -2",
         "path_position == 1 && path_positionprevious == 0"},
        {"image_blend = 2.5", "image_blend == 2"},
        {"x = \"abc\"", "true"},
        {"depth = -7.25; friction = 0.5", "depth == -7.25 && friction == 0.5"},
    };
    // Each case gets its own instance, so no speed, alarm or image state leaks into the next;
    // ASSERT_TRUE ends the whole test at the first script that fails to run.
    for (const Coupling& c : cases) {
        CInstance inst(100001, 0, 0, -1);
        ASSERT_TRUE(run(&inst, c.code)) << c.code << ": " << error;
        EXPECT_EQ(eval(&inst, c.check), 1) << c.code << " -> " << c.check << " " << error;
    }
}

// Every listed name must make run return false, with an error about the refused assignment, on a
// fresh instance each time.
TEST_F(runtime_builtin_variables, ReadOnlyVariablesRefuseWrites) {
    for (const char* name :
         {"id", "object_index", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom",
          "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset",
          "path_index", "instance_count", "event_type", "event_object"}) {
        CInstance inst(100001, 0, 0, -1);
        EXPECT_FALSE(run(&inst, std::string(name) + " = 5")) << name;
        EXPECT_NE(error.find("Cannot assign to the variable"), std::string::npos)
            << name << ": " << error;
    }
}

// The box is the position minus the origin plus the sprite's box: with an origin of (4, 2) at
// (100, 50), the left is 100 − 4 + 1 = 97 and the bottom is 50 − 2 + 7 = 55.
TEST_F(runtime_builtin_variables, SpriteAndBoxFollowPositionScaleAndMask) {
    int spr = add_sprite(16, 8, 4, 2, 1, 0, 14, 7, 3);
    int obj = add_object();
    object_get(obj)->m_sprite = spr;
    CInstance* i = instance_append(obj, 100, 50);
    EXPECT_EQ(
        eval(i, "bbox_left == 97 && bbox_right == 110 && bbox_top == 48 && bbox_bottom == 55"), 1);
    EXPECT_EQ(eval(i, "image_number == 3 && sprite_width == 16 && sprite_xoffset == 4"), 1);
    ASSERT_TRUE(run(i, "image_xscale = -1"));
    // Mirrored about x: the right edge 100 - (14 - 4 + 1) - 1 and the left 100 + 3, swapped.
    EXPECT_EQ(eval(i, "bbox_left == 88 && bbox_right == 103 && sprite_width == -16"), 1);
    // Turned 90 degrees at (0, 0), an offset (dx, dy) from the origin goes to (dy, −dx), so
    // columns −3..10 and rows −2..5 become columns −2..5 and rows −10..3.
    ASSERT_TRUE(run(i, "image_xscale = 1; x = 0; y = 0; image_angle = 90"));
    EXPECT_EQ((std::vector<int>{i->bbox().left, i->bbox().right, i->bbox().top, i->bbox().bottom}),
              (std::vector<int>{-2, 5, -10, 3}));
    // Losing the sprite resets image_index to 0, leaves the box at −100000 and reports no
    // sub-images.
    ASSERT_TRUE(run(i, "image_index = 2; sprite_index = -1"));
    EXPECT_EQ(eval(i, "image_index == 0 && bbox_left == -100000 && image_number == 0"), 1);
    // With mask_index set and the angle back to 0, the mask sprite's box gives left −3 and bottom
    // 5 around (0, 0).
    ASSERT_TRUE(run(i, "mask_index = " + std::to_string(spr) + "; image_angle = 0"));
    EXPECT_EQ(eval(i, "bbox_left == -3 && bbox_bottom == 5"), 1); // the mask gives the box
    ASSERT_TRUE(run(i, "mask_index = 99"));                       // no fall-back to the sprite
    EXPECT_EQ(i->bbox().left, -100000);
}

TEST_F(runtime_builtin_variables, SettersDoNothingForTheHeldValue) {
    int spr = add_sprite(4, 4, 0, 0, 0, 0, 3, 3);
    CInstance inst(100001, 10, 10, -1);
    inst.set_sprite(spr);
    inst.set_stored_bbox({1234, 0, 0, 0}, false); // a stale box stays stale when nothing changes
    // Each write equals the value already held, so the box is not recomputed and 1234 survives.
    ASSERT_TRUE(run(&inst, "x = 10; image_angle = 0; image_xscale = 1"));
    EXPECT_EQ(inst.bbox().left, 1234);
    inst.m_hspeed = 7; // likewise the motion is not recomputed
    // m_hspeed was written directly, so speed still reads 0; writing 0 to speed and direction
    // changes nothing and hspeed stays 7.
    ASSERT_TRUE(run(&inst, "speed = 0; direction = 0"));
    EXPECT_EQ(inst.m_hspeed, 7);
}

// instance_id[k] lists the instances in list order; an index equal to instance_count is past the
// end and gives −4.
TEST_F(runtime_builtin_variables, InstanceListAndEventContext) {
    int obj = add_object();
    CInstance* a = instance_append(obj, 0, 0);
    instance_append(obj, 0, 0);
    EXPECT_EQ(eval(a, "instance_count"), 2);
    EXPECT_EQ(eval(a, "instance_id[1]"), a->m_id + 1);
    EXPECT_EQ(eval(a, "instance_id[instance_count]"), -4);
    // Two actions on the same alarm 4 event: the first logs event_type 2, event_number 4,
    // event_object 0 and event_action 0, and the second logs event_action 1.
    on(obj, ev_alarm, 4,
       "log(event_type); log(event_number); log(event_object); log(event_action)");
    on(obj, ev_alarm, 4, "log(event_action)");
    // a is both self and other of the event.
    perform_event(a, a, ev_alarm, 4);
    EXPECT_EQ(runtime_test::log_text(), "2 4 0 0 1 ");
}

TEST_F(runtime_builtin_variables, ErrorVariables) {
    CInstance inst(100001, 0, 0, -1);
    // error_occurred takes 0.5 as true, unlike visible above, and 0.4 as false.
    ASSERT_TRUE(run(&inst, "error_occurred = 0.5; error_last = 'boom'"));
    EXPECT_TRUE(error_occurred());
    EXPECT_EQ(error_last(), "boom");
    EXPECT_TRUE(run(&inst, "error_occurred = 0.4"));
    EXPECT_FALSE(error_occurred());
}

TEST_F(runtime_builtin_variables, RoomLayersAndViews) {
    CInstance inst(100001, 0, 0, -1);
    EXPECT_EQ(eval(&inst, "room_width + view_xview[3]"), 0); // no room running
    // Without a current room these writes still succeed.
    ASSERT_TRUE(run(&inst, "room_speed = 60; view_xview[2] = 5"));
    CRoom room;
    set_current_room(&room);
    // A speed of 0 leaves an action error while run still succeeds, and m_speed keeps 30.
    ASSERT_TRUE(run(&inst, "room_speed = 0"));
    EXPECT_EQ(last_action_error(), "Trying to set the room speed to a value <= 0.");
    ASSERT_TRUE(run(&inst,
                    "view_xview[2] = 7.5; view_yview[9] = 3; background_visible[1] = 0.6; "
                    "background_x[1] = 2.5; room_caption = 'hi'; background_showcolor = 0.5"));
    EXPECT_EQ(room.m_speed, 30);
    EXPECT_EQ(room.m_views[2].xview, 8);
    EXPECT_EQ(room.m_views[0].yview, 3); // an index outside 0..7 addresses 0
    EXPECT_TRUE(room.m_backgrounds[1].visible);
    EXPECT_EQ(room.m_backgrounds[1].x, 2.5);
    EXPECT_EQ(room.m_caption, "hi");
    EXPECT_FALSE(room.m_show_colour);
    EXPECT_EQ(eval(&inst, "room_width == 640 && background_width[1] == 0"), 1);
    // room is a local, so it stops being the current room before it goes out of scope.
    set_current_room(nullptr);
}

// The lives event (other 6) runs once, on 3 → 0, and not again on 0 → −1; the health event (other
// 9) likewise runs only on 10 → 0.
TEST_F(runtime_builtin_variables, LivesAndHealthPerformTheirEventOnceWhenRunningOut) {
    int obj = add_object();
    on(obj, ev_other, 6, "log('lives')");
    on(obj, ev_other, 9, "log('health')");
    CInstance* i = instance_append(obj, 0, 0);
    ASSERT_TRUE(run(
        i, "score = 2.5; lives = 3; lives = 0; lives = -1; health = 10; health = 0; health = -5"));
    EXPECT_EQ(runtime_test::log_text(), "lives health ");
    EXPECT_EQ(eval(i, "lives == -1 && health == -5 && score == 2"), 1);
    // transition_steps −4 reads back as 1.
    ASSERT_TRUE(run(i, "transition_steps = -4; show_score = 0"));
    EXPECT_EQ(eval(i, "transition_steps == 1 && show_score == 0"), 1);
    EXPECT_TRUE(caption_state().show_score_assigned);
    // Score, lives, health and the caption state live outside the instance, so the test puts back
    // the values the other tests expect.
    game_state().score = 0, game_state().lives = -1, game_state().health = 100;
    caption_state() = RCaptionState{};
}
