#pragma once
// The built-in functions of the display, window, textures, surfaces and two-dimensional drawing.

// Registers every table of this unit with the function registry, in a fixed order.
void register_graphics_functions();

// screen_redraw draws the room now through this routine (installed by the room drawing).
void set_screen_redraw_hook(void (*hook)());
