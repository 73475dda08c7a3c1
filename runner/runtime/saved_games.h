#pragma once
// Saved games: the whole game state (score, lives, health, cursor, globals, every room state
// with its instances and tiles, the id counters) written to a file and read back.
#include <cstdint>
#include <string>

constexpr int32_t kSaveVersion = 540;

// Writes the saved game to a new file beside the target and renames it over the target once
// complete; false (after a non-fatal report) when that fails.
bool save_game(const std::string& file);
// Reads a saved game. The file is decoded completely before anything of the running game
// changes; a damaged file is reported and changes nothing. False when nothing was loaded.
bool load_game(const std::string& file);
// The F5/F6 file: "_save" + game id + ".sav".
std::string quick_save_name();
