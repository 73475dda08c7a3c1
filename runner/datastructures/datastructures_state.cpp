/*
 * Holds the single global state of the data structures; reset empties each kind's table and
 * restores the default precision, which leaves the data structures as a program that has just
 * started finds them.
 */
#include "runner/datastructures/datastructures_state.h"

#include "runner/datastructures/ds_grid.h"
#include "runner/datastructures/ds_list.h"
#include "runner/datastructures/ds_map.h"
#include "runner/datastructures/ds_priority_queue.h"
#include "runner/datastructures/ds_queue.h"
#include "runner/datastructures/ds_stack.h"

DataStructuresState g_datastructures_state;

DataStructuresState::DataStructuresState() = default;
DataStructuresState::~DataStructuresState() = default;

void DataStructuresState::reset() {
    stacks.clear();
    queues.clear();
    lists.clear();
    maps.clear();
    priority_queues.clear();
    grids.clear();
    precision = kDefaultPrecision;
}
