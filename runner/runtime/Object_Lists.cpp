#include "runner/runtime/Object_Lists.h"

#include <algorithm>

namespace {

RObjectTree g_tree;

int object_count() { return g_tree.object_count ? g_tree.object_count() : 0; }

// Enters the instance in its own object's list and in the family list of the object and of
// every ancestor; a parent that is negative or names no object ends the chain. The chain is
// also cut after object_count steps so a cycle in damaged data cannot loop forever.
void enter(CInstanceLists& lists, CInstance* inst) {
    int n = static_cast<int>(lists.family.size());
    int obj = inst->m_object_index;
    if (obj < 0 || obj >= n) return;
    lists.per_object[static_cast<size_t>(obj)].push_back(inst);
    for (int steps = 0; obj >= 0 && obj < n && steps <= n; ++steps) {
        lists.family[static_cast<size_t>(obj)].push_back(inst);
        obj = g_tree.parent_of ? g_tree.parent_of(obj) : -1;
    }
}

} // namespace

void set_object_tree(const RObjectTree& tree) { g_tree = tree; }

CInstance* instance_lists_append(int id, double x, double y, int object_index) {
    CInstanceLists& lists = instance_lists();
    auto* inst = new CInstance(id, x, y, object_index);
    lists.active.push_back(inst);
    if (lists.family.size() != static_cast<size_t>(object_count())) instance_lists_rebuild();
    else enter(lists, inst);
    return inst;
}

void instance_lists_rebuild() {
    CInstanceLists& lists = instance_lists();
    size_t n = static_cast<size_t>(std::max(0, object_count()));
    lists.per_object.assign(n, {});
    lists.family.assign(n, {});
    for (CInstance* inst : lists.active) enter(lists, inst);
}

void instance_lists_purge() {
    CInstanceLists& lists = instance_lists();
    auto keep = std::stable_partition(lists.active.begin(), lists.active.end(),
                                      [](CInstance* i) { return !i->m_destroyed; });
    if (keep == lists.active.end()) return;
    for (auto it = keep; it != lists.active.end(); ++it) delete *it;
    lists.active.erase(keep, lists.active.end());
    instance_lists_rebuild();
}

void instance_lists_clear() {
    CInstanceLists& lists = instance_lists();
    for (CInstance* i : lists.active) delete i;
    for (CInstance* i : lists.inactive) delete i;
    lists = CInstanceLists();
}
