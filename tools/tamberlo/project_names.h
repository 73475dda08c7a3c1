#pragma once
// The names a project gives its resources and constants and the rooms its room order names,
// checked when the project is read by the rules the runner applies when it compiles the game's
// code: what the runner would refuse or misread at start-up is refused at build time, naming
// the file and the field.
#include "tools/tamberlo/game_writer.h"
#include "tools/tamberlo/resource_files.h"

#include <string>

// The resource's "name" field, or the file stem without one. Refused (as a FieldError of
// "name"): a name that is not an identifier, a word of the language, the name of a built-in
// function, variable or constant, and a name another resource read before already has.
std::string take_resource_name(project_files::Fields& fields, const std::string& stem);
// The same checks for a name given elsewhere; the reason, or empty when the name is good.
std::string resource_name_problem(const std::string& name);

// Reads game.json and every resource folder, then checks that every constant of game.json has a
// name the runner accepts and a value it can evaluate, and that every entry of the room order is
// a room slot or a room's name (names become slots). False with "FILE: FIELD: reason" in error.
bool read_checked_project(const std::string& folder, RGameProject& project, std::string& error);
