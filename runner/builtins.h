#pragma once
// Fills the function registry and the constant table with every built-in, in a fixed order.
// Called once at start-up by the runner and by the tools that run game code.
void register_builtins();
