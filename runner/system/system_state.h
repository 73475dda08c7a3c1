#pragma once
// Everything the files-and-system functions change while a game runs: the tables of open
// binary and text files, the single legacy text file, the running file search, the registry
// root of the _ext functions, the open INI file, the outside functions the game defined with
// the libraries loaded for them, and the bindings of the extension packages' functions.
// Secure mode and the registry database are here too, but are settled once per run, not by
// games.
#include "runner/platform/dynamic_library.h"
#include "runner/platform/registry_store.h"
#include "runner/script/compiled_code.h"
#include "runner/system/binary_file.h"
#include "runner/system/ini_file.h"
#include "runner/system/text_file.h"

#include <cstdint>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Both file tables have ids 1 .. 32. The cap keeps a game that forgets to close its files
// from running the process out of descriptors.
constexpr int kFileSlots = 32;

struct FileSearch {
    bool open = false;
    std::vector<std::string> names; // every match, found when the search started
    size_t next = 0;
};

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

struct SystemState {
    bool secure_mode = false;
    std::array<BinaryFile, kFileSlots> binary_files;
    std::array<TextFile, kFileSlots> text_files;
    TextFile legacy_file;
    FileSearch search;
    platform::RegistryRoot registry_root = platform::RegistryRoot::current_user;
    std::optional<IniFile> ini;
    // The user's registry, opened on first use; a failed open is not tried again.
    std::unique_ptr<platform::RegistryStore> registry;
    bool registry_failed = false;
    std::vector<RExternalFunction> external_functions;
    std::vector<RLoadedLibrary> loaded_libraries;
    std::vector<RExtensionBinding> extension_bindings; // by extension function id

    // Closes every file (an open INI file is written back first) and forgets the search, the
    // registry root and the outside functions and package bindings: the state of a program
    // that has just started. Secure mode and the open registry stay, as they are settled once
    // per run. Loaded outside libraries stay loaded (only external_free or the process end
    // releases them), since a library may still run threads of its own.
    void reset();
};

SystemState& system_state();
