#pragma once
// Connects the actions of the action library that show dialogs or make effects to the
// subsystems above the runtime that do that work.

// Fills the action hooks for messages, questions, the high-score table, effects and the particle
// actions. Called by register_builtins(); the game information, video and web page actions stay
// without a hook (they do nothing) until their subsystems offer them.
void install_action_hooks();
