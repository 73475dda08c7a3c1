#include "runner/script/variable_names.h"

#include "runner/script/variables.h"

#include <unordered_map>
#include <vector>

namespace {

// The table keeps the order of first use; the map only speeds up the search from the start,
// which finds the one entry of a name since names are never entered twice.
struct NameTable {
    std::vector<std::string> names;
    std::unordered_map<std::string, int> ids;
};

NameTable& table() {
    static NameTable t;
    return t;
}

} // namespace

int variable_id(std::string_view name) {
    int builtin = builtin_variable_id(name);
    if (builtin >= 0) return builtin;
    NameTable& t = table();
    std::string key(name);
    auto it = t.ids.find(key);
    if (it != t.ids.end()) return it->second;
    int id = kUserVariableBase + static_cast<int>(t.names.size());
    t.names.push_back(key);
    t.ids.emplace(std::move(key), id);
    return id;
}

std::string variable_name(int id) {
    if (id < kUserVariableBase) {
        if (id >= 0 && id < builtin_variable_count()) return builtin_variable(id).name;
        return "<unknown built-in variable>";
    }
    const NameTable& t = table();
    size_t i = static_cast<size_t>(id - kUserVariableBase);
    if (i < t.names.size()) return t.names[i];
    return "<unknown variable>";
}
