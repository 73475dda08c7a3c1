// The motion actions: moving in fixed or free directions, towards points, snapping, wrapping,
// contact moves, bouncing, paths and the straight-line and potential planners.
#include "runner/runtime/action_library.h"
#include "runner/runtime/motion.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/random.h"

#include <algorithm>

namespace {

// Every motion action works on its target instance; there is none outside an event.
#define ON_SELF(body)                                                                              \
    [](HANDLER_PARAMETERS) {                                                                       \
        if (self) body                                                                             \
    }

// The nine characters of the fixed-direction action, numeric keypad from the bottom row up;
// the middle one (-1) stops the instance.
constexpr double kKeypadDirections[9] = {225, 270, 315, 180, -1, 0, 135, 90, 45};

// Picks one of the characters set to '1' at random and moves that way at the given speed. A string
// whose length is not nine reports an error and changes nothing.
void move_fixed(CInstance& self, const std::string& dirs, double speed) {
    if (dirs.size() != 9) {
        action_error("Wrong argument to action_move().", false);
        return;
    }
    // Without any '1' nothing changes. This return must stay before the draw loop below, which
    // could otherwise never end.
    if (dirs.find('1') == std::string::npos) return;
    // The speed goes through relative_value with the current speed, and it is set before the
    // direction is drawn. When the middle slot wins, this speed is overwritten with zero.
    self.set_speed(relative_value(self.m_speed, speed));
    // Draws slot after slot until it hits a '1', so each allowed slot is equally likely. With
    // "000010000" only slot 4, the middle, can win.
    size_t pick = 0;
    do
        pick = random_draw_integer(9);
    while (dirs[pick] != '1');
    // The middle slot holds -1, so it stops the instance instead of setting a direction. Slot 0,
    // key 1, gives direction 225.
    if (kKeypadDirections[pick] < 0) {
        self.set_direction(0);
        self.set_speed(0);
    } else {
        self.set_direction(kKeypadDirections[pick]);
    }
}

// The planners answer whether the goal was reached; the goal is relative.
RValue planner_step(BuiltinCall& call, CInstance* self, CInstance* other, const RValue* args) {
    // Only the goal's x and y go through relative_x and relative_y. The speed and the fourth
    // argument pass unchanged, and the planner's answer becomes this action's result.
    return call(self, other,
                {RValue(relative_x(self, real_arg(args, 0))),
                 RValue(relative_y(self, real_arg(args, 1))), args[2], args[3]});
}

// Each entry holds the name, the handler and the argument count. In relative mode
// action_set_motion hands add_motion its two arguments in swapped order, speed first. Otherwise it
// sets direction and then speed. action_wrap reads 0 as horizontal, 1 as vertical and 2 as both;
// any other number wraps neither way. action_bounce counts only the number 1 as its second
// argument for the all-instances test. action_path_position clamps the relative result into 0..1.
// action_path_end marks "no path" by the index -1.
const RFunctionEntry kMotionActions[] = {
    {"action_move", ON_SELF({ move_fixed(*self, string_arg(args, 0), real_arg(args, 1)); }), 2},
    {"action_set_motion", ON_SELF({
         if (action_relative()) return self->add_motion(real_arg(args, 1), real_arg(args, 0));
         self->set_direction(real_arg(args, 0));
         self->set_speed(real_arg(args, 1));
     }),
     2},
    {"action_set_hspeed",
     ON_SELF({ self->set_hspeed(relative_value(self->m_hspeed, real_arg(args, 0))); }), 1},
    {"action_set_vspeed",
     ON_SELF({ self->set_vspeed(relative_value(self->m_vspeed, real_arg(args, 0))); }), 1},
    {"action_set_friction",
     ON_SELF({ self->m_friction = relative_value(self->m_friction, real_arg(args, 0)); }), 1},
    {"action_set_gravity", ON_SELF({
         self->m_gravity_direction = relative_value(self->m_gravity_direction, real_arg(args, 0));
         self->m_gravity = relative_value(self->m_gravity, real_arg(args, 1));
     }),
     2},
    {"action_move_point", ON_SELF({
         move_towards_point(*self, relative_x(self, real_arg(args, 0)),
                            relative_y(self, real_arg(args, 1)), real_arg(args, 2));
     }),
     3},
    {"action_move_to", ON_SELF({
         self->set_position(relative_x(self, real_arg(args, 0)),
                            relative_y(self, real_arg(args, 1)));
     }),
     2},
    {"action_move_start", ON_SELF({ self->set_position(self->m_xstart, self->m_ystart); }), 0},
    {"action_move_random", ON_SELF({ move_random(*self, real_arg(args, 0), real_arg(args, 1)); }),
     2},
    {"action_snap", ON_SELF({ move_snap(*self, real_arg(args, 0), real_arg(args, 1)); }), 2},
    {"action_wrap", ON_SELF({
         const int dir = int_arg(args, 0);
         wrap_when_outside(*self, dir == 0 || dir == 2, dir == 1 || dir == 2);
     }),
     1},
    {"action_reverse_xdir", ON_SELF({ self->set_hspeed(-self->m_hspeed); }), 0},
    {"action_reverse_ydir", ON_SELF({ self->set_vspeed(-self->m_vspeed); }), 0},
    {"action_move_contact", ON_SELF({
         move_contact(*self, real_arg(args, 0), real_arg(args, 1),
                      free_test_for(bool_arg(args, 2)));
     }),
     3},
    {"action_bounce",
     ON_SELF({ move_bounce(*self, bool_arg(args, 0), free_test_for(real_arg(args, 1) == 1)); }), 2},
    {"action_path", ON_SELF({
         path_start(*self, int_arg(args, 0), real_arg(args, 1), int_arg(args, 2),
                    bool_arg(args, 3));
     }),
     4},
    {"action_path_end", ON_SELF({ self->m_path_index = -1; }), 0},
    {"action_path_position", ON_SELF({
         self->set_path_position(
             std::clamp(relative_value(self->m_path_position, real_arg(args, 0)), 0.0, 1.0));
     }),
     1},
    {"action_path_speed",
     ON_SELF({ self->m_path_speed = relative_value(self->m_path_speed, real_arg(args, 0)); }), 1},
    {"action_linear_step",
     [](HANDLER_PARAMETERS) {
         // Being static, the call object is built the first time this action runs and is reused on
         // every later run. Unlike the ON_SELF entries, this action also runs without self and
         // passes self and other on unchanged.
         static BuiltinCall step("mp_linear_step");
         result = planner_step(step, self, other, args);
     },
     4},
    {"action_potential_step",
     [](HANDLER_PARAMETERS) {
         // Built once and reused, like the linear step above. Only the planner named differs.
         static BuiltinCall step("mp_potential_step");
         result = planner_step(step, self, other, args);
     },
     4},
};

} // namespace

// Adds every entry of the motion table above to the function table, under its name and argument
// count.
void register_motion_actions() {
    register_functions(kMotionActions);
}
