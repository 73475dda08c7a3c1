#include "runner/runtime/instance_lists.h"

#include "runner/resources/object.h"
#include "runner/resources/room_list.h"
#include "runner/resources/time_line.h"
#include "runner/runtime/action_runner.h"
#include "runner/script/error_reporting.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

RObjectTree g_tree;

int tree_object_count() {
    return g_tree.object_count ? g_tree.object_count() : 0;
}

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

void set_object_tree(const RObjectTree& tree) {
    g_tree = tree;
}

CInstance* instance_lists_append(int id, double x, double y, int object_index) {
    CInstanceLists& lists = instance_lists();
    auto* inst = new CInstance(id, x, y, object_index);
    lists.active.push_back(inst);
    if (lists.family.size() != static_cast<size_t>(tree_object_count()))
        instance_lists_rebuild();
    else
        enter(lists, inst);
    return inst;
}

void instance_lists_rebuild() {
    CInstanceLists& lists = instance_lists();
    ++runtime_state().list_rebuilds;
    size_t n = static_cast<size_t>(std::max(0, tree_object_count()));
    lists.per_object.assign(n, {});
    lists.family.assign(n, {});
    for (CInstance* inst : lists.active)
        enter(lists, inst);
}

void instance_lists_purge() {
    CInstanceLists& lists = instance_lists();
    auto keep = std::stable_partition(lists.active.begin(), lists.active.end(),
                                      [](CInstance* i) { return !i->m_destroyed; });
    if (keep == lists.active.end()) return;
    for (auto it = keep; it != lists.active.end(); ++it)
        delete *it;
    lists.active.erase(keep, lists.active.end());
    instance_lists_rebuild();
}

void instance_lists_clear() {
    CInstanceLists& lists = instance_lists();
    for (CInstance* i : lists.active)
        delete i;
    for (CInstance* i : lists.inactive)
        delete i;
    lists = CInstanceLists();
    ++runtime_state().list_rebuilds;
}

// ---------------------------------------------------------------------------------------------
// Instances of the room

CInstance* instance_append(int object, double x, double y) {
    CInstance* inst = instance_lists_append(++last_instance_id(), x, y, object);
    inst->set_object(object);
    return inst;
}

CInstance* instance_create(double x, double y, int object) {
    if (!object_exists(object)) {
        action_error("Creating instance for non-existing object: " + std::to_string(object), false);
        return nullptr;
    }
    CInstance* inst = instance_append(object, x, y);
    perform_event(inst, inst, ev_create, 0);
    return inst;
}

void instance_destroy(CInstance* inst) {
    if (!inst || inst->m_destroyed) return;
    // An instance whose destroy event is running is not destroyed again from inside it.
    std::vector<CInstance*>& running = runtime_state().being_destroyed;
    if (std::find(running.begin(), running.end(), inst) != running.end()) return;
    running.push_back(inst);
    perform_event(inst, inst, ev_destroy, 0);
    running.pop_back();
    inst->m_destroyed = true;
}

void sort_by_depth() {
    std::vector<CInstance*>& list = instance_lists().active;
    bool ordered = true;
    for (size_t i = 1; i < list.size() && ordered; ++i)
        if (list[i]->m_depth > list[i - 1]->m_depth) ordered = false;
    if (ordered) return;
    // A stable insertion sort: equal depths keep their order, and a NaN depth (never greater,
    // never smaller) cannot upset it the way it would a comparison sort.
    for (size_t i = 1; i < list.size(); ++i) {
        CInstance* key = list[i];
        size_t j = i;
        for (; j > 0 && list[j - 1]->m_depth < key->m_depth; --j)
            list[j] = list[j - 1];
        list[j] = key;
    }
}

