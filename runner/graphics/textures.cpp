/*
 * Keeps the game's textures in the graphics state's list, addressed by index. Creating takes the
 * lowest free entry or appends one, and freeing resets an entry to its empty value so it can be
 * taken again. Every lookup goes through entry, which treats out-of-range and free indices alike,
 * so the accessors return null, 0 or 1 for them instead of failing. Bitmaps and alpha sheets are
 * turned into textures by creating an entry and then filling it.
 */
#include "runner/graphics/textures.h"

#include "runner/graphics/bitmap.h"
#include "runner/graphics/graphics_state.h"
#include "runner/platform/device.h"

#include <vector>

namespace {
std::vector<RTexture>& textures() {
    return graphics_state().textures;
}

RTexture* entry(int index) {
    if (index < 0 || index >= int(textures().size()) || !textures()[size_t(index)].exists)
        return nullptr;
    return &textures()[size_t(index)];
}
} // namespace

int texture_create(int width, int height, bool render_target) {
    // The device takes any size it can hold, so the texture is exactly the image's size.
    uint32_t texture = device::create_texture(width, height, render_target);
    // The device gives 0 on failure; no entry is taken then.
    if (texture == 0) return -1;
    // Linear search for the first free entry, so after freeing 1 of entries 0 to 2 the next
    // texture gets 1.
    size_t slot = 0;
    while (slot < textures().size() && textures()[slot].exists)
        ++slot;
    if (slot == textures().size()) textures().emplace_back();
    // The device texture size is recorded as the image size.
    textures()[slot] = RTexture{texture, width, height, width, height, true};
    return int(slot);
}

bool texture_fill(int index, const uint32_t* pixels) {
    RTexture* t = entry(index);
    if (!t || !pixels) return false;
    // Uploads the whole image at the origin, with a row pitch of width pixels.
    device::upload_texture(t->texture, 0, 0, t->width, t->height, pixels, t->width);
    return true;
}

int texture_from_bitmap(const CBitmap32& bitmap) {
    if (!bitmap.exists()) return -1;
    int index = texture_create(bitmap.width(), bitmap.height(), false);
    if (index < 0) return -1;
    // A failed fill frees the new entry again, so it can be reused.
    if (!texture_fill(index, bitmap.pixels())) {
        texture_free(index);
        return -1;
    }
    return index;
}

int texture_from_alpha(int width, int height, const uint8_t* alpha) {
    if (width <= 0 || height <= 0 || !alpha) return -1;
    // The size is multiplied in size_t so that large dimensions do not overflow int; alpha must
    // hold width × height bytes.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFF;
    int index = texture_create(width, height, false);
    if (index >= 0) texture_fill(index, pixels.data());
    return index;
}

void texture_free(int index) {
    RTexture* t = entry(index);
    if (!t) return;
    device::free_texture(t->texture);
    *t = RTexture{};
}

void texture_clear_all() {
    // The device textures are not freed here; the entries are simply dropped.
    textures().clear();
}

bool texture_exists(int index) {
    return entry(index) != nullptr;
}
const RTexture* texture_get(int index) {
    return entry(index);
}

double texture_width_fraction(int index) {
    const RTexture* t = entry(index);
    // For entries made by texture_create both sizes are equal, so the fraction is 1.
    return t ? double(t->width) / t->texture_width : 1.0;
}

double texture_height_fraction(int index) {
    const RTexture* t = entry(index);
    return t ? double(t->height) / t->texture_height : 1.0;
}

uint32_t texture_handle(int index) {
    const RTexture* t = entry(index);
    return t ? t->texture : 0;
}

int texture_count() {
    return int(textures().size());
}
