#pragma once
// Surfaces: textures the game can also draw into, addressed by surface index. A freed entry is
// reused by the next surface made. Every device reset frees them all.
#include "runner/graphics/bitmap.h"

struct RSurface {
    int texture = -1;
    int width = 0, height = 0;
    bool exists = false;
};

int surface_create(int width, int height); // -1 when the texture cannot be made
void surface_free(int index);
void surface_free_all();
bool surface_exists(int index);
int surface_width(int index); // -1 when it does not exist
int surface_height(int index);
int surface_texture(int index);
// Draw into the surface from now on; true also when it already is the target.
bool surface_set_target(int index);
// Draw into the screen again; false when no surface was the target.
bool surface_reset_target();
int surface_current_target(); // -1: the screen
// The pixels of a part of the surface (clipped to it); empty when nothing lies inside.
CBitmap32 surface_read_pixels(int index, int x, int y, int width, int height);
// Copies the part (xs, ys, ws, hs) of the source to (x, y) of the destination, clipped to both;
// pixels are replaced, not blended.
void surface_copy_part(int destination, int x, int y, int source, int xs, int ys, int ws, int hs);
