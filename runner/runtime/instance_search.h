#pragma once
// Finding the instances a script number names (all, an instance id or the family of an object)
// for the collision queries and their functions.
#include "runner/script/instance_lists.h"
#include "runner/script/variables.h"

#include <cstdint>
#include <vector>

// Visits the live instances of a target in order (all: the active list; an id: that instance;
// an object: its family list) until `fn` answers true, and returns that instance. The count is
// taken at the start and the position checked against the list before each item.
template <class Fn> CInstance* find_in_target(int32_t target, Fn fn) {
    auto each = [&fn](const std::vector<CInstance*>& list) -> CInstance* {
        const size_t count = list.size();
        for (size_t k = 0; k < count && k < list.size(); ++k)
            if (!list[k]->m_destroyed && fn(list[k])) return list[k];
        return nullptr;
    };
    if (target == kTargetAll) return each(instance_lists().active);
    if (target >= kFirstInstanceId) {
        CInstance* inst = find_instance(target, true);
        return inst && fn(inst) ? inst : nullptr;
    }
    return each(instance_lists().family_of(target)); // -1, -2 and other negatives find nothing
}

// The answer of a function that finds an instance: its id, or noone.
inline double id_or_noone(const CInstance* inst) {
    return inst ? inst->m_id : kTargetNoone;
}
