#include "runner/builtins.h"

#include "runner/action_hooks.h"
#include "runner/datastructures/builtins_data_structures.h"
#include "runner/dialogs/builtins_dialogs.h"
#include "runner/dialogs/builtins_splash.h"
#include "runner/dialogs/builtins_standard_dialogs.h"
#include "runner/dialogs/game_information.h"
#include "runner/dialogs/separate_form.h"
#include "runner/graphics/builtins_graphics.h"
#include "runner/graphics/builtins_text.h"
#include "runner/graphics/builtins_three_d.h"
#include "runner/multiplayer/builtins_multiplayer.h"
#include "runner/particles/builtins_particles.h"
#include "runner/particles/particle_effects.h"
#include "runner/particles/particle_systems.h"
#include "runner/resources/resource_kinds.h"
#include "runner/resources/room.h"
#include "runner/resources/sound_resource.h"
#include "runner/runtime/action_library.h"
#include "runner/runtime/collision.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/input.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/instance_variables.h"
#include "runner/runtime/motion_planning.h"
#include "runner/runtime/room_transition.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/argument_variables.h"
#include "runner/script/builtins_language.h"
#include "runner/script/builtins_math.h"
#include "runner/script/constants.h"
#include "runner/sound/builtins_sound.h"
#include "runner/system/builtins_files.h"

namespace {

// The particle systems are updated in the step and the effects read the room's speed: the
// runtime above them reaches them through these hooks.
void install_particle_hooks() {
    step_hooks().update_particles = particle_systems_update_automatic;
    set_effect_timing_hooks({
        [] {
            const CRoom* room = running_room();
            return room ? int(room->m_speed) : 30;
        },
        [] { return int(run_state().fps); },
    });
}

// The game's handler of window input, behind the forms running beside the game: in a
// headless run those take the scripted input while they are open.
void (*&game_input_handler())(const platform::Event&) {
    static void (*handler)(const platform::Event&) = nullptr;
    return handler;
}

void install_separate_form_input() {
    game_input_handler() = step_hooks().input_event;
    step_hooks().input_event = [](const platform::Event& event) {
        if (!separate_forms_take_input(event) && game_input_handler()) game_input_handler()(event);
    };
}

} // namespace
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
    register_dialog_functions();
    register_action_functions();
    register_transition_functions();
    register_particle_functions();
    install_particle_hooks();
    install_action_hooks();
    register_multiplayer_functions();
    register_system_functions();
    register_external_call_functions();
    register_three_d_functions();
    register_motion_planning_functions();
    register_splash_functions();
    register_standard_dialog_functions();
    install_game_information_reader();
    step_hooks().show_game_information = game_information_show;
    install_separate_form_input();
}
