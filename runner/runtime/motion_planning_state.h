#pragma once
// What the two planners keep between calls: the settings of the potential-field stepper and the
// list of grids of the grid planner. Part of the runtime's state (runtime_state.h).
#include "runner/runtime/motion_grid.h"

#include <optional>
#include <vector>

struct RPotentialSettings {
    double maxrot = 30;  // the largest turn of one step, in degrees
    double rotstep = 10; // the angle between the directions tried, in degrees
    double ahead = 3;    // how many step lengths ahead the way must be free
    bool onspot = true;  // with no direction free, turn on the spot by maxrot
};

struct RMotionPlanningState {
    RPotentialSettings potential;
    // Grids by index; a destroyed grid leaves an empty slot that the next grid made takes.
    std::vector<std::optional<CMotionGrid>> grids;
};
