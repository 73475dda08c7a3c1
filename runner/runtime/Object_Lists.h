#pragma once
// The current room's instance lists: the active list (creation order, later depth order), the
// inactive list, and per object the instances of exactly that object and its family (the
// instances of the object and of its descendants).
//
// Like the instance record, the lists are plain data reached through an inline accessor so
// the scripting language can walk them without linking against the runtime library; the
// operations that change them are in Object_Lists.cpp.
#include "runner/runtime/Instance_Class.h"

#include <vector>

struct CInstanceLists {
    std::vector<CInstance*> active;   // owns its instances (freed at the purge)
    std::vector<CInstance*> inactive; // owns its instances
    std::vector<std::vector<CInstance*>> per_object;
    std::vector<std::vector<CInstance*>> family;

    // The family list of an object; empty for an index that names no object.
    const std::vector<CInstance*>& family_of(int object) const {
        static const std::vector<CInstance*> none;
        if (object < 0 || static_cast<size_t>(object) >= family.size()) return none;
        return family[static_cast<size_t>(object)];
    }
    const std::vector<CInstance*>& objects_of(int object) const {
        static const std::vector<CInstance*> none;
        if (object < 0 || static_cast<size_t>(object) >= per_object.size()) return none;
        return per_object[static_cast<size_t>(object)];
    }
};

// The lists of the room being run.
inline CInstanceLists& instance_lists() {
    static CInstanceLists lists;
    return lists;
}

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
