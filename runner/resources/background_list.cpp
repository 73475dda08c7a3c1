/*
 * Routes the background lookups, list reading and writing, and texture preparation to the shared
 * background list held in resources_state. install_background_loader hooks the reader into the
 * backgrounds load step.
 */
#include "runner/resources/background_list.h"

#include "runner/loading/game_data.h"
#include "runner/resources/resources_state.h"

CResourceList<CBackground>& backgrounds() {
    return resources_state().backgrounds;
}

bool background_exists(int index) {
    return backgrounds().exists(index);
}
CBackground* background_get(int index) {
    return backgrounds().get(index);
}
const std::string& background_name(int index) {
    return backgrounds().name(index);
}
int find_background(std::string_view name) {
    return backgrounds().find(name);
}

void background_clear_all() {
    backgrounds().clear();
}

bool read_background_list(CStream& stream) {
    return backgrounds().read(stream);
}

void write_background_list(CStream& stream) {
    backgrounds().write(stream);
}

void install_background_loader() {
    set_step_reader(LoadStep::backgrounds, read_background_list);
}

// Makes a texture for every background the list holds, replacing any texture made before.
void prepare_backgrounds() {
    backgrounds().each([](int, CBackground& b) {
        b.make_texture();
        return true;
    });
}
