/*
 * Opens the user's registry on first use and keeps the result in the system state, a failed open
 * included. Every caller therefore shares one store, and an error is printed once. The secure-mode
 * reading relies on it and stores its result both in the system state and with the included files.
 * refused_in_secure_mode is the check for callers to make before acting.
 */
#include "runner/system/user_registry.h"

#include "runner/loading/game_data.h"
#include "runner/resources/included_files.h"
#include "runner/script/error_reporting.h"
#include "runner/system/system_state.h"

#include <cstdio>

platform::RegistryStore* user_registry() {
    SystemState& s = system_state();
    if (!s.registry && !s.registry_failed) {
        std::string error;
        s.registry = platform::RegistryStore::open(platform::default_registry_path(), &error);
        // Recording the failure stops later calls from retrying the open or printing the error
        // again.
        s.registry_failed = !s.registry;
        if (s.registry_failed)
            std::fprintf(stderr, "Cannot open the registry: %s\n", error.c_str());
    }
    return s.registry.get();
}

std::string game_registry_key() {
    return "\\Software\\Tamberlo\\" + std::to_string(game_info().game_id);
}

namespace {

// A boolean value of the preferences key, or nothing when it is missing or not a number.
std::optional<bool> preference(platform::RegistryStore& registry, const char* name) {
    const auto value = registry.get(platform::RegistryRoot::current_user, kPreferencesKey, name);
    // A text value counts as missing, and any nonzero number is true.
    if (!value || value->kind == platform::RegistryKind::text) return std::nullopt;
    return value->number != 0;
}

} // namespace

void read_secure_mode_preference() {
    bool secure = false;
    platform::RegistryStore* registry = user_registry();
    if (registry) {
        secure = preference(*registry, "Warning").value_or(false);
        // MakerRunning is read only when Warning is on. If it is missing or text, secure mode
        // stays on, so only a MakerRunning of 0 turns it off.
        if (secure) secure = preference(*registry, "MakerRunning").value_or(secure);
    }
    system_state().secure_mode = secure;
    set_included_files_secure_mode(secure);
}

bool secure_mode() {
    return system_state().secure_mode;
}

bool refused_in_secure_mode(bool applies, const std::string& message) {
    if (!secure_mode() || !applies) return false;
    action_error(message, false);
    return true;
}

bool names_a_folder(const std::string& name) {
    // ":" is not counted, so a drive-relative name such as "C:a.txt" does not name a folder.
    return name.find_first_of("\\/") != std::string::npos;
}
