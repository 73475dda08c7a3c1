#pragma once
// Reads a game project folder: game.json with the game's settings, id, constants and room
// order, and the pictures it names. Every field is checked: an unknown field or a value of the
// wrong type is an error that names the file and the field.
#include "tools/tamberlo/game_writer.h"

#include <string>

bool read_project(const std::string& folder, RGameProject& project, std::string& error);
// Writes game.json (and the loading pictures beside it) so that read_project gives the same
// project back. On failure returns false with a message in error.
bool write_project(const std::string& folder, const RGameProject& project, std::string& error);
