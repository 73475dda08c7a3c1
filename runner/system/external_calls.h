#pragma once
// The table of outside functions that games define by library and function name at run time,
// and the calls of them. A library is loaded the first time a function of it is defined and
// stays loaded until the game frees it by name; entries of a freed library stay in the table
// but their calls do nothing, so no call ever jumps into an unloaded library.
//
// A library name is looked up (see docs/outside-calls.md): names ending in ".dll" stand for
// the ".so" of the same base name; a relative name is tried beside the game, then in the
// working folder, then on the system's library path.
#include "runner/platform/dynamic_library.h"
#include "runner/script/value.h"

#include <span>
#include <string>
#include <vector>

constexpr int kMaxExternalArguments = platform::kMaxOutsideArguments;
constexpr int kExternalTypeString = 1; // ty_string; any other type is a real

// The files tried, in order, for a library name as a game writes it.
std::vector<std::string> library_candidates(const std::string& library_name);

// Defines an outside function; returns its id, or -1 when the library or the function cannot
// be found or the call interface cannot be built (the caller reports that).
int external_define(const std::string& library_name, const std::string& function_name,
                    int convention, platform::OutsideKind result,
                    std::span<const platform::OutsideKind> arguments);
// Calls function id with count values. An unknown id, a count that differs from the
// definition or a freed library give the real 0 without a call. Real arguments pass the
// value's real, string arguments its text, whatever the value's kind; a string result is
// copied before this returns.
void external_call(int id, int count, const RValue* values, RValue& result);
// Frees the library of that name (ignoring case) once; its functions do nothing from now on.
void external_free(const std::string& library_name);
// Argument count of a defined function, -1 for an unknown id.
int external_argument_count(int id);
