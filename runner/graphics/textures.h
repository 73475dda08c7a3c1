#pragma once
// The global texture list: every image the game draws is a texture here, known by its index.
// A freed entry is reused by the next texture made (the lowest free entry first).
#include <cstdint>
#include <vector>

class CBitmap32;

struct RTexture {
    uint32_t texture = 0; // device texture, 0 when the entry is free
    int width = 0;        // size of the image put into the texture
    int height = 0;
    int texture_width = 0; // size of the texture as the device made it
    int texture_height = 0;
    bool exists = false;
};

// Makes a texture of at least width × height; -1 when the device cannot make it.
int texture_create(int width, int height, bool render_target);
// Fills the image area from width × height 0xAARRGGBB words, top row first.
bool texture_fill(int index, const uint32_t* pixels);
// -1 for an empty bitmap or when creating or filling fails (nothing is left behind).
int texture_from_bitmap(const CBitmap32& bitmap);
// Each byte becomes a white pixel with that alpha (font glyph sheets).
int texture_from_alpha(int width, int height, const uint8_t* alpha);
void texture_free(int index);
// Empties the list without touching the device (the device was made anew).
void texture_clear_all();

bool texture_exists(int index);
const RTexture* texture_get(int index); // null when not in use
// Texture coordinate of the image's right / bottom edge; 1 when not in use.
double texture_width_fraction(int index);
double texture_height_fraction(int index);
// The device texture to draw with, 0 when not in use.
uint32_t texture_handle(int index);
int texture_count();
