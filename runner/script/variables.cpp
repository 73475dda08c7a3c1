/*
 * Routes reads and writes of script variables to where they live: ids below kUserVariableBase go
 * to handlers registered by position, user ids to an instance's own list or to the global store in
 * the ScriptState. Registration must come before any lookup, since a built-in's id is its position
 * in g_builtin_variables and the value g_builtin_ids maps its name to. Targets resolve to
 * instances, an instance id through find_instance and its two-position cache, an object index or
 * all through the active or family lists. Reads take the first live instance; writes go to each
 * live one.
 */
#include "runner/script/variables.h"

#include "runner/platform/ui.h"
#include "runner/script/instance_lists.h"
#include "runner/script/name_index.h"

namespace {

// Growth of the declared-global flags: room for this many more ids past the one declared.
constexpr size_t kGlobalFlagsSlack = 1000;

// Wiring: copies of the registered names, whatever the caller passed (some are built on the
// fly), and their ids; the first registration of a name wins.
RNameStore g_builtin_names;
RNameIndex g_builtin_ids;

// A remembered position counts only while it is inside the list and still holds the same id; a
// reader also refuses a destroyed instance there, which sends find_instance on to its scan.
bool cache_hit(const std::vector<CInstance*>& list, size_t pos, int id, bool for_reading) {
    return pos < list.size() && list[pos]->m_id == id && !(for_reading && list[pos]->m_destroyed);
}

} // namespace

// Wiring, filled from main by the register_ functions. A plain object rather than one made on
// first use, so a read pays no set-up check.
std::vector<RBuiltInVariable> g_builtin_variables;

void register_builtin_variable(const char* name, BuiltInRead read, BuiltInWrite write,
                               bool writable) {
    if (g_builtin_variables.size() >= kMaxBuiltInVariables) {
        platform::ui().message("INTERNAL ERROR: Adding too many variables");
        return;
    }
    const char* kept = g_builtin_names.keep(name);
    // Taken before the push_back, builtin_variable_count() equals the position the new entry gets,
    // so the name maps to its own id.
    g_builtin_ids.insert(kept, builtin_variable_count(), false);
    g_builtin_variables.push_back({kept, read, write, writable});
}

int builtin_variable_id(std::string_view name) {
    return g_builtin_ids.find(name);
}

// --- global store ---

bool global_get(int id, int index, RValue& out) {
    return global_variables().get(id, index, out);
}

void global_set(int id, int index, const RValue& value) {
    global_variables().set(id, index, value);
}

void declare_global(int id) {
    if (id < kUserVariableBase) return;
    std::vector<uint8_t>& flags = declared_global_flags();
    size_t i = static_cast<size_t>(id - kUserVariableBase);
    // The slack spares later declarations a resize: declaring kUserVariableBase + 5 on empty flags
    // grows them to 1005 entries.
    if (i >= flags.size()) flags.resize(i + kGlobalFlagsSlack, 0);
    flags[i] = 1;
    // The scalar starts as the real 0, so reading the declared global finds a value.
    global_variables().ensure(id);
}

void reset_globals() {
    script_state().globals = GlobalStore();
}

// --- instances and targets ---

bool instance_get(CInstance* inst, int id, int index, RValue& out) {
    if (id < kUserVariableBase) {
        if (id < 0 || id >= builtin_variable_count()) return false;
        return builtin_variable(id).read(inst, index, out);
    }
    return inst->m_variables.get(id, index, out);
}

bool instance_set(CInstance* inst, int id, int index, const RValue& value) {
    if (id < kUserVariableBase) {
        if (id < 0 || id >= builtin_variable_count()) return false;
        const RBuiltInVariable& v = builtin_variable(id);
        if (!v.writable || !v.write) return false;
        return v.write(inst, index, value);
    }
    inst->m_variables.set(id, index, value);
    return true;
}

CInstance* find_instance(int id, bool for_reading) {
    const std::vector<CInstance*>& list = instance_lists().active;
    InstancePositionCache& cache = script_state().found_instances;
    if (cache_hit(list, cache.newest, id, for_reading)) return list[cache.newest];
    if (cache_hit(list, cache.older, id, for_reading)) return list[cache.older];
    // On a miss the newest position becomes the older one, so the two most recent instances found
    // stay cached.
    cache.older = cache.newest;
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->m_id == id) {
            cache.newest = i;
            // The position is kept even when a destroyed instance is refused for reading.
            if (for_reading && list[i]->m_destroyed) return nullptr;
            return list[i];
        }
    }
    return nullptr;
}

CInstance* first_instance_of(int target) {
    const CInstanceLists& lists = instance_lists();
    const std::vector<CInstance*>& list =
        target == kTargetAll ? lists.active : lists.family_of(target);
    for (CInstance* inst : list)
        if (!inst->m_destroyed) return inst;
    return nullptr;
}

bool target_get(int target, int id, int index, RValue& out) {
    CInstance* inst = nullptr;
    // Object indexes lie in 0 .. kFirstInstanceId - 1; other negative targets leave inst null and
    // the read fails.
    if (target == kTargetAll || (target >= 0 && target < kFirstInstanceId))
        inst = first_instance_of(target);
    else if (target >= kFirstInstanceId)
        inst = find_instance(target, true);
    return inst && instance_get(inst, id, index, out);
}

bool target_set(int target, int id, int index, const RValue& value) {
    if (target >= kFirstInstanceId) {
        CInstance* inst = find_instance(target, false);
        // Writing to a missing or destroyed instance does nothing and still reports success.
        if (!inst || inst->m_destroyed) return true;
        return instance_set(inst, id, index, value);
    }
    if (target != kTargetAll && target < 0) return false;
    const CInstanceLists& lists = instance_lists();
    const std::vector<CInstance*>& list =
        target == kTargetAll ? lists.active : lists.family_of(target);
    // The count is taken at the start: a write handler may create instances.
    bool ok = true;
    size_t n = list.size();
    // The test against the current size keeps i in range should the list shrink during a handler.
    for (size_t i = 0; i < n && i < list.size(); ++i)
        if (!list[i]->m_destroyed) ok = instance_set(list[i], id, index, value);
    return ok;
}
