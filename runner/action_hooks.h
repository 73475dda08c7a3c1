#pragma once
// Connects the actions of the action library that show dialogs or make effects to the
// subsystems above the runtime that do that work.

#include <string_view>

// Fills the action hooks for messages, questions, the high-score table, the game information,
// videos, web pages, effects and the particle actions. Called by register_builtins().
void install_action_hooks();

// The addresses action_webpage opens: http, https and file addresses (the scheme in any case)
// without control characters. Anything else could start a program through the desktop's
// opener, so it is refused as a page that failed to open.
bool is_web_address(std::string_view address);
