// The mp_potential_* and mp_grid_* functions of the language.
#include "runner/runtime/motion_planning.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

namespace {

// The stepper moves self; code run without an instance moves nothing.
#define ON_SELF(body)                                                                              \
    [](HANDLER_PARAMETERS) {                                                                       \
        if (self) body                                                                             \
    }
// The grid functions act on the grid named by the first argument; an index that names no
// grid does nothing and answers false.
#define ON_GRID(body)                                                                              \
    [](HANDLER_PARAMETERS) {                                                                       \
        if (CMotionGrid* grid = motion_grid(int_arg(args, 0))) body                                \
    }

// Pairs the object kind with argument i read as an integer; the _object variants pass their last
// argument, 3 for the stepper and 5 for the route.
RFreeTest object_test(const RValue* args, int i) {
    return {RFreeTest::object, int_arg(args, i)};
}

// mp_grid_add_instances names self and other by -1 and -2.
int32_t instance_target(int32_t obj, const CInstance* self, const CInstance* other) {
    // Only -1 and -2 are mapped, and each falls back to kTargetNoone when that instance is absent.
    if (obj == kTargetSelf) return self ? self->m_id : kTargetNoone;
    if (obj == kTargetOther) return other ? other->m_id : kTargetNoone;
    // Any other value passes through unchanged.
    return obj;
}

// The stepper and the route of the stepper with their arguments, under the free test that
// each variant reads from its last argument.
bool potential_step(CInstance& self, const RValue* args, RFreeTest free) {
    // Arguments 0 to 2 are read as reals in order. Argument 3 is left to the caller, which has
    // already turned it into the free test.
    return mp_potential_step(self, real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), free);
}
bool potential_path(CInstance& self, const RValue* args, RFreeTest free) {
    // Argument 0 is read as an integer and arguments 1 to 4 as reals. Argument 5 becomes the free
    // test in the caller.
    return mp_potential_path(self, int_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                             real_arg(args, 3), real_arg(args, 4), free);
}
// mp_grid_clear_rectangle and mp_grid_add_rectangle.
void set_rectangle(CMotionGrid& grid, const RValue* args, int32_t value) {
    // ON_GRID has already used argument 0 to find the grid, so the four reals start at argument 1.
    // The value is kCellFree for the clear form and kCellForbidden for the add form.
    grid.set_rectangle(real_arg(args, 1), real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
                       value);
}

// Each entry gives the script name, its handler and the argument count. Each _object variant reads
// the same positions as its plain form and differs only in how the last argument becomes a free
// test.
const RFunctionEntry kMotionPlanningFunctions[] = {
    {"mp_potential_settings",
     [](HANDLER_PARAMETERS) {
         // Takes three reals and a flag. No result is set for the script.
         mp_potential_settings(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                               bool_arg(args, 3));
     },
     4},
    {"mp_potential_step",
     ON_SELF({ set_bool(result, potential_step(*self, args, free_test_for(bool_arg(args, 3)))); }),
     4},
    {"mp_potential_step_object",
     ON_SELF({ set_bool(result, potential_step(*self, args, object_test(args, 3))); }), 4},
    {"mp_potential_path",
     ON_SELF({ set_bool(result, potential_path(*self, args, free_test_for(bool_arg(args, 5)))); }),
     6},
    {"mp_potential_path_object",
     ON_SELF({ set_bool(result, potential_path(*self, args, object_test(args, 5))); }), 6},
    {"mp_grid_create",
     [](HANDLER_PARAMETERS) {
         // The six integer arguments pass straight through, and the number mp_grid_create returns
         // is stored as a real.
         result.set_real(mp_grid_create(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2),
                                        int_arg(args, 3), int_arg(args, 4), int_arg(args, 5)));
     },
     6},
    {"mp_grid_destroy", [](HANDLER_PARAMETERS) { mp_grid_destroy(int_arg(args, 0)); }, 1},
    {"mp_grid_clear_all", ON_GRID({ grid->set_all(kCellFree); }), 1},
    {"mp_grid_clear_cell",
     ON_GRID({ grid->set_cell(int_arg(args, 1), int_arg(args, 2), kCellFree); }), 3},
    {"mp_grid_add_cell",
     ON_GRID({ grid->set_cell(int_arg(args, 1), int_arg(args, 2), kCellForbidden); }), 3},
    {"mp_grid_clear_rectangle", ON_GRID({ set_rectangle(*grid, args, kCellFree); }), 5},
    {"mp_grid_add_rectangle", ON_GRID({ set_rectangle(*grid, args, kCellForbidden); }), 5},
    {"mp_grid_add_instances", ON_GRID({
         mp_grid_add_instances(*grid, instance_target(int_arg(args, 1), self, other),
                               bool_arg(args, 2));
     }),
     3},
    {"mp_grid_path", ON_GRID({
         set_bool(result,
                  mp_grid_path(*grid, int_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                               real_arg(args, 4), real_arg(args, 5), bool_arg(args, 6)));
     }),
     7},
    {"mp_grid_draw", ON_GRID({ mp_grid_draw(*grid); }), 1},
};

#undef ON_GRID
#undef ON_SELF

} // namespace

// Hands the whole table to the registry in one call.
void register_motion_planning_functions() {
    register_functions(kMotionPlanningFunctions);
}
