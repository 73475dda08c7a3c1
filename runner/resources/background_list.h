#pragma once
// The background list of the game and its reader and writer in the game data. The background
// functions of the scripting language are in builtins_backgrounds.cpp.
#include "runner/resources/background.h"
#include "runner/resources/slot_list.h"

#include <string_view>

class CStream;

// List version of the backgrounds in the game data.
constexpr int32_t kBackgroundListVersion = 400;

// The background list's part of the slot list (see slot_list.h).
template <> struct ResourceKind<CBackground> {
    static constexpr int32_t kListVersion = kBackgroundListVersion;
    static constexpr const char* kNewName = "__newbackground";
    static constexpr bool kKeepsTrailingSlots = true;
    static void release(CBackground& background) { background.free_texture(); }
};

CResourceList<CBackground>& backgrounds();
bool background_exists(int index);
CBackground* background_get(int index); // null for an empty or missing slot
const std::string& background_name(int index);
// The first slot with exactly this name, or -1.
int find_background(std::string_view name);
// Frees every background with its texture and empties the list.
void background_clear_all();

// The list in the game data: framing and records. The reader replaces the whole list.
bool read_background_list(CStream& stream);
void write_background_list(CStream& stream);
// Installs read_background_list as the background step of loading.
void install_background_loader();
// Makes the texture of every background (graphics preparation, after the device exists).
void prepare_backgrounds();

// background_*, draw_background* and background_get_texture (builtins_backgrounds.cpp).
void register_background_functions();
