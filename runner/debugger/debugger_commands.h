#pragma once
// The debugger commands of input scripts ("STEP debug NAME TEXT", see docs/headless-runs.md):
// each is an action of the debugger window confirmed with TEXT as the answer of its box, plus
// "log", which writes what a window shows to the run's log so that tests can read it.

#include <string_view>

// Installs the commands for the input-script reader (at program start).
void install_debugger_commands();

// Whether NAME is a command and TEXT fits it; carrying one out (nothing without a debugger).
bool debugger_command_accepts(std::string_view name, std::string_view text);
void carry_out_debugger_command(std::string_view name, std::string_view text);
