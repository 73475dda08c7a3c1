// The action library as action lists call it: function actions with their arguments, the
// relative option and not, family by family, and the messages of bad arguments.
#include "tests/runtime/event_fixture.h"

#include "runner/runtime/action_library.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/builtin_args.h"
#include "runner/script/random.h"

#include <set>
#include <vector>

using runtime_test::function_action;
using runtime_test::log_text;
using runtime_test::World;

namespace {

// Wraps the text in a log call as a code action and compiles it up front; the check is EXPECT_TRUE
// because gtest's ASSERT macros cannot be used in a function that returns a value.
CAction log_action(const char* text) {
    CAction a = CAction::code_action(std::string("log('") + text + "')");
    EXPECT_TRUE(a.compile());
    return a;
}

using Args = std::vector<RValue>;

// Each test starts with one object and one instance of it at (10, 20), which act and ask pass as
// both self and other.
class runtime_actions : public World {
  protected:
    void SetUp() override {
        // The base world is set up before the object and its instance are added to it.
        World::SetUp();
        object = add_object();
        self = instance_append(object, 10, 20);
    }
    // Runs one function action as a list of its own, so its effects can be read straight off self.
    void act(const char* name, const Args& args, bool relative = false) {
        CActionList list;
        list.push_back(function_action(name, args, relative));
        execute_action_list(list, self, self);
    }
    // The answer of a question as an if/else block of an action list sees it.
    bool ask(const char* name, const Args& args, bool invert, bool relative = false) {
        CActionList list;
        list.push_back(function_action(name, args, relative));
        // Marking the action as a question, with not as asked, makes its answer decide whether the
        // next action runs or the else branch does.
        list.back().m_is_question = true;
        list.back().m_not = invert;
        // The list is question, log "yes", else, log "no", so exactly one of the two logs runs.
        list.push_back(log_action("yes"));
        list.push_back(CAction());
        list.back().m_kind = action_else;
        list.push_back(log_action("no"));
        // The log is emptied first so the answer reflects this run alone.
        log_text().clear();
        execute_action_list(list, self, self);
        // log appends its value and a space, as the expected logs throughout show, hence "yes "
        // with the trailing space.
        return log_text() == "yes ";
    }
    int object = -1;
    CInstance* self = nullptr;
};

// One row runs setup on a fresh instance, performs the action with its arguments and relative
// flag, and then expects check to evaluate to true.
struct ActionCase {
    const char* setup; // code run on the instance first
    const char* action;
    Args args;
    bool relative;
    const char* check; // true afterwards
};

TEST_F(runtime_actions, MotionActions) {
    // action_move takes nine 0/1 marks: the fifth mark alone stops the instance, the sixth gives
    // direction 0 and the eighth direction 90, while all zeros leave the motion as it was (speed
    // stays 2). Relative, speed 2 plus 3 gives 5. Relative set_motion adds as vectors:
    // motion_set(0, 2) plus 2 at direction 90 gives hspeed 2 and vspeed -2. Relative gravity adds
    // both values, 1 + 0.5, with the direction reaching 360.
    const ActionCase cases[] = {
        {"",
         "action_move",
         {RValue("000010000"), RValue(3)},
         false,
         "speed == 0 && direction == 0"},
        {"",
         "action_move",
         {RValue("000001000"), RValue(3)},
         false,
         "speed == 3 && direction == 0"},
        {"speed = 2",
         "action_move",
         {RValue("000000010"), RValue(3)},
         true,
         "speed == 5 && direction == 90"},
        {"speed = 2", "action_move", {RValue("000000000"), RValue(3)}, false, "speed == 2"},
        {"", "action_set_motion", {RValue(90), RValue(4)}, false, "direction == 90 && speed == 4"},
        {"motion_set(0, 2)",
         "action_set_motion",
         {RValue(90), RValue(2)},
         true,
         "hspeed == 2 && vspeed == -2"},
        {"hspeed = 1", "action_set_hspeed", {RValue(3)}, true, "hspeed == 4"},
        {"vspeed = 1", "action_set_vspeed", {RValue(3)}, false, "vspeed == 3"},
        {"friction = 1", "action_set_friction", {RValue(0.5)}, true, "friction == 1.5"},
        {"gravity = 1",
         "action_set_gravity",
         {RValue(90), RValue(0.5)},
         true,
         "gravity == 1.5 && gravity_direction == 360"},
        {"",
         "action_move_point",
         {RValue(10), RValue(120), RValue(2)},
         false,
         "direction == 270 && speed == 2"},
        {"",
         "action_move_point",
         {RValue(0.0), RValue(-100), RValue(2)},
         true,
         "direction == 90 && speed == 2"},
        {"", "action_move_to", {RValue(5), RValue(5)}, true, "x == 15 && y == 25"},
        {"", "action_move_to", {RValue(5), RValue(5)}, false, "x == 5 && y == 5"},
        {"x = 50; y = 60", "action_move_start", {}, false, "x == 10 && y == 20"},
        {"x = 13; y = 26", "action_snap", {RValue(10), RValue(10)}, false, "x == 10 && y == 30"},
        {"hspeed = 3; vspeed = 2", "action_reverse_xdir", {}, false, "hspeed == -3 && vspeed == 2"},
        {"hspeed = 3; vspeed = 2", "action_reverse_ydir", {}, false, "hspeed == 3 && vspeed == -2"},
        {"path_position = 0.5", "action_path_position", {RValue(0.7)}, true, "path_position == 1"},
        {"path_speed = 2", "action_path_speed", {RValue(3)}, true, "path_speed == 5"},
    };
    for (const ActionCase& c : cases) {
        // SetUp is run again for each case, so every row starts from a new instance at (10, 20)
        // with no motion.
        SetUp();
        ASSERT_TRUE(run(self, c.setup)) << c.setup;
        // From (10, 20), a move toward (10, 120) points straight down, 270; the relative target
        // (0, -100) lies straight up, 90. Relative move_to lands on (15, 25). move_start returns
        // to the creation place (10, 20), snap takes (13, 26) to the nearest multiple of 10, (10,
        // 30), and a relative path_position of 0.5 + 0.7 stops at 1.
        act(c.action, c.args, c.relative);
        EXPECT_EQ(eval(self, c.check), 1) << c.action << " relative " << c.relative;
    }
}

TEST_F(runtime_actions, FixedMoveChoosesOnlyAmongTheMarkedDirections) {
    // A fixed seed makes the 60 random draws repeatable.
    random_seed() = 7;
    std::set<double> seen;
    for (int i = 0; i < 60; ++i) {
        // Marks one and three are set; compared with the cases above, where mark six gave 0 and
        // mark eight gave 90, these stand for 225 and 315.
        act("action_move", {RValue("101000000"), RValue(2)});
        seen.insert(self->m_direction);
        EXPECT_EQ(self->m_speed, 2);
    }
    // Over the 60 draws both marked directions turn up and no other does, while the speed is
    // always the given 2.
    EXPECT_EQ(seen, (std::set<double>{225, 315}));
}

TEST_F(runtime_actions, InstanceAndSpriteActions) {
    const int spr = add_sprite(8, 8, 0, 0, 0, 0, 7, 7, 3);
    const int other = add_object();
    on(other, ev_create, 0, "log(speed); log(direction); log(x); log(y)");
    on(object, ev_destroy, 0, "log('destroyed')");
    const std::string o = std::to_string(other), s = std::to_string(spr);
    // Relative placement at (5, 6) from self at (10, 20) creates the instance at (15, 26); its
    // create event logs speed 0, direction 0, 15 and 26.
    act("action_create_object", {RValue(other), RValue(5), RValue(6)}, true);
    // The create event logs 4 90 1 2, so speed and direction are already set when it runs.
    act("action_create_object_motion",
        {RValue(other), RValue(1), RValue(2), RValue(4), RValue(90)});
    EXPECT_EQ(log_text(), "0 0 15 26 4 90 1 2 ");
    log_text().clear();
    // The first call lists other among its choices and adds a third instance of it; the second
    // lists only -1, 50 and 51, so other's count stays at three.
    act("action_create_object_random",
        {RValue(-1), RValue(50), RValue(other), RValue(-1), RValue(0.0), RValue(0.0)});
    EXPECT_EQ(instance_lists().objects_of(other).size(), 3u);
    act("action_create_object_random",
        {RValue(-1), RValue(50), RValue(51), RValue(-1), RValue(0.0), RValue(0.0)});
    EXPECT_EQ(instance_lists().objects_of(other).size(), 3u);
    // A scale of 2 is applied to both image scales.
    act("action_set_sprite", {RValue(spr), RValue(2)});
    EXPECT_EQ(eval(self, "sprite_index == " + s + " && image_xscale == 2 && image_yscale == 2"), 1);
    act("action_sprite_set", {RValue(spr), RValue(2), RValue(0.5)});
    EXPECT_EQ(eval(self, "image_index == 2 && image_speed == 0.5"), 1);
    // A subimage of -1 keeps the current image_index of 2 and changes only the speed.
    act("action_sprite_set", {RValue(spr), RValue(-1), RValue(1)});
    EXPECT_EQ(eval(self, "image_index == 2 && image_speed == 1"), 1);
    // Mirror mode 3 negates both scales, so 2 and 3 become -2 and -3.
    act("action_sprite_transform", {RValue(2), RValue(3), RValue(45), RValue(3)});
    EXPECT_EQ(eval(self, "image_xscale == -2 && image_yscale == -3 && image_angle == 45"), 1);
    // The colour 255.4 is stored as the whole number 255.
    act("action_sprite_color", {RValue(255.4), RValue(0.5)});
    EXPECT_EQ(eval(self, "image_blend == 255 && image_alpha == 0.5"), 1);
    log_text().clear();
    // Killing runs the object's destroy event and marks the instance destroyed.
    act("action_kill_object", {});
    EXPECT_EQ(log_text(), "destroyed ");
    EXPECT_TRUE(self->m_destroyed);
}

TEST_F(runtime_actions, AlarmsTimeLinesScoreLivesAndHealth) {
    on(object, ev_other, 6, "log('no more lives')");
    on(object, ev_other, 9, "log('no more health')");
    act("action_set_alarm", {RValue(5), RValue(2)}, true); // stopped: set, not added
    EXPECT_EQ(self->get_alarm(2), 5);
    // The alarm now runs, so relative adds: 5 plus 3.4 gives 8.
    act("action_set_alarm", {RValue(3.4), RValue(2)}, true);
    EXPECT_EQ(self->get_alarm(2), 8);
    // Timeline index and position take whole numbers: 2.6 gives 3 and 4.4 gives 4; a relative 2.2
    // then moves 4 to 6.
    act("action_set_timeline", {RValue(2.6), RValue(4.4)});
    EXPECT_EQ(eval(self, "timeline_index == 3 && timeline_position == 4"), 1);
    act("action_set_timeline_position", {RValue(2.2)}, true);
    EXPECT_EQ(self->m_timeline_position, 6);
    // The score keeps 10 of 10.4; the relative 5 makes 15.
    act("action_set_score", {RValue(10.4)});
    act("action_set_score", {RValue(5)}, true);
    EXPECT_EQ(game_state().score, 15);
    // Lives go 1, 0, -1; only one "no more lives" is logged, though the count ends below zero.
    act("action_set_life", {RValue(1)});
    act("action_set_life", {RValue(-1)}, true);
    act("action_set_life", {RValue(-1)}, true);
    EXPECT_EQ(game_state().lives, -1);
    // Health 30 minus 30 reaches 0 and runs other event 9.
    act("action_set_health", {RValue(30)});
    act("action_set_health", {RValue(-30)}, true);
    EXPECT_EQ(game_state().health, 0);
    EXPECT_EQ(log_text(), "no more lives no more health ");
    // Values 0, 1 and 0.6 give show_score off and lives and health on; show_score_assigned is set
    // even though the score is hidden.
    act("action_set_caption",
        {RValue(0.0), RValue("S"), RValue(1), RValue("L"), RValue(0.6), RValue("H")});
    const RCaptionState& c = caption_state();
    EXPECT_EQ((std::vector<bool>{c.show_score, c.show_score_assigned, c.show_lives, c.show_health}),
              (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(c.caption_score + c.caption_lives + c.caption_health, "SLH");
}

struct QuestionCase {
    const char* setup;
    const char* action;
    Args args;
    bool relative;
    bool answer;
};

TEST_F(runtime_actions, QuestionsAnswerAndNotInvertsThem) {
    const int spr = add_sprite(8, 8, 0, 0, 0, 0, 7, 7);
    const int wall = add_object();
    // The wall is solid and shares self's sprite, so the empty, collision and object questions
    // below have something to meet.
    object_get(wall)->m_sprite = spr;
    object_get(wall)->m_solid = true;
    self->set_sprite(spr);
    // action_if counts 0.4 as false. In the counting questions the last argument picks the test:
    // with one instance, count 1 under 0 is equal, 2 under 1 holds (1 is smaller), 2 under 2
    // fails. Score 5 against 10 follows the same codes. Strings compare case-sensitively by
    // character code: "abc" before "abd", "B" before "a", and "a" is not equal to "A". Self at
    // (10, 20) is a multiple of 10 but not of 16. A relative move of (88, 82) puts self at (98,
    // 102), meeting the wall at (100, 100), while the absolute spot (88, 82) does not.
    const QuestionCase cases[] = {
        {"", "action_if", {RValue(1)}, false, true},
        {"", "action_if", {RValue(0.4)}, false, false},
        {"", "action_if_number", {RValue(object), RValue(1), RValue(0.0)}, false, true},
        {"", "action_if_number", {RValue(object), RValue(2), RValue(1)}, false, true},
        {"", "action_if_number", {RValue(object), RValue(2), RValue(2)}, false, false},
        {"score = 5", "action_if_score", {RValue(5), RValue(0.0)}, false, true},
        {"score = 5", "action_if_score", {RValue(10), RValue(1)}, false, true},
        {"score = 5", "action_if_score", {RValue(10), RValue(2)}, false, false},
        {"lives = 3", "action_if_life", {RValue(3), RValue(7)}, false, true},
        {"health = 40", "action_if_health", {RValue(50), RValue(1)}, false, true},
        {"", "action_if_dice", {RValue(1)}, false, true},
        {"", "action_if_dice", {RValue(0.0)}, false, true},
        {"", "action_if_mouse", {RValue(0.0)}, false, true},
        {"", "action_if_mouse", {RValue(1)}, false, false},
        {"", "action_if_variable", {RValue(2), RValue(2), RValue(0.0)}, false, true},
        {"", "action_if_variable", {RValue(3), RValue(2), RValue(2)}, false, true},
        {"", "action_if_variable", {RValue("abc"), RValue("abd"), RValue(1)}, false, true},
        {"", "action_if_variable", {RValue("B"), RValue("a"), RValue(1)}, false, true},
        {"", "action_if_variable", {RValue("a"), RValue("A"), RValue(0.0)}, false, false},
        {"", "action_if_empty", {RValue(0.0), RValue(0.0), RValue(0.0)}, true, true},
        {"", "action_if_empty", {RValue(100), RValue(100), RValue(1)}, false, false},
        {"", "action_if_collision", {RValue(100), RValue(100), RValue(0.0)}, false, true},
        {"", "action_if_collision", {RValue(0.0), RValue(0.0), RValue(0.0)}, true, false},
        {"", "action_if_object", {RValue(wall), RValue(88), RValue(82)}, true, true},
        {"", "action_if_object", {RValue(wall), RValue(88), RValue(82)}, false, false},
        {"", "action_if_aligned", {RValue(10), RValue(10)}, false, true},
        {"", "action_if_aligned", {RValue(16), RValue(16)}, false, false},
        {"", "action_if_sound", {RValue(99)}, false, false},
        // Without a window the question takes its default button, "Yes".
        {"", "action_if_question", {RValue("Sure?")}, false, true},
    };
    // The wall instance sits at (100, 100), the spot the empty, collision and object cases probe.
    instance_append(wall, 100, 100);
    for (const QuestionCase& c : cases) {
        ASSERT_TRUE(run(self, c.setup)) << c.setup;
        EXPECT_EQ(ask(c.action, c.args, false, c.relative), c.answer) << c.action;
        // Each case is asked again with not set, and the answer must flip.
        EXPECT_EQ(ask(c.action, c.args, true, c.relative), !c.answer) << c.action << " with not";
    }
}

TEST_F(runtime_actions, DiceOfSixIsTrueALittleMoreThanOnceInSix) {
    // A fixed seed makes the 6000 throws repeatable, so the count can be held to a narrow band
    // around 1001.
    random_seed() = 12345;
    int yes = 0;
    for (int i = 0; i < 6000; ++i)
        yes += ask("action_if_dice", {RValue(6)}, false);
    EXPECT_NEAR(yes, 1001, 120);
}

struct BadCase {
    const char* action;
    Args args;
    const char* message;
};

TEST_F(runtime_actions, BadArgumentsReportAndChangeNothing) {
    const int spr = add_sprite(8, 8, 0, 0, 0, 0, 7, 7);
    // Each bad call must leave its exact message, from a move string that is not nine marks long
    // to indexes that name no object, sprite, sound, script or resource, and a number compared
    // with a string.
    const BadCase cases[] = {
        {"action_move", {RValue("1111"), RValue(3)}, "Wrong argument to action_move()."},
        {"action_create_object",
         {RValue(42), RValue(0.0), RValue(0.0)},
         "Creating instance for non-existing object: 42"},
        {"action_create_object_motion",
         {RValue(42), RValue(0.0), RValue(0.0), RValue(3), RValue(0.0)},
         "Creating instance for non-existing object: 42"},
        {"action_change_object",
         {RValue(42), RValue(1)},
         "Asking to change into non-existing object: 42"},
        {"action_set_sprite",
         {RValue(99), RValue(2)},
         "Setting instance to non-existing sprite: 99"},
        {"action_sprite_set",
         {RValue(99), RValue(0.0), RValue(3)},
         "Setting instance to non-existing sprite: 99"},
        {"action_sound", {RValue(99), RValue(0.0)}, "Trying to play non-existing sound."},
        {"action_end_sound", {RValue(99)}, "Trying to stop non-existing sound."},
        {"action_execute_script",
         {RValue(99), RValue(1), RValue(2), RValue(3), RValue(4), RValue(5)},
         "Trying to execute non-existing script."},
        {"action_if_variable", {RValue(1), RValue("1"), RValue(0.0)}, "Cannot compare arguments."},
        {"action_replace_sprite",
         {RValue(99), RValue("a.png"), RValue(1)},
         "Trying to replace non-existing resource."},
        {"action_replace_sprite",
         {RValue(spr), RValue("/no/such/file.png"), RValue(1)},
         "File does not exist."},
        {"action_replace_background",
         {RValue(99), RValue("a.png")},
         "Trying to replace non-existing resource."},
        {"action_replace_sound",
         {RValue(99), RValue("a.wav")},
         "Trying to replace non-existing resource."},
        {"action_draw_sprite",
         {RValue(99), RValue(0.0), RValue(0.0), RValue(0.0)},
         "Trying to draw a non-existing sprite."},
        {"action_draw_background",
         {RValue(99), RValue(0.0), RValue(0.0), RValue(0.0)},
         "Trying to draw a non-existing background."},
    };
    for (const BadCase& c : cases) {
        // The last error is emptied first so the message checked belongs to this case.
        error_last().clear();
        act(c.action, c.args);
        EXPECT_EQ(last_action_error(), c.message) << c.action;
        // After every bad call the world is unchanged: one instance, still at x 10, no speed, no
        // sprite and default scale and image speed.
        EXPECT_EQ(eval(self, "instance_number(all) == 1 && x == 10 && speed == 0 && "
                             "sprite_index == -1 && image_xscale == 1 && image_speed == 1"),
                  1)
            << c.action;
    }
}

TEST_F(runtime_actions, RoomActionsSetTheTransitionAndRefuseMissingRooms) {
    // Room 7 is refused, yet transition kind 3 is still recorded and the pending command becomes
    // an abort.
    act("action_another_room", {RValue(7), RValue(3)});
    EXPECT_EQ(last_action_error(), "Unexisting room number: 7");
    EXPECT_EQ(game_state().transition_kind, 3);
    EXPECT_EQ(pending_command(), kCommandAbort);
}

TEST_F(runtime_actions, CodeActionsCallScriptsAndInheritedEvents) {
    const int child = add_object(object);
    on(object, ev_alarm, 0, "log('parent alarm')");
    // The child's alarm 0 event calls action_inherited before its own log, so the parent's alarm
    // code must run first.
    CEvent* e = object_get(child)->make_event_slot(ev_alarm, 0);
    e->actions.push_back(function_action("action_inherited", {}));
    e->actions.push_back(log_action("child alarm"));
    // The event tables are rebuilt after the events are added so perform_event finds them.
    prepare_event_tables();
    CInstance* c = instance_append(child, 0, 0);
    perform_event(c, c, ev_alarm, 0);
    EXPECT_EQ(log_text(), "parent alarm child alarm ");
}

TEST_F(runtime_actions, HookedActionsDoNothingUntilInstalledThenGetTheirArguments) {
    // No hooks are installed yet, so neither action logs anything.
    act("action_message", {RValue("a#b\\#c")});
    act("action_effect", {RValue(1), RValue(5), RValue(5), RValue(1), RValue(255), RValue(0.0)},
        true);
    EXPECT_EQ(log_text(), "");
    // The hooks are saved and restored before the checks, so a failing check cannot leave test
    // hooks installed for later tests.
    ActionHooks saved = action_hooks();
    // The message hook logs the text unchanged, # and backslash included.
    action_hooks().message = [](HANDLER_PARAMETERS) { log_text() += args[0].str() + " "; };
    // With relative on, the effect receives 5, 5 offset by self's (10, 20), logged as 15,25.
    action_hooks().effect = [](HANDLER_PARAMETERS) {
        log_text() +=
            std::to_string(int(args[1].real())) + "," + std::to_string(int(args[2].real()));
    };
    act("action_message", {RValue("a#b\\#c")});
    act("action_effect", {RValue(1), RValue(5), RValue(5), RValue(1), RValue(255), RValue(0.0)},
        true);
    action_hooks() = saved;
    EXPECT_EQ(log_text(), "a#b\\#c 15,25");
}

} // namespace
