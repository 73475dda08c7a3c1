#pragma once
// The constant table: built-in constants, then those of extension packages and of the game.
#include "runner/script/value.h"

#include <string_view>

// A letter or underscore, then letters, digits and underscores: the shape of a name.
bool is_identifier(std::string_view s);
// The rule for game constant names: an identifier once blanks around it are trimmed.
bool is_game_constant_name(std::string_view name_text);
// Appends a built-in constant.
void define_constant(std::string_view name, const RValue& value);
// Fills the table with every built-in constant, in the fixed order. Called once at start-up.
void register_builtin_constants();
// Defines a game or extension constant from its texts; shows the message box and returns false
// when the name or the value is not valid.
bool define_game_constant(std::string_view name_text, std::string_view value_text);
// The value of a name as the compiler sees it: a resource index first (through the hook), then
// the table from the newest entry to the oldest. False when the name is no constant.
bool constant_value(std::string_view name, RValue& out);

// Resource names come first in constant lookup; the resource lists install this hook.
using ResourceIndexLookup = bool (*)(std::string_view name, int& index);
void set_resource_index_lookup(ResourceIndexLookup hook);
