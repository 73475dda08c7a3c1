#pragma once
// The operations on the current room's instance lists (creating, purging, rebuilding, sorting
// by depth, deactivating), the pending command, and the event tables with event dispatch.
#include "runner/runtime/runtime_state.h"
#include "runner/script/instance_lists.h"

#include <cstdint>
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

// An object's event (kind, number), looked up once for a pass over the object's instances
// rather than once per instance. perform(inst) does what perform_event(inst, inst, kind,
// number) does: an instance whose object changed meanwhile, or a change of the event tables
// (an event may add, remove or re-parent events), takes the full look-up again.
class CObjectEvent {
  public:
    CObjectEvent(int object, int kind, int number);
    bool perform(CInstance* inst);

  private:
    void look_up();

    int m_object, m_kind, m_number;
    const CEvent* m_event = nullptr;
    int m_found_in = -1;
    uint64_t m_tables = 0; // the build of the event tables m_event was found in
};

// The passes of the step over one event: performs (kind, number) on the instances of every
// object in the event's list for which `test` holds, each as self and other. The objects are
// those listed when the pass starts; each object's own list is walked with its count taken at
// the start (instances created meanwhile wait for the next step), ending early when it became
// shorter, destroyed instances skipped. Returns true when a command became pending, which
// ends the pass.
template <class Test> bool perform_for_event_list(int kind, int number, Test test) {
    // A copy: an event that changes objects rebuilds the tables and with them this list.
    const std::vector<int> objects = event_objects(kind, number);
    for (int object : objects) {
        CObjectEvent event(object, kind, number);
        const std::vector<CInstance*>& list = instance_lists().objects_of(object);
        const size_t count = list.size();
        for (size_t i = 0; i < count && i < list.size(); ++i) {
            CInstance* inst = list[i];
            if (!inst->m_destroyed && test(*inst)) event.perform(inst);
            if (command_pending()) return true;
        }
    }
    return false;
}
inline bool perform_for_event_list(int kind, int number) {
    return perform_for_event_list(kind, number, [](const CInstance&) { return true; });
}
// Runs moment `moment` of the time line with the context of a time-line moment.
void perform_timeline_moment(CInstance* self, CInstance* other, int timeline, int moment);

// Makes the lists follow the objects of the resource lists and the event tables rebuild after
// a change of objects, parents or events.
void install_object_tree();
// Registers the instance_* and event_* functions, then the motion functions (and installs the
// object tree); builtins_instances.cpp.
void register_game_functions();
