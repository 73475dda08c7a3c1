#pragma once
// The current room's instance lists: the active list (creation order, later depth order), the
// inactive list, and per object the instances of exactly that object and its family (the
// instances of the object and of its descendants).
//
// The lists are plain data here, beside the instance record, because the language walks them
// (`with`, instance ids as targets); the runtime owns the operations that change them
// (runner/runtime/instance_lists.h).
#include "runner/script/instance.h"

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
