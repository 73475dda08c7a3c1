#include "runner/resources/resources_state.h"

void ResourcesState::reset() {
    // Textures and samples live outside the lists: their resources give them back first.
    sprites.clear();
    backgrounds.clear();
    sounds.clear();
    *this = ResourcesState{};
}
