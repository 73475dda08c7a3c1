#pragma once
// Particle systems: creating and clearing them, their elements, creating particles in them
// (one by one and in emitter bursts) and the update of one step. The part_system_*,
// part_particles_* and part_<element>_* functions and the action library use these.
#include "runner/particles/particles_state.h"

#include <optional>

// At most this many live particles in one system: a burst that asks for more stops there, so a
// script asking for millions cannot exhaust memory or stall the game.
constexpr size_t kMaxParticlesPerSystem = 200000;

int particle_system_create();
void particle_system_destroy(int ps);
bool particle_system_exists(int ps);
// Removes particles and elements and restores the defaults of a new system.
void particle_system_clear(int ps);
RParticleSystem* particle_system_get(int ps); // null when it does not exist
int particle_count(int ps);                   // 0 when the system does not exist

// `number` particles of `type` at (x, y) relative to the system; with a colour, each one gets
// it instead of its own. Nothing when the system or the type does not exist.
void particles_create(int ps, double x, double y, int type, int number,
                      std::optional<int32_t> color = std::nullopt);
// Spawning by a count: a negative count n means one particle with chance 1 in |n|.
void particles_spawn(RParticleSystem& system, double x, double y, int type, int number);
// A burst of the emitter: particles spread over its region by its distribution and shape.
void emitter_burst(RParticleSystem& system, const REmitter& emitter, int type, int number);

// One update of the system: life, motion, deflectors, changers, destroyers, looks, streams.
void particle_system_update(int ps);
// Every system whose automatic update is on (once per step of the game).
void particle_systems_update_automatic();

// The element list of a kind inside a system, for the functions shared by the five kinds.
template <typename T> using ElementList = std::vector<T> RParticleSystem::*;
template <typename T> int element_create(int ps, ElementList<T> list);
template <typename T> T* element_get(int ps, ElementList<T> list, int index);
template <typename T> void element_destroy(int ps, ElementList<T> list, int index) {
    if (T* e = element_get(ps, list, index)) e->exists = false;
}
template <typename T> void element_clear(int ps, ElementList<T> list, int index) {
    if (T* e = element_get(ps, list, index)) *e = T();
}
template <typename T> void element_destroy_all(int ps, ElementList<T> list) {
    if (RParticleSystem* s = particle_system_get(ps)) (s->*list).clear();
}

#include "runner/particles/particle_slots.h"

template <typename T> int element_create(int ps, ElementList<T> list) {
    RParticleSystem* s = particle_system_get(ps);
    return s ? create_slot(s->*list) : -1;
}
template <typename T> T* element_get(int ps, ElementList<T> list, int index) {
    RParticleSystem* s = particle_system_get(ps);
    return s ? existing_slot(s->*list, index) : nullptr;
}