void apply_deactivation() {
    CInstanceLists& lists = instance_lists();
    auto leaving = [](CInstance* i) { return i->m_deactivate; };
    auto returning = [](CInstance* i) { return !i->m_deactivate; };
    if (std::none_of(lists.active.begin(), lists.active.end(), leaving) &&
        std::none_of(lists.inactive.begin(), lists.inactive.end(), returning))
        return;
    std::vector<CInstance*> active, inactive;
    for (CInstance* i : lists.active)
        if (!leaving(i)) active.push_back(i);
    for (CInstance* i : lists.inactive)
        if (returning(i)) active.push_back(i);
    for (CInstance* i : lists.inactive)
        if (!returning(i)) inactive.push_back(i);
    for (CInstance* i : lists.active)
        if (leaving(i)) inactive.push_back(i);
    lists.active = std::move(active);
    lists.inactive = std::move(inactive);
    instance_lists_rebuild();
}

// ---------------------------------------------------------------------------------------------
// Event tables
//
// Looking an event up through the parent chain on every call would cost a walk per instance
// per event in the step loop. So each object gets, per kind, a table indexed by the event
// number holding the event it performs (its own or inherited) and where it was found; a
// lookup is two bounds checks and an index. Collisions fold in the parents of the other
// object as well, so their table is indexed by every object.

namespace {

struct RFound {
    const CEvent* event = nullptr;
    int object = -1;
};

// Numbers that get an event list per kind: create, destroy, alarm, step, collision (none),
// keyboard, mouse, other, draw, key press, key release.
constexpr std::array<int, kEventKindCount> kListedNumbers = {1,   1,   13, 17,  0,  129,
                                                             129, 129, 1,  129, 129};

struct REventTables {
    bool dirty = true;
    uint64_t build = 0; // counts the builds, so a looked-up event can tell it may be gone
    std::vector<std::array<std::vector<RFound>, kEventKindCount>> found; // [object][kind][number]
    std::array<std::vector<std::vector<int>>, kEventKindCount> lists;    // [kind][number]
    std::vector<RCollisionPair> pairs;
};

REventTables g_events;

void mark_events_dirty() {
    g_events.dirty = true;
}

// Walks from object up the parent chain for an event of its own; at most count steps so a
// damaged cycle ends.
RFound walk_chain(int object, int kind, int number) {
    int count = object_count();
    for (int o = object, steps = 0; steps <= count; ++steps) {
        CObject* obj = object_get(o);
        if (!obj) break;
        if (const CEvent* e = obj->event(kind, number)) return {e, o};
        o = obj->m_parent;
    }
    return {};
}

// The largest event slot count of a kind along the chain.
int chain_slots(int object, int kind) {
    int count = object_count(), slots = 0;
    for (int o = object, steps = 0; steps <= count; ++steps) {
        CObject* obj = object_get(o);
        if (!obj) break;
        slots = std::max(slots, obj->event_slots(kind));
        o = obj->m_parent;
    }
    return slots;
}

RFound find_collision(int object, int other) {
    RFound f = walk_chain(object, ev_collision, other);
    if (f.event || !object_exists(other)) return f;
    int count = object_count();
    CObject* o = object_get(other);
    for (int steps = 0; o && o->m_parent >= 0 && steps <= count; ++steps) {
        f = walk_chain(object, ev_collision, o->m_parent);
        if (f.event) return f;
        o = object_get(o->m_parent);
    }
    return {};
}

void build_tables() {
    REventTables t;
    t.dirty = false;
    t.build = g_events.build + 1;
    int count = object_count();
    t.found.resize(size_t(std::max(0, count)));
    for (int k = 0; k < kEventKindCount; ++k)
        t.lists[size_t(k)].resize(size_t(kListedNumbers[size_t(k)]));
    for (int o = 0; o < count; ++o) {
        if (!object_exists(o)) continue;
        auto& kinds = t.found[size_t(o)];
        for (int k = 0; k < kEventKindCount; ++k) {
            int slots = chain_slots(o, k);
            if (k == ev_collision) {
                if (slots == 0 && !object_has_events(o, ev_collision)) continue;
                kinds[size_t(k)].resize(size_t(count));
                for (int n = 0; n < count; ++n) {
                    RFound f = find_collision(o, n);
                    kinds[size_t(k)][size_t(n)] = f;
                    if (f.event) t.pairs.push_back({o, n});
                }
                continue;
            }
            kinds[size_t(k)].resize(size_t(slots));
            for (int n = 0; n < slots; ++n) {
                RFound f = walk_chain(o, k, n);
                kinds[size_t(k)][size_t(n)] = f;
                if (f.event && n < kListedNumbers[size_t(k)])
                    t.lists[size_t(k)][size_t(n)].push_back(o);
            }
        }
    }
    g_events = std::move(t);
}

} // namespace

