#pragma once
// The user's registry as the system functions use it: the database in the user's data folder,
// the game's own key, and the secure-mode preference read from it once at start-up.
#include "runner/platform/registry_store.h"

#include <string>

// The key that holds the player's preferences; "Warning" and "MakerRunning" (integers read as
// booleans) there decide secure mode.
inline constexpr const char* kPreferencesKey = "\\Software\\Tamberlo\\Version 7\\Preferences";

// The open registry, or null when the database cannot be opened (reported once on stderr).
platform::RegistryStore* user_registry();
// "\Software\Tamberlo\" + the game id: where the plain registry functions read and write.
std::string game_registry_key();

// Secure mode := Warning, and then MakerRunning as well when Warning is on. Also tells the
// included files, which check it themselves.
void read_secure_mode_preference();
bool secure_mode();

// In secure mode, when `applies`, reports the refusal and returns true: the caller then does
// nothing. Outside secure mode returns false.
bool refused_in_secure_mode(bool applies, const std::string& message);
// True when a game's file name names another folder ("\" or "/" in it).
bool names_a_folder(const std::string& name);
