#include "runner/script/function_registry.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct FunctionRegistry {
    std::vector<RFunctionEntry> entries;
    // Owned copies of the names, so entries may point into them whatever the caller passed.
    // A deque never moves its elements when it grows.
    std::deque<std::string> names;
    // Name -> first index with that name; lookups only happen while compiling.
    std::unordered_map<std::string_view, int> index;
    ExtensionArgumentCount extension_count = nullptr;
};

FunctionRegistry& registry() {
    static FunctionRegistry r;
    return r;
}

} // namespace

void register_function(const char* name, FunctionHandler handler, int argument_count) {
    FunctionRegistry& r = registry();
    const std::string& owned = r.names.emplace_back(name);
    int idx = static_cast<int>(r.entries.size());
    r.entries.push_back({owned.c_str(), handler, argument_count});
    r.index.emplace(std::string_view(owned), idx); // keeps an earlier entry of the same name
}

int function_index(std::string_view name) {
    const FunctionRegistry& r = registry();
    auto it = r.index.find(name);
    return it == r.index.end() ? -1 : it->second;
}

int argument_count(int index) {
    const FunctionRegistry& r = registry();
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
    return registry().entries[static_cast<size_t>(index)];
}

void set_extension_argument_count_hook(ExtensionArgumentCount hook) {
    registry().extension_count = hook;
}