void prepare_event_tables() {
    build_tables();
}

const std::vector<int>& event_objects(int kind, int number) {
    static const std::vector<int> none;
    if (g_events.dirty) build_tables();
    if (kind < 0 || kind >= kEventKindCount) return none;
    const auto& lists = g_events.lists[size_t(kind)];
    if (number < 0 || size_t(number) >= lists.size()) return none;
    return lists[size_t(number)];
}

const std::vector<RCollisionPair>& collision_pairs() {
    if (g_events.dirty) build_tables();
    return g_events.pairs;
}

const CEvent* find_event(int object, int kind, int number, int* found_in) {
    if (g_events.dirty) build_tables();
    if (object < 0 || size_t(object) >= g_events.found.size()) return nullptr;
    if (kind < 0 || kind >= kEventKindCount) return nullptr;
    const auto& table = g_events.found[size_t(object)][size_t(kind)];
    if (number < 0 || size_t(number) >= table.size()) return nullptr;
    const RFound& f = table[size_t(number)];
    if (found_in) *found_in = f.object;
    return f.event;
}

namespace {

// Runs an action list with the context set, restoring the caller's context afterwards so
// nested performs leave it intact.
void run_with_context(const CEvent& event, CInstance* self, CInstance* other,
                      const REventContext& context) {
    const REventContext saved = event_context();
    event_context() = context;
    execute_action_list(event, self, other);
    event_context() = saved;
}

} // namespace

bool perform_event(CInstance* self, CInstance* other, int object, int kind, int number) {
    if (pending_command() != kNoPendingCommand) return false;
    int found_in = -1;
    const CEvent* e = find_event(object, kind, number, &found_in);
    if (!e) return false;
    run_with_context(*e, self, other, {found_in, kind, number, 0});
    return true;
}

bool perform_event(CInstance* self, CInstance* other, int kind, int number) {
    return self && perform_event(self, other, self->m_object_index, kind, number);
}

CObjectEvent::CObjectEvent(int object, int kind, int number)
    : m_object(object), m_kind(kind), m_number(number) {
    look_up();
}

void CObjectEvent::look_up() {
    m_event = find_event(m_object, m_kind, m_number, &m_found_in);
    m_tables = g_events.build;
}

bool CObjectEvent::perform(CInstance* inst) {
    if (!inst || inst->m_object_index != m_object)
        return perform_event(inst, inst, m_kind, m_number);
    if (g_events.dirty || m_tables != g_events.build) look_up();
    if (pending_command() != kNoPendingCommand || !m_event) return false;
    run_with_context(*m_event, inst, inst, {m_found_in, m_kind, m_number, 0});
    return true;
}

void perform_event_all(int kind, int number) {
    const std::vector<CInstance*>& list = instance_lists().active;
    size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        CInstance* inst = list[i];
        if (!inst->m_destroyed) perform_event(inst, inst, kind, number);
    }
}

void perform_timeline_moment(CInstance* self, CInstance* other, int timeline, int moment) {
    if (pending_command() != kNoPendingCommand) return;
    CTimeLine* t = timeline_get(timeline);
    const CEvent* e = t ? t->moment_event(moment) : nullptr;
    if (!e) return;
    run_with_context(*e, self, other, {timeline, kTimeLineEventType, t->moment_step(moment), 0});
}

// The resource lists' objects as the lists see them.
static int tree_parent(int object) {
    CObject* o = object_get(object);
    return o ? o->m_parent : -1;
}

void install_object_tree() {
    set_object_tree({object_count, tree_parent});
    set_object_change_hook(mark_events_dirty);
    mark_events_dirty();
}
