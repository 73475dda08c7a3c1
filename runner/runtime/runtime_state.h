#pragma once
// All mutable state of the runtime in one place, so that one reset() puts the runtime back as
// it was right after program start-up, before a game is loaded.
//
// Wiring is kept apart and survives the reset: the step hooks and the other hooks that higher
// layers install at start-up, the object tree, the command-line options of unattended runs
// and the game window.
#include "runner/runtime/caption_state.h"
#include "runner/runtime/game_state.h"
#include "runner/runtime/input_state.h"
#include "runner/runtime/motion_planning_state.h"
#include "runner/runtime/run_state.h"
#include "runner/runtime/transition_state.h"

#include <cstdint>
#include <string>
#include <vector>

class CInstance;

// What the main loop must do after the current step: -1 while the game runs normally,
// otherwise a room index to go to or one of the end, restart, load and abort codes. While it
// is not -1 no event is performed and a running action list stops before its next action.
constexpr int32_t kNoPendingCommand = -1;

// While the collision stage runs events, the instances whose bounding box changed, so
// that its candidate grid re-enters only those after an event instead of its whole list.
struct RBoxChangeLog {
    bool watching = false;
    std::vector<const CInstance*> changed;
};

struct RuntimeState {
    RGameState game;
    RRunState run;
    RInputState input;
    RCaptionState caption;
    int32_t pending_command = kNoPendingCommand;
    int view_current = 0;          // the view being drawn (0 outside drawing)
    int32_t transition_steps = 80; // steps of a room transition, at least 1
    RTransitionState transition;
    // Instances whose destroy event is running: destroying one again inside its own destroy
    // event must not perform the event again and recurse without end.
    std::vector<CInstance*> being_destroyed;
    // Initialisation code of the action libraries, run at every game start.
    std::vector<std::string> library_init_code;
    RMotionPlanningState motion_planning;
    RBoxChangeLog box_changes;
    // Counts the rebuilds of the per-object lists: between two rebuilds a list only grows at
    // its end, so a position in it keeps naming the same instance.
    uint64_t list_rebuilds = 0;

    void reset();
};

// Defined in runtime_state.cpp; read through the accessors below, which the step loop and the
// collision tests call all the time, so they compile to a plain global access.
extern RuntimeState g_runtime_state;

inline RuntimeState& runtime_state() {
    return g_runtime_state;
}
inline RGameState& game_state() {
    return g_runtime_state.game;
}
inline RRunState& run_state() {
    return g_runtime_state.run;
}
inline RInputState& input_state() {
    return g_runtime_state.input;
}
inline RCaptionState& caption_state() {
    return g_runtime_state.caption;
}
inline int32_t& pending_command() {
    return g_runtime_state.pending_command;
}
inline bool command_pending() {
    return g_runtime_state.pending_command != kNoPendingCommand;
}
inline int& view_current() {
    return g_runtime_state.view_current;
}
inline RTransitionState& transition_state() {
    return g_runtime_state.transition;
}
inline RMotionPlanningState& motion_planning_state() {
    return g_runtime_state.motion_planning;
}
inline int32_t& transition_steps() {
    return g_runtime_state.transition_steps;
}
