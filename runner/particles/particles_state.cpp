/*
 * Keeps the one particle state, made on first use; reset frees the shape textures before restoring
 * defaults.
 */
#include "runner/particles/particles_state.h"

#include "runner/graphics/textures.h"

RParticlesState::RParticlesState() {
    shape_textures.fill(-1);
}

void RParticlesState::reset() {
    for (int texture : shape_textures)
        if (texture >= 0) texture_free(texture);
    *this = RParticlesState();
}

RParticlesState& particles_state() {
    static RParticlesState state;
    return state;
}
