/*
 * Hands every sprite-list operation to the sprite slot list held in the shared resource state, and
 * plugs its reader into the sprite step of loading. prepare_sprites makes each sprite's textures,
 * so it belongs after the graphics device exists.
 */
#include "runner/resources/sprite_list.h"

#include "runner/loading/game_data.h"
#include "runner/resources/resources_state.h"

CResourceList<CSprite>& sprites() {
    return resources_state().sprites;
}

bool sprite_exists(int index) {
    return sprites().exists(index);
}
CSprite* sprite_get(int index) {
    return sprites().get(index);
}
const std::string& sprite_name(int index) {
    return sprites().name(index);
}
int find_sprite(std::string_view name) {
    return sprites().find(name);
}

void sprite_clear_all() {
    sprites().clear();
}

bool read_sprite_list(CStream& stream) {
    return sprites().read(stream);
}

void write_sprite_list(CStream& stream) {
    sprites().write(stream);
}

void install_sprite_loader() {
    set_step_reader(LoadStep::sprites, read_sprite_list);
}

void prepare_sprites() {
    // The callback answers true for every sprite, so no sprite stops the walk.
    sprites().each([](int, CSprite& s) {
        s.make_textures();
        return true;
    });
}
