// The object functions of the scripting language: object_*.
#include "runner/resources/object.h"
#include "runner/resources/resource_fields.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <memory>

namespace {

// The setters change an existing object; instances already made keep their own values.
#define OBJECT_SETTER(name, member, convert)                                                       \
    {                                                                                              \
        name,                                                                                      \
            [](HANDLER_PARAMETERS) {                                                               \
                if (CObject* o = object_get(int_arg(args, 0))) o->member = convert(args, 1);       \
            },                                                                                     \
            2                                                                                      \
    }

// A missing object returns silently. Any negative parent is stored as -1, meaning no parent. A
// parent equal to the object, or one for which object_is_ancestor(parent, index) holds, is refused
// as a cycle.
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
    // objects_changed runs only when a parent was actually stored; every refused case returns
    // before it.
    o->m_parent = parent;
    objects_changed();
}

// The actions are moved into a shared list handed to free_when_no_actions_run instead of being
// destroyed here. clear() then leaves the moved-from vector empty. The event itself stays and has
// no actions.
void event_clear(const RValue* args) {
    CObject* o = object_get(int_arg(args, 0));
    CEvent* event = o ? o->event(int_arg(args, 1), int_arg(args, 2)) : nullptr;
    if (!event) return;
    free_when_no_actions_run(std::make_shared<CActionList>(std::move(event->actions)));
    event->actions.clear();
    objects_changed();
}

// make_event_slot gives the event for this kind and number, and the new code action goes at the
// end of its action list.
void event_add(const RValue* args) {
    const int index = int_arg(args, 0);
    CObject* o = object_get(index);
    const int kind = int_arg(args, 1), number = int_arg(args, 2);
    CEvent* event = o ? o->make_event_slot(kind, number) : nullptr;
    if (!event) return;
    CAction& action = event->actions.emplace_back(CAction::code_action(string_arg(args, 3)));
    // Compiling names the new action in error reports; the running event's context comes back.
    const REventContext saved = event_context();
    // The new action's position is size - 1. For example, it is 2 when the event already held two
    // actions.
    event_context() = REventContext{index, kind, number, int32_t(event->actions.size() - 1)};
    action.compile();
    // The saved context is put back before objects_changed, so errors after compiling name the
    // running event again.
    event_context() = saved;
    objects_changed();
}

// Each OBJECT_SETTER silently ignores a missing object, and any new value is stored as given.
const RFunctionEntry kObjectFunctions[] = {
    {"object_exists", [](HANDLER_PARAMETERS) { set_bool(result, object_exists(int_arg(args, 0))); },
     1},
    {"object_get_name", [](HANDLER_PARAMETERS) { result = object_name(int_arg(args, 0)); }, 1},
    {"object_name", [](HANDLER_PARAMETERS) { result = object_name(int_arg(args, 0)); }, 1},
    FIELD_GETTER("object_get_sprite", object_get, &CObject::m_sprite),
    FIELD_GETTER("object_get_solid", object_get, &CObject::m_solid),
    FIELD_GETTER("object_get_visible", object_get, &CObject::m_visible),
    FIELD_GETTER("object_get_depth", object_get, &CObject::m_depth),
    FIELD_GETTER("object_get_persistent", object_get, &CObject::m_persistent),
    FIELD_GETTER("object_get_mask", object_get, &CObject::m_mask),
    FIELD_GETTER("object_get_parent", object_get, &CObject::m_parent),
    {"object_is_ancestor",
     [](HANDLER_PARAMETERS) {
         // The result is -1 for a missing object, otherwise 1 or 0 from object_is_ancestor.
         const int index = int_arg(args, 0);
         result = !object_exists(index)                         ? -1.0
                  : object_is_ancestor(index, int_arg(args, 1)) ? 1.0
                                                                : 0.0;
     },
     2},
    OBJECT_SETTER("object_set_sprite", m_sprite, int_arg),
    OBJECT_SETTER("object_set_solid", m_solid, bool_arg),
    OBJECT_SETTER("object_set_visible", m_visible, bool_arg),
    OBJECT_SETTER("object_set_depth", m_depth, int_arg),
    OBJECT_SETTER("object_set_persistent", m_persistent, bool_arg),
    OBJECT_SETTER("object_set_mask", m_mask, int_arg),
    {"object_set_parent", [](HANDLER_PARAMETERS) { set_parent(args); }, 2},
    {"object_add", [](HANDLER_PARAMETERS) { result = double(object_add()); }, 0},
    {"object_delete",
     [](HANDLER_PARAMETERS) {
         // Only an existing object is deleted. objects_changed follows each deletion, and the
         // result is 1.
         const int index = int_arg(args, 0);
         if (!object_exists(index))
             return action_error("Trying to delete non-existing object.", false);
         object_delete(index);
         objects_changed();
         result = 1.0;
     },
     1},
    {"object_event_clear", [](HANDLER_PARAMETERS) { event_clear(args); }, 3},
    {"object_event_add", [](HANDLER_PARAMETERS) { event_add(args); }, 4},
};

} // namespace

void register_object_functions() {
    register_functions(kObjectFunctions);
}
