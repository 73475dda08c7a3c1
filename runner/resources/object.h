#pragma once
// Objects: the templates of everything that acts in a game. An object names a sprite and a
// mask, gives its instances solidity, visibility, persistence and a depth, may inherit from a
// parent, and holds per event kind the events (action lists) it reacts to.
#include "runner/resources/event_kinds.h"
#include "runner/resources/slot_list.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CStream;

// Versions of the object record: 400 stores events of kinds 0..8, 430 stores its last kind.
constexpr int32_t kObjectVersion400 = 400;
constexpr int32_t kObjectVersion430 = 430;
constexpr int32_t kObjectListVersion = 400;

class CObject {
  public:
    // Reads the record; false for a version other than 400 or 430 or a kind beyond 10.
    bool read(CStream& stream);
    // Writes version 430 with every present event.
    void write(CStream& stream) const;

    // The object's own event if it is present (has an action), else null.
    CEvent* event(int kind, int number);
    // The event, creating empty events up to number; null for a kind outside 0..10 or a
    // negative number.
    CEvent* make_event_slot(int kind, int number);
    // The number of event slots of a kind (present or not).
    int event_slots(int kind) const;
    // Compiles every action of every event, kinds and numbers in order, naming the place in the
    // error context; false at the first failure.
    bool compile(int index);

    int32_t m_sprite = -1;
    bool m_solid = false;
    bool m_visible = true;
    int32_t m_depth = 0;
    bool m_persistent = false;
    int32_t m_parent = -1;
    int32_t m_mask = -1;
    // Deques: adding an event slot never moves the others (their actions may be running).
    std::array<std::deque<CEvent>, kEventKindCount> m_events;
};

// The object list's part of the slot list (see slot_list.h).
template <> struct ResourceKind<CObject> {
    static constexpr int32_t kListVersion = kObjectListVersion;
    static constexpr const char* kNewName = "__newobject";
    static constexpr bool kKeepsTrailingSlots = true;
};

// --- the object list: one object and one name per slot ---
int object_count();
bool object_exists(int index);
CObject* object_get(int index); // null for an empty or missing slot
// "<undefined>" for an empty or missing slot.
std::string object_name(int index);
// The first slot holding an object with exactly this name, or -1.
int find_object(std::string_view name);
// Puts an object (or nothing) into the slot, growing the list with empty slots.
void object_set(int index, std::unique_ptr<CObject> object, std::string name);
// Appends a default object named "__newobject" + its index; returns the index.
int object_add();
// Empties the slot and clears its name; the object is freed once no action list runs (its
// own actions may be running).
void object_delete(int index);
void object_list_clear();

// Whether a is reached by following the parent chain of object (the object itself does not
// count). The chain is walked at most once around the list, so a damaged cycle ends.
bool object_is_ancestor(int object, int a);
// Whether the object or one of its ancestors has a present event of that kind.
bool object_has_events(int object, int kind);
// The event an instance of the object performs: its own, else the nearest ancestor's; null when
// none of them has it.
CEvent* object_find_event(int object, int kind, int number);

bool read_object_list(CStream& stream);
void write_object_list(CStream& stream);
// Installs read_object_list as the reader of the objects load step.
void install_object_loader();
// Compiles every object's actions in index order ("Compiling object actions").
bool compile_objects();

// Called after a change of parents or events so the runtime rebuilds its event lists; the
// runtime installs it.
void set_object_change_hook(void (*hook)());
// Calls that hook, if installed.
void objects_changed();

// object_* functions of the scripting language (builtins_objects.cpp).
void register_object_functions();
