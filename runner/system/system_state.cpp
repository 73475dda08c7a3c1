/*
 * Returns the state to that of a fresh start: each file slot is closed, and the open INI file is
 * written back before it is dropped. The state is one function-local static.
 */
#include "runner/system/system_state.h"

void SystemState::reset() {
    for (BinaryFile& f : binary_files)
        f.close();
    for (TextFile& f : text_files)
        f.close();
    legacy_file.close();
    search = {};
    registry_root = platform::RegistryRoot::current_user;
    if (ini) ini->save();
    ini.reset();
    external_functions.clear();
    loaded_libraries.clear();
    extension_bindings.clear();
}

SystemState& system_state() {
    static SystemState state;
    return state;
}
