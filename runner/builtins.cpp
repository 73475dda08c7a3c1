#include "runner/builtins.h"

#include "runner/datastructures/builtins_data_structures.h"
#include "runner/graphics/builtins_graphics.h"
#include "runner/graphics/builtins_text.h"
#include "runner/resources/resource_kinds.h"
#include "runner/resources/sound_resource.h"
#include "runner/runtime/collision.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/input.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/instance_variables.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/argument_variables.h"
#include "runner/script/builtins_language.h"
#include "runner/script/builtins_math.h"
#include "runner/script/constants.h"
#include "runner/sound/builtins_sound.h"
#include "runner/system/builtins_external_calls.h"

// Each subsystem registers its own table; the order is fixed so that function indexes are
// the same in every run.
void register_builtins() {
    register_instance_variables();
    register_language_variables();
    register_game_variables();
    register_builtin_constants();
    register_math_functions();
    register_code_functions();
    register_data_structure_functions();
    register_graphics_functions();
    register_resource_functions();
    register_game_functions();
    register_collision_functions();
    register_run_functions();
    register_room_change_functions();
    register_sound_resource_functions();
    register_sound_functions();
    register_input_functions();
    register_text_functions();
    register_external_call_functions();
}
