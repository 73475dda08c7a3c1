#pragma once
// The operations on the current room's instance lists (creating, purging, rebuilding, sorting
// by depth, deactivating), the pending command, and the event tables with event dispatch.
#include "runner/runtime/runtime_state.h"
#include "runner/script/instance_lists.h"

#include <vector>

struct CEvent;

// How objects relate: the number of objects and each one's parent (negative for none). The
// resource lists install the real answer; until then there are no objects.
struct RObjectTree {
    int (*object_count)() = nullptr;
    int (*parent_of)(int object) = nullptr;
};
void set_object_tree(const RObjectTree& tree);

// Creates an instance with this id and appends it to the active list and to the per-object
// and family lists of its object and ancestors. Performs no event.
CInstance* instance_lists_append(int id, double x, double y, int object_index);
// Removes and frees every destroyed instance of the active list, keeping the others' order;
// rebuilds the per-object and family lists when something was removed.
void instance_lists_purge();
// Sizes the per-object and family lists to the objects and refills them from the active list.
void instance_lists_rebuild();
// Frees every instance of both lists and empties all lists.
void instance_lists_clear();

// --- instances of the room ---
// Appends a new instance of the object with the next instance id and the object's settings
// (sprite, mask, depth, flags). Performs no event.
CInstance* instance_append(int object, double x, double y);
// instance_create of the language: appends and performs the create event with the new
// instance as self and other. A non-existing object is reported as an action error and
// yields null.
CInstance* instance_create(double x, double y, int object);
// Performs the destroy event of the instance, then marks it destroyed (freed at the purge).
void instance_destroy(CInstance* inst);
// Removes and frees destroyed instances (same as instance_lists_purge).
inline void purge_destroyed() {
    instance_lists_purge();
}
// Sorts the active list by depth, greatest first, keeping the order of equal depths; does
// nothing when the list is already in order. Called at the start of drawing.
void sort_by_depth();
// Moves flagged active instances to the inactive list and unflagged inactive ones back.
void apply_deactivation();

// --- event tables and dispatch ---
// Builds the event tables from the objects of the game: per object and event the event found
// through the parent chain, per event the objects that have it, and the collision pairs.
// Called once the objects are loaded (and again after a change of events or parents).
void prepare_event_tables();
// The objects, in increasing order, that have or inherit event (kind, number); empty for
// kinds and numbers without a list (collisions, keyboard codes above 128...).
const std::vector<int>& event_objects(int kind, int number);
struct RCollisionPair {
    int object;
    int other;
};
// Every (object, other) such that object has or inherits a collision event with other.
const std::vector<RCollisionPair>& collision_pairs();

// The event an instance of `object` performs for (kind, number), with the object in whose
// chain it was found; null when there is none.
const CEvent* find_event(int object, int kind, int number, int* found_in = nullptr);
// Finds the event starting at object and runs it with the event context set; returns whether
// an event was run. Nothing happens while a command is pending.
bool perform_event(CInstance* self, CInstance* other, int object, int kind, int number);
// perform_event with self's own object.
bool perform_event(CInstance* self, CInstance* other, int kind, int number);
// Performs the event for every active instance (count taken at the start, destroyed ones
// skipped, ends early when the list became shorter), each as self and other.
void perform_event_all(int kind, int number);
// Runs moment `moment` of the time line with the context of a time-line moment.
void perform_timeline_moment(CInstance* self, CInstance* other, int timeline, int moment);

// Makes the lists follow the objects of the resource lists and the event tables rebuild after
// a change of objects, parents or events.
void install_object_tree();
// Registers the instance_* and event_* functions, then the motion functions (and installs the
// object tree); builtins_instances.cpp.
void register_game_functions();
