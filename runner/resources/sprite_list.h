#pragma once
// The sprite list of the game and its reader and writer in the game data. The sprite functions
// of the scripting language are in builtins_sprites.cpp.
#include "runner/resources/slot_list.h"
#include "runner/resources/sprite.h"

#include <string_view>

class CStream;

// List version of the sprites in the game data.
constexpr int32_t kSpriteListVersion = 400;

// The sprite list's part of the slot list (see slot_list.h).
template <> struct ResourceKind<CSprite> {
    static constexpr int32_t kListVersion = kSpriteListVersion;
    static constexpr const char* kNewName = "__newsprite";
    static constexpr bool kKeepsTrailingSlots = true;
    static void release(CSprite& sprite) { sprite.free_textures(); }
};

CResourceList<CSprite>& sprites();
bool sprite_exists(int index);
CSprite* sprite_get(int index); // null for an empty or missing slot
const std::string& sprite_name(int index);
// The first slot with exactly this name, or -1.
int find_sprite(std::string_view name);
// Frees every sprite with its textures and empties the list.
void sprite_clear_all();

// The list in the game data: framing and records. The reader replaces the whole list.
bool read_sprite_list(CStream& stream);
void write_sprite_list(CStream& stream);
// Installs read_sprite_list as the sprite step of loading.
void install_sprite_loader();
// Makes the textures of every sprite (graphics preparation, after the device exists).
void prepare_sprites();

// sprite_*, draw_sprite* and sprite_get_texture (builtins_sprites.cpp).
void register_sprite_functions();
