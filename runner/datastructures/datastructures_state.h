#pragma once
// Everything the data structures change while a game runs: the structures scripts created,
// kind by kind, and the precision their comparisons use.
#include "runner/datastructures/structure_table.h"

class CDS_Stack;
class CDS_Queue;
class CDS_List;
class CDS_Map;
class CDS_Priority;
class CDS_Grid;

// The precision a program starts with.
constexpr double kDefaultPrecision = 0.00000001;

struct DataStructuresState {
    StructureTable<CDS_Stack> stacks;
    StructureTable<CDS_Queue> queues;
    StructureTable<CDS_List> lists;
    StructureTable<CDS_Map> maps;
    StructureTable<CDS_Priority> priority_queues;
    StructureTable<CDS_Grid> grids;
    // Two reals within this distance compare equal (ds_compare.h).
    double precision = kDefaultPrecision;

    // Defined where every kind is complete, so that this header needs only their names.
    DataStructuresState();
    ~DataStructuresState();
    DataStructuresState(const DataStructuresState&) = delete;
    DataStructuresState& operator=(const DataStructuresState&) = delete;

    // Destroys every structure of every kind and restores the default precision: the state of
    // a program that has just started. The ds_* entries of the function registry are wiring
    // made once at start-up, not state, and stay.
    void reset();
};

// A plain global, so that the comparisons on every search read the precision without a call.
extern DataStructuresState g_datastructures_state;
inline DataStructuresState& datastructures_state() {
    return g_datastructures_state;
}
