#pragma once
// The sub-commands of tamberlo; each lives in its own command_*.cpp.
#include <span>
#include <string_view>

using CommandArgs = std::span<char*>; // the arguments after the command name

int command_build(CommandArgs args);
int command_exec(CommandArgs args);
int command_dump(CommandArgs args);
int command_run(CommandArgs args);
int command_registry(CommandArgs args);
