#pragma once
// The mplay_* built-in functions.

// Registers every mplay_* function in a fixed order and installs the step's servicing of the
// network, so incoming traffic is taken once per step even when no script asks for it.
void register_multiplayer_functions();
