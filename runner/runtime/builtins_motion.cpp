// The motion_*, move_*, place_snapped, path_start/path_end and mp_linear_* functions of the
// language.
#include "runner/runtime/motion.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"

namespace {

// The motion functions act on self; code run without an instance moves nothing.
#define MOTION_HANDLER(body)                                                                       \
    [](HANDLER_PARAMETERS) {                                                                       \
        if (self) body                                                                             \
    }

// The free test for the _object variants checks against the object number in argument i, rather
// than the solid-or-all test from free_test_for.
RFreeTest object_test(const RValue* args, int i) {
    return {RFreeTest::object, int_arg(args, i)};
}

// With no self, no entry moves anything, and those that return a value leave result unset.
// motion_add passes argument 1 before argument 0. One-argument move_contact tests self's own
// position with the solid test: if it passes, it moves in contact with limit -1, otherwise it
// moves outside with limit -1. move_bounce behaves as move_bounce_solid. path_end only clears
// m_path_index. For mp_linear_step and mp_linear_path, the last boolean argument chooses between
// the all and solid tests.
const RFunctionEntry kMotionFunctions[] = {
    {"motion_set", MOTION_HANDLER({
         self->set_direction(real_arg(args, 0));
         self->set_speed(real_arg(args, 1));
     }),
     2},
    {"motion_add", MOTION_HANDLER({ self->add_motion(real_arg(args, 1), real_arg(args, 0)); }), 2},
    {"move_towards_point", MOTION_HANDLER({
         move_towards_point(*self, real_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
     }),
     3},
    {"move_random", MOTION_HANDLER({ move_random(*self, real_arg(args, 0), real_arg(args, 1)); }),
     2},
    {"move_snap", MOTION_HANDLER({ move_snap(*self, real_arg(args, 0), real_arg(args, 1)); }), 2},
    {"place_snapped", MOTION_HANDLER({
         set_bool(result, place_snapped(*self, real_arg(args, 0), real_arg(args, 1)));
     }),
     2},
    {"move_contact_solid", MOTION_HANDLER({
         move_contact(*self, real_arg(args, 0), real_arg(args, 1), free_test_for(false));
     }),
     2},
    {"move_contact_all", MOTION_HANDLER({
         move_contact(*self, real_arg(args, 0), real_arg(args, 1), free_test_for(true));
     }),
     2},
    {"move_contact", MOTION_HANDLER({
         const RFreeTest solid = free_test_for(false);
         if (solid(*self, self->m_x, self->m_y))
             move_contact(*self, real_arg(args, 0), -1, solid);
         else
             move_outside(*self, real_arg(args, 0), -1, solid);
     }),
     1},
    {"move_outside_solid", MOTION_HANDLER({
         move_outside(*self, real_arg(args, 0), real_arg(args, 1), free_test_for(false));
     }),
     2},
    {"move_outside_all", MOTION_HANDLER({
         move_outside(*self, real_arg(args, 0), real_arg(args, 1), free_test_for(true));
     }),
     2},
    {"move_bounce_solid",
     MOTION_HANDLER({ move_bounce(*self, bool_arg(args, 0), free_test_for(false)); }), 1},
    {"move_bounce_all",
     MOTION_HANDLER({ move_bounce(*self, bool_arg(args, 0), free_test_for(true)); }), 1},
    {"move_bounce",
     MOTION_HANDLER({ move_bounce(*self, bool_arg(args, 0), free_test_for(false)); }), 1},
    {"move_wrap",
     MOTION_HANDLER({ move_wrap(*self, bool_arg(args, 0), bool_arg(args, 1), real_arg(args, 2)); }),
     3},
    {"path_start", MOTION_HANDLER({
         path_start(*self, int_arg(args, 0), real_arg(args, 1), int_arg(args, 2),
                    bool_arg(args, 3));
     }),
     4},
    {"path_end", MOTION_HANDLER({ self->m_path_index = -1; }), 0},
    {"mp_linear_step", MOTION_HANDLER({
         set_bool(result, mp_linear_step(*self, real_arg(args, 0), real_arg(args, 1),
                                         real_arg(args, 2), free_test_for(bool_arg(args, 3))));
     }),
     4},
    {"mp_linear_step_object", MOTION_HANDLER({
         set_bool(result, mp_linear_step(*self, real_arg(args, 0), real_arg(args, 1),
                                         real_arg(args, 2), object_test(args, 3)));
     }),
     4},
    {"mp_linear_path", MOTION_HANDLER({
         set_bool(result,
                  mp_linear_path(*self, int_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                 real_arg(args, 3), free_test_for(bool_arg(args, 4))));
     }),
     5},
    {"mp_linear_path_object", MOTION_HANDLER({
         set_bool(result,
                  mp_linear_path(*self, int_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                 real_arg(args, 3), object_test(args, 4)));
     }),
     5},
};

#undef MOTION_HANDLER

} // namespace

// Called from register_game_functions, so registering the game functions also brings in this table
// and the path hook.
void register_motion_functions() {
    // The whole table is registered in one call, as the other builtin files do.
    register_functions(kMotionFunctions);
    // The path stage of the step moves every instance along its path.
    step_hooks().advance_path = [](CInstance* inst) { return path_advance(*inst); };
}
