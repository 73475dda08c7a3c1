#pragma once
// The name table: every variable name ever compiled or passed to a variable function gets a
// fixed id for the rest of the run. Built-in names keep their registry position (0..499);
// other names get kUserVariableBase + their position in the table.
#include <string>
#include <string_view>

constexpr int kUserVariableBase = 100000;

// The id of a name, adding user names that are not yet known.
int variable_id(std::string_view name);
// The name of an id: "<unknown built-in variable>" or "<unknown variable>" when it has none.
std::string variable_name(int id);
