/*
 * Stores objects in the shared resources state as a slot list, and reads, writes and compiles
 * their event tables. Each object keeps, per event kind, a deque of event slots indexed by event
 * number. read fills these slots through make_event_slot, and write emits only the events that are
 * present. The lookup functions walk the parent chain by index through object_get, so inheritance
 * is resolved at call time. After a change of parents or events, callers use objects_changed to
 * reach the hook the runtime installed.
 */
#include "runner/resources/object.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/resources/resources_state.h"
#include "runner/script/error_reporting.h"

namespace {

// Event numbers are key codes, mouse and other numbers (all below 256) or, for collisions, an
// object index, and object indexes stay below the first instance id. A larger stored number is
// damage; refusing it keeps a damaged file from making billions of empty events.
constexpr int32_t kMaxEventNumber = 100000;

CResourceList<CObject>& objects() {
    return resources_state().objects;
}

// Wiring, not state: the runtime installs it once at start-up.
void (*g_change_hook)() = nullptr;

} // namespace

void objects_changed() {
    if (g_change_hook) g_change_hook();
}

bool CObject::read(CStream& s) {
    const int32_t version = s.read_int();
    if (version != kObjectVersion400 && version != kObjectVersion430) return false;
    m_sprite = s.read_int();
    m_solid = s.read_bool();
    m_visible = s.read_bool();
    m_depth = s.read_int();
    m_persistent = s.read_bool();
    m_parent = s.read_int();
    m_mask = s.read_int();
    // Version 400 has no last-kind field and always stores kinds 0 through ev_draw.
    const int32_t last_kind = version == kObjectVersion430 ? s.read_int() : ev_draw;
    // A kind too large is refused before any event is read; a negative last kind reads no events
    // at all.
    if (last_kind >= kEventKindCount) return false;
    for (int kind = 0; kind <= last_kind; ++kind) {
        // Each kind is a run of event numbers, each followed by its event data, and the run ends
        // with a negative number.
        for (int32_t number = s.read_int(); number >= 0; number = s.read_int()) {
            if (number >= kMaxEventNumber) return false;
            // Here the kind is in range and the number is not negative, so make_event_slot never
            // returns null.
            read_event(s, *make_event_slot(kind, number));
        }
    }
    return true;
}

void CObject::write(CStream& s) const {
    s.write_int(kObjectVersion430);
    s.write_int(m_sprite);
    s.write_bool(m_solid);
    s.write_bool(m_visible);
    s.write_int(m_depth);
    s.write_bool(m_persistent);
    s.write_int(m_parent);
    s.write_int(m_mask);
    // Every kind is written, so reading the record back visits all kinds; a kind without events
    // still writes its -1 terminator.
    s.write_int(kEventKindCount - 1);
    for (const std::deque<CEvent>& events : m_events) {
        for (size_t number = 0; number < events.size(); ++number) {
            // Absent slots are skipped, so their numbers are missing from the run; read leaves
            // such gaps as empty slots.
            if (!events[number].present()) continue;
            s.write_int(int32_t(number));
            write_event(s, events[number]);
        }
        s.write_int(-1);
    }
}

CEvent* CObject::event(int kind, int number) {
    if (kind < 0 || kind >= kEventKindCount || number < 0) return nullptr;
    std::deque<CEvent>& events = m_events[size_t(kind)];
    // A slot past the end and an empty slot both give null, so callers cannot tell them apart.
    if (size_t(number) >= events.size() || !events[size_t(number)].present()) return nullptr;
    return &events[size_t(number)];
}

CEvent* CObject::make_event_slot(int kind, int number) {
    if (kind < 0 || kind >= kEventKindCount || number < 0) return nullptr;
    std::deque<CEvent>& events = m_events[size_t(kind)];
    // For example, number 5 on a kind with 2 slots grows the kind to 6 slots, and slots 2 to 4
    // stay empty events. Growing a deque at its end leaves the existing elements in place.
    if (size_t(number) >= events.size()) events.resize(size_t(number) + 1);
    return &events[size_t(number)];
}

int CObject::event_slots(int kind) const {
    return kind >= 0 && kind < kEventKindCount ? int(m_events[size_t(kind)].size()) : 0;
}

bool CObject::compile(int index) {
    REventContext& context = event_context();
    for (int kind = 0; kind < kEventKindCount; ++kind) {
        std::deque<CEvent>& events = m_events[size_t(kind)];
        for (size_t number = 0; number < events.size(); ++number) {
            CActionList& actions = events[number].actions;
            for (size_t a = 0; a < actions.size(); ++a) {
                // Set before each action compiles, so an error it reports names the object, kind,
                // event number and action position.
                context = REventContext{index, kind, int32_t(number), int32_t(a)};
                if (!actions[a].compile()) return false;
            }
        }
    }
    return true;
}

int object_count() {
    return objects().count();
}
bool object_exists(int index) {
    return objects().exists(index);
}
CObject* object_get(int index) {
    return objects().get(index);
}
std::string object_name(int index) {
    return objects().name(index);
}
int find_object(std::string_view name) {
    return objects().find(name);
}

void object_set(int index, std::unique_ptr<CObject> object, std::string name) {
    objects().set(index, std::move(object), std::move(name));
}

int object_add() {
    return objects().append_new(std::make_unique<CObject>());
}

void object_delete(int index) {
    free_when_no_actions_run(objects().take(index));
}
void object_list_clear() {
    objects().clear();
}

bool object_is_ancestor(int object, int a) {
    const CObject* o = object_get(object);
    for (int steps = 0; o && steps < object_count(); ++steps) {
        if (o->m_parent == a && a >= 0) return true;
        o = object_get(o->m_parent);
    }
    return false;
}

bool object_has_events(int object, int kind) {
    if (kind < 0 || kind >= kEventKindCount) return false;
    CObject* o = object_get(object);
    // At most object_count()+1 objects are visited, so a parent cycle ends: with two objects that
    // parent each other, the loop stops after three visits.
    for (int steps = 0; o && steps <= object_count(); ++steps) {
        for (const CEvent& event : o->m_events[size_t(kind)])
            if (event.present()) return true;
        o = object_get(o->m_parent);
    }
    return false;
}

CEvent* object_find_event(int object, int kind, int number) {
    CObject* o = object_get(object);
    for (int steps = 0; o && steps <= object_count(); ++steps) {
        // The object's own event wins; a parent is consulted only when the child has no present
        // event for that kind and number.
        if (CEvent* event = o->event(kind, number)) return event;
        o = object_get(o->m_parent);
    }
    return nullptr;
}

bool read_object_list(CStream& s) {
    return objects().read(s);
}

void write_object_list(CStream& s) {
    objects().write(s);
}

void install_object_loader() {
    set_step_reader(LoadStep::objects, read_object_list);
}

bool compile_objects() {
    // The index is passed along so that compile can put it into the error context.
    return objects().each([](int index, CObject& object) { return object.compile(index); });
}

void set_object_change_hook(void (*hook)()) {
    g_change_hook = hook;
}
