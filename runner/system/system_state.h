#pragma once
// Everything the files-and-system functions change while a game runs: the tables of open
// binary and text files, the single legacy text file, the running file search, the registry
// root of the _ext functions and the open INI file. Secure mode and the registry database are
// here too, but are settled once per run, not by games.
#include "runner/platform/registry_store.h"
#include "runner/system/binary_file.h"
#include "runner/system/ini_file.h"
#include "runner/system/text_file.h"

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

    // Closes every file (an open INI file is written back first) and forgets the search and
    // the registry root: the state of a program that has just started. Secure mode and the
    // open registry stay, as they are settled once per run.
    void reset();
};

SystemState& system_state();
