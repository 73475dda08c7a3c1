#include "runner/resources/object.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/resources/resource_args.h"
#include "runner/resources/slot_list.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

namespace {

// Event numbers are key codes, mouse and other numbers (all below 256) or, for collisions, an
// object index, and object indexes stay below the first instance id. A larger stored number is
// damage; refusing it keeps a damaged file from making billions of empty events.
constexpr int32_t kMaxEventNumber = 100000;

CResourceList<CObject>& objects() {
    static CResourceList<CObject> list;
    return list;
}

void (*&change_hook())() {
    static void (*hook)() = nullptr;
    return hook;
}

// The runtime rebuilds its event lists after a change of parents or events.
void objects_changed() {
    if (change_hook()) change_hook()();
}

} // namespace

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
    const int32_t last_kind = version == kObjectVersion430 ? s.read_int() : ev_draw;
    if (last_kind >= kEventKindCount) return false;
    for (int kind = 0; kind <= last_kind; ++kind) {
        for (int32_t number = s.read_int(); number >= 0; number = s.read_int()) {
            if (number >= kMaxEventNumber) return false;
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
    s.write_int(kEventKindCount - 1);
    for (const std::deque<CEvent>& events : m_events) {
        for (size_t number = 0; number < events.size(); ++number) {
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
    if (size_t(number) >= events.size() || !events[size_t(number)].present()) return nullptr;
    return &events[size_t(number)];
}

CEvent* CObject::make_event_slot(int kind, int number) {
    if (kind < 0 || kind >= kEventKindCount || number < 0) return nullptr;
    std::deque<CEvent>& events = m_events[size_t(kind)];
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
    const int index = object_count();
    object_set(index, std::make_unique<CObject>(), "__newobject" + std::to_string(index));
    return index;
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
        if (CEvent* event = o->event(kind, number)) return event;
        o = object_get(o->m_parent);
    }
    return nullptr;
}

bool read_object_list(CStream& s) {
    object_list_clear();
    // Trailing empty slots are part of the list too: remember the stored count.
    const size_t start = s.position();
    s.read_int();
    const int32_t count = s.read_int();
    s.seek(start);
    const bool ok = read_resource_list(s, kObjectListVersion,
                                       [](CStream& stream, int32_t index, std::string name) {
                                           auto object = std::make_unique<CObject>();
                                           if (!object->read(stream)) return false;
                                           object_set(index, std::move(object), std::move(name));
                                           return true;
                                       });
    if (ok && count > object_count()) objects().resize(count);
    return ok;
}

void write_object_list(CStream& s) {
    s.write_int(kObjectListVersion);
    s.write_int(object_count());
    for (int i = 0; i < object_count(); ++i) {
        const CObject* object = object_get(i);
        s.write_bool(object != nullptr);
        if (!object) continue;
        s.write_string(object_name(i));
        object->write(s);
    }
}

void install_object_loader() {
    set_step_reader(LoadStep::objects, read_object_list);
}

bool compile_objects() {
    for (int i = 0; i < object_count(); ++i)
        if (CObject* object = object_get(i); object && !object->compile(i)) return false;
    return true;
}

void set_object_change_hook(void (*hook)()) {
    change_hook() = hook;
}

// --- the object_* functions ---

namespace {

using namespace resource_args;

// The getters give the field of an existing object, -1 otherwise.
template <typename Field> void get_field(RValue& result, const RValue* args, Field field) {
    const CObject* o = object_get(int_arg(args, 0));
    result = o ? double(field(*o)) : -1.0;
}

#define OBJECT_GETTER(name, member)                                                                \
    {                                                                                              \
        name, RESOURCE_HANDLER {                                                                   \
            get_field(result, args, [](const CObject& o) { return o.member; });                    \
        }                                                                                          \
        , 1                                                                                        \
    }

// The setters change an existing object; instances already made keep their own values.
#define OBJECT_SETTER(name, member, convert)                                                       \
    {                                                                                              \
        name, RESOURCE_HANDLER {                                                                   \
            if (CObject* o = object_get(int_arg(args, 0))) o->member = convert(args, 1);           \
        }                                                                                          \
        , 2                                                                                        \
    }

void set_parent(const RValue* args) {
    const int index = int_arg(args, 0);
    CObject* o = object_get(index);
    if (!o) return;
    int parent = int_arg(args, 1);
    if (parent < 0)
        parent = -1;
    else if (!object_exists(parent))
        return action_error("Setting a non-existing parent.", false);
    else if (parent == index || object_is_ancestor(parent, index))
        return action_error("Creating a cycle in the parent relation.", false);
    o->m_parent = parent;
    objects_changed();
}

void event_clear(const RValue* args) {
    CObject* o = object_get(int_arg(args, 0));
    CEvent* event = o ? o->event(int_arg(args, 1), int_arg(args, 2)) : nullptr;
    if (!event) return;
    free_when_no_actions_run(std::make_shared<CActionList>(std::move(event->actions)));
    event->actions.clear();
    objects_changed();
}

void event_add(const RValue* args) {
    const int index = int_arg(args, 0);
    CObject* o = object_get(index);
    const int kind = int_arg(args, 1), number = int_arg(args, 2);
    CEvent* event = o ? o->make_event_slot(kind, number) : nullptr;
    if (!event) return;
    CAction& action = event->actions.emplace_back(CAction::code_action(args[3].str()));
    // Compiling names the new action in error reports; the running event's context comes back.
    const REventContext saved = event_context();
    event_context() = REventContext{index, kind, number, int32_t(event->actions.size() - 1)};
    action.compile();
    event_context() = saved;
    objects_changed();
}

const RFunctionEntry kObjectFunctions[] = {
    {"object_exists", RESOURCE_HANDLER{result = object_exists(int_arg(args, 0)) ? 1.0 : 0.0;
} // namespace
, 1
}
, {"object_get_name", RESOURCE_HANDLER{result = object_name(int_arg(args, 0));
}
, 1
}
, {"object_name", RESOURCE_HANDLER{result = object_name(int_arg(args, 0));
}
, 1
}
, OBJECT_GETTER("object_get_sprite", m_sprite), OBJECT_GETTER("object_get_solid", m_solid),
    OBJECT_GETTER("object_get_visible", m_visible), OBJECT_GETTER("object_get_depth", m_depth),
    OBJECT_GETTER("object_get_persistent", m_persistent), OBJECT_GETTER("object_get_mask", m_mask),
    OBJECT_GETTER("object_get_parent", m_parent),
    {"object_is_ancestor", RESOURCE_HANDLER{const int index = int_arg(args, 0);
result = !object_exists(index) ? -1.0 : object_is_ancestor(index, int_arg(args, 1)) ? 1.0 : 0.0;
}
, 2
}
, OBJECT_SETTER("object_set_sprite", m_sprite, int_arg),
    OBJECT_SETTER("object_set_solid", m_solid, bool_arg),
    OBJECT_SETTER("object_set_visible", m_visible, bool_arg),
    OBJECT_SETTER("object_set_depth", m_depth, int_arg),
    OBJECT_SETTER("object_set_persistent", m_persistent, bool_arg),
    OBJECT_SETTER("object_set_mask", m_mask, int_arg),
    {"object_set_parent", RESOURCE_HANDLER{set_parent(args);
}
, 2
}
, {"object_add", RESOURCE_HANDLER{result = double(object_add());
}
, 0
}
, {"object_delete", RESOURCE_HANDLER{const int index = int_arg(args, 0);
if (!object_exists(index)) return action_error("Trying to delete non-existing object.", false);
object_delete(index);
objects_changed();
result = 1.0;
}
, 1
}
, {"object_event_clear", RESOURCE_HANDLER{event_clear(args);
}
, 3
}
, {"object_event_add", RESOURCE_HANDLER{event_add(args);
}
, 4
}
,
}
;

} // namespace

void register_object_functions() {
    register_functions(kObjectFunctions);
}
