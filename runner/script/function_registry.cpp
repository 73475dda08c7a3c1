/*
 * Keeps one process-wide table of built-in functions, built on first use, whose entries are
 * numbered by registration order. register_function copies the name into the name store, maps it
 * to its new index and appends the entry. Lookups by name return the first index inserted for that
 * name. argument_count sorts an index by range: extension indexes ask the installed hook, script
 * indexes accept any count, and built-in indexes read their entry.
 */
#include "runner/script/function_registry.h"

#include "runner/script/name_index.h"

#include <vector>

namespace {

// Room for every built-in function without growing the tables at start-up.
constexpr size_t kExpectedFunctions = 1536;

struct FunctionRegistry {
    FunctionRegistry() {
        entries.reserve(kExpectedFunctions);
        index.reserve(kExpectedFunctions);
    }

    std::vector<RFunctionEntry> entries;
    RNameStore names; // copies of the names, whatever the caller passed
    // Name -> first index with that name; lookups only happen while compiling.
    RNameIndex index;
    ExtensionArgumentCount extension_count = nullptr;
};

FunctionRegistry& registry() {
    static FunctionRegistry r;
    return r;
}

} // namespace

void register_function(const char* name, FunctionHandler handler, int argument_count) {
    FunctionRegistry& r = registry();
    const char* owned = r.names.keep(name);
    // The index is taken before push_back, so it equals the new entry's position.
    r.index.insert(owned, static_cast<int>(r.entries.size()), false);
    r.entries.push_back({owned, handler, argument_count});
}

int function_index(std::string_view name) {
    const FunctionRegistry& r = registry();
    return r.index.find(name);
}

int argument_count(int index) {
    const FunctionRegistry& r = registry();
    // Ranges are tested from the highest base down, since the extension base lies above the script
    // base.
    if (index >= kExtensionFunctionBase)
        return r.extension_count ? r.extension_count(index) : kNoSuchFunction;
    if (index >= kScriptFunctionBase) return kAnyArgumentCount;
    if (index >= 0 && index < static_cast<int>(r.entries.size()))
        return r.entries[static_cast<size_t>(index)].argument_count;
    return kNoSuchFunction;
}

int function_count() {
    return static_cast<int>(registry().entries.size());
}

const RFunctionEntry& function_entry(int index) {
    // Unchecked: the caller must keep index below function_count().
    return registry().entries[static_cast<size_t>(index)];
}

void set_extension_argument_count_hook(ExtensionArgumentCount hook) {
    registry().extension_count = hook;
}
