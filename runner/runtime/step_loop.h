#pragma once
// The main step loop: one step of the game in its fixed stage order, the loop that runs steps
// at the room speed on the frame clock and carries out the pending command after each step.
//
// Stages that other parts of the runtime fill (input events, paths, outside and collision
// events, particles) are reached through RStepHooks; a stage without a hook does nothing.
#include "runner/runtime/runtime_state.h"

#include <cstdint>

class CInstance;

namespace platform {
struct Event;
}

// Pending command values besides a room index.
constexpr int32_t kCommandEnd = -100;
constexpr int32_t kCommandRestart = -200;
constexpr int32_t kCommandLoad = -300;
constexpr int32_t kCommandAbort = -400;

struct RStepHooks {
    void (*keyboard_events)() = nullptr;
    void (*joystick_events)() = nullptr;
    void (*mouse_events)() = nullptr;
    // Moves the instance along its path; true when it reached the end of the path this step.
    bool (*advance_path)(CInstance* inst) = nullptr;
    void (*outside_events)() = nullptr;
    void (*collision_events)() = nullptr;
    void (*update_particles)() = nullptr;
    // Shows the game information (F1); the step is skipped while it is open in the game.
    void (*show_game_information)() = nullptr;
    bool (*step_suspended)() = nullptr;
    // Switches between window and full screen (F4).
    void (*toggle_full_screen)() = nullptr;
    // A window event for the input state (keys, mouse, wheel, close).
    void (*input_event)(const platform::Event& event) = nullptr;
    // Clears every input state, or only the per-step part (pressed, released, wheel).
    void (*clear_input)() = nullptr;
    void (*clear_step_input)() = nullptr;
    // Takes the network traffic that arrived since the last step (multiplayer sessions).
    void (*service_network)() = nullptr;
    // Called after every step (the debugger window refreshes itself).
    void (*after_step)() = nullptr;
};
RStepHooks& step_hooks();

// Delivers one window event: the input hooks first, then what the loop itself needs (ending
// when the system asks the program to end).
void deliver_window_event(const platform::Event& event);

// Runs the game: starts it when not running, loops until it ends or pauses, ends it when it
// ended. Exceptions of a pass are swallowed and the loop goes on.
void run_game_loop();
// From the debugger: ends a paused game; clears running and paused.
void stop_game();
// One step while paused (debugger): messages, the step, the frame, the command, messages.
void single_step();
// One step in the fixed stage order.
void step();
// Carries out the pending command; false when the game must end.
bool execute_pending_command();

// Called after the last step of a headless run, before the game ends (the screenshot).
void set_last_frame_hook(void (*hook)());
// Called before each turn of the loop with its number (from 1): scripted input of headless
// runs. A turn runs one step, unless the game is frozen while its window has no focus.
void set_before_step_hook(void (*hook)(int64_t step));
// Headless runs: the game ends after this many turns of the loop (-1: never).
void set_step_limit(int64_t steps);

// sleep() of the scripting language (builtins_step_loop.cpp).
void register_run_functions();
