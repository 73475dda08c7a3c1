#pragma once
// The global variables of a running game: the store and the flags of the ids declared with
// globalvar (an unqualified name whose flag is set means the global variable).
#include "runner/script/value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A new game has this many declared-global flags, all false; saved games store the count.
constexpr size_t kInitialGlobalFlags = 10000;

struct GlobalStore {
    CVariableList variables;
    // By id - kUserVariableBase.
    std::vector<uint8_t> declared = std::vector<uint8_t>(kInitialGlobalFlags, 0);
};
