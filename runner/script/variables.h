#pragma once
// Where variables live: the built-in variable registry, the global store with its
// declared-global flags, and access to variables of an instance or through a target.
#include "runner/script/script_state.h"
#include "runner/script/value.h"
#include "runner/script/variable_names.h"

#include <string>
#include <string_view>
#include <vector>

class CInstance;

// Targets of a variable access or a `with` statement.
constexpr int kTargetSelf = -1;
constexpr int kTargetOther = -2;
constexpr int kTargetAll = -3;
constexpr int kTargetNoone = -4;
constexpr int kTargetGlobal = -5;
constexpr int kTargetUnqualified = -6;
constexpr int kTargetLocal = -7;

// --- built-in variable registry: a variable's id is its position ---
// Handlers receive the instance (global variables ignore it) and the combined array index.
using BuiltInRead = bool (*)(CInstance* inst, int index, RValue& out);
using BuiltInWrite = bool (*)(CInstance* inst, int index, const RValue& value);

struct RBuiltInVariable {
    std::string name;
    BuiltInRead read = nullptr;
    BuiltInWrite write = nullptr; // null for read-only variables
    bool writable = false;
};

constexpr int kMaxBuiltInVariables = 500;

// Appends a variable; beyond kMaxBuiltInVariables it shows "INTERNAL ERROR: Adding too many
// variables" and drops the entry.
void register_builtin_variable(const char* name, BuiltInRead read, BuiltInWrite write,
                               bool writable);
int builtin_variable_id(std::string_view name); // -1 when not built-in
// The registered variables by id. Every access of a built-in variable looks here, so the
// accessors are inline.
extern std::vector<RBuiltInVariable> g_builtin_variables;
inline int builtin_variable_count() {
    return static_cast<int>(g_builtin_variables.size());
}
// id must be < builtin_variable_count()
inline const RBuiltInVariable& builtin_variable(int id) {
    return g_builtin_variables[static_cast<size_t>(id)];
}

// --- global store (in the ScriptState) ---
// Inline: unqualified reads of declared globals come here.
inline CVariableList& global_variables() {
    return script_state().globals.variables;
}
bool global_get(int id, int index, RValue& out);
void global_set(int id, int index, const RValue& value);
// Marks a user id as declared global (ids below kUserVariableBase are ignored) and makes it
// readable as the real 0.
void declare_global(int id);
// The declared-global flags by id - kUserVariableBase. Every unqualified access asks, so the
// test is inline, always (the interpreter's loop is too large for the compiler to choose it).
inline std::vector<uint8_t>& declared_global_flags() {
    return script_state().globals.declared;
}
[[gnu::always_inline]] inline bool is_declared_global(int id) {
    // Ids below the base wrap around to positions past the end and read false.
    const std::vector<uint8_t>& flags = declared_global_flags();
    const size_t i = static_cast<size_t>(id) - static_cast<size_t>(kUserVariableBase);
    return i < flags.size() && flags[i];
}
// A new game: an empty global list and 10000 declared-global flags, all false.
void reset_globals();

constexpr int32_t kGlobalsVersion = 700;
template <class Stream> void save_globals(Stream& s);
template <class Stream> void load_globals(Stream& s);

// --- instances and targets ---
bool instance_get(CInstance* inst, int id, int index, RValue& out);
bool instance_set(CInstance* inst, int id, int index, const RValue& value);
// Targets -3 (all), object indexes and instance ids; other negative targets fail.
bool target_get(int target, int id, int index, RValue& out);
bool target_set(int target, int id, int index, const RValue& value);

// The live instance with this id in the room's active list, through the two-entry position
// cache; null when missing. for_reading also refuses a destroyed instance.
CInstance* find_instance(int id, bool for_reading);
// The first instance of target -3 or of an object's family list that is not destroyed.
CInstance* first_instance_of(int target);

// --- the stored form of the global store ---
template <class Stream> void save_globals(Stream& s) {
    s.write_int(kGlobalsVersion);
    global_variables().save(s);
    const std::vector<uint8_t>& flags = declared_global_flags();
    s.write_int(static_cast<int32_t>(flags.size()));
    for (uint8_t f : flags)
        s.write_bool(f != 0);
}

template <class Stream> void load_globals(Stream& s) {
    if (s.read_int() != kGlobalsVersion) return;
    global_variables().load(s);
    int32_t n = s.read_int();
    std::vector<uint8_t> flags;
    for (int32_t i = 0; i < n; ++i)
        flags.push_back(s.read_bool());
    declared_global_flags() = std::move(flags);
}
