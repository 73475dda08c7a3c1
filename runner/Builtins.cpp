/*
 * Fills the runtime's tables by calling each subsystem's registration function once, in a set
 * sequence.
 */
#include "runner/Builtins.h"

#include "runner/datastructures/Function_Data_Structures.h"
#include "runner/graphics/Function_Graphics.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/resources/Function_Resource.h"
#include "runner/runtime/Instance_Variables.h"
#include "runner/runtime/Object_Lists.h"
#include "runner/runtime/Run_Command.h"
#include "runner/runtime/Run_Handle_Collision.h"
#include "runner/runtime/Run_Handle_Interaction.h"
#include "runner/runtime/Run_Main.h"
#include "runner/script/Code_Constant.h"
#include "runner/script/Function_Code.h"
#include "runner/script/Function_Math.h"
#include "runner/script/Variable_BuiltIn.h"
#include "runner/sound/Function_Sound.h"

// Each subsystem registers its own table; the order is fixed so that function indexes are
// the same in every run.
void register_builtins() {
    // Each call's place here decides the indexes its entries get. A call added or moved anywhere
    // but the end therefore changes the indexes of every registration after it.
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
    register_sound_functions();
    register_input_functions();
    register_text_functions();
}
