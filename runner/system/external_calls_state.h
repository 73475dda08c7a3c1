#pragma once
// What the outside-call table changes while a game runs: the defined outside functions, the
// libraries loaded for them, and the bindings of the extension packages' functions by id.
// reset() frees every library and empties the tables, as at start-up.
#include "runner/platform/dynamic_library.h"
#include "runner/script/compiled_code.h"

#include <memory>
#include <string>
#include <vector>

// One defined outside function; its position in the table is its id.
struct RExternalFunction {
    std::string library_name;                  // exactly as the game wrote it
    platform::LibraryHandle library = nullptr; // null once the library was freed
    std::string function_name;
    int convention = 0; // 1 callee removes the arguments, else the caller; the same call here
    std::vector<platform::OutsideKind> arguments;
    platform::OutsideKind result = platform::OutsideKind::real;
    std::unique_ptr<platform::OutsideCall> call; // prepared at definition
};

// A library loaded for the game, under the name the game wrote (compared ignoring case).
struct RLoadedLibrary {
    std::string name;
    platform::LibraryHandle handle = nullptr;
};

// What an extension function id is bound to once the packages are prepared.
enum class ExtensionKind : uint8_t { none, library, code };
struct RExtensionBinding {
    ExtensionKind kind = ExtensionKind::none;
    int external_id = -1;        // in the outside-call table, for a library function
    std::unique_ptr<CCode> code; // for a script-file function with a section
};

struct ExternalCallsState {
    std::vector<RExternalFunction> functions;
    std::vector<RLoadedLibrary> libraries;
    std::vector<RExtensionBinding> extension_bindings; // by function id
    void reset();
};

inline ExternalCallsState g_external_calls_state;
inline ExternalCallsState& external_calls_state() {
    return g_external_calls_state;
}
