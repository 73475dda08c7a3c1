#pragma once
// The built-in functions of splash screens and the game information.

void register_splash_functions();
