#pragma once
// The two planners that find a way around obstacles: the potential-field stepper, which turns
// the instance a little at a time towards the goal while the way ahead is free, and the grid
// planner, which keeps grids of free and forbidden cells and finds shortest cell routes. Both
// can write their route into a path resource for the instance to follow.
#include "runner/runtime/motion.h"
#include "runner/runtime/motion_grid.h"

#include <cstdint>

// Sets the stepper's settings; each real is raised to at least 1.
void mp_potential_settings(double maxrot, double rotstep, double ahead, bool onspot);
// One step of at most stepsize towards the goal: onto the goal when it is within one step
// (and free), else in the direction nearest to the goal's that the turn limit allows and that
// is free one step and `ahead` steps away. True only when the goal was within one step.
bool mp_potential_step(CInstance& self, double gx, double gy, double stepsize, RFreeTest free);
// Fills the path with the route the steps would take, leaving the instance where it was;
// false when the route grows longer than factor times the straight distance first, or when the
// instance gets stuck.
bool mp_potential_path(CInstance& self, int32_t path, double gx, double gy, double stepsize,
                       double factor, RFreeTest free);

// A new grid with every cell free, in the first empty slot of the list; -1 (with a report)
// when it would have more than kMaxMotionGridCells cells.
int32_t mp_grid_create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cell_width,
                       int32_t cell_height);
void mp_grid_destroy(int32_t id);
// The grid with that index; null when there is none.
CMotionGrid* motion_grid(int32_t id);
// Forbids the cells covered by the instances of target (self and other already resolved to
// ids): every cell meeting an instance's box, or with precise only the free cells whose
// rectangle meets the instance's shape.
void mp_grid_add_instances(CMotionGrid& grid, int32_t target, bool precise);
// Searches the grid and, on success, makes the path the open, straight route found.
bool mp_grid_path(CMotionGrid& grid, int32_t path, double xs, double ys, double xg, double yg,
                  bool diagonal);
// Every cell as a filled rectangle, red when forbidden and green when free.
void mp_grid_draw(const CMotionGrid& grid);

// Registers the mp_potential_* and mp_grid_* functions of the language
// (builtins_motion_planning.cpp; called by register_builtins).
void register_motion_planning_functions();
