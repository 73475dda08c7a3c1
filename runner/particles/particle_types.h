#pragma once
// Particle types: creating, destroying and clearing them, the colour and alpha settings that
// fill several fields at once, and making a new particle of a type (its random start values and
// its colour over its life). The part_type_* functions and the action library use these.
#include "runner/particles/particles_state.h"

int particle_type_create();
void particle_type_destroy(int type);
bool particle_type_exists(int type);
// Back to the defaults of a new type.
void particle_type_clear(int type);
// The type's record when it exists, else null.
RParticleType* particle_type_get(int type);

// Sets the colour kind and its values (unused values keep theirs); colours are rounded.
void particle_type_set_colors(int type, ParticleColorKind kind, const double* values, int count);
// One, two (the middle is their mean) or three alpha values over the life.
void particle_type_set_alpha(int type, double a1, double a2, double a3);

// A particle of type t (which must exist) at (x, y) with its random start values, drawn in a
// fixed order from the shared generator.
RParticle new_particle(int type, double x, double y);
// The colour at creation: fixed for the one-to-three colour kinds, random for the others.
int32_t start_color(const RParticleType& t);
// The colour after a step: the colour kinds that change over the life follow the age.
int32_t aged_color(const RParticleType& t, const RParticle& p);
// The wiggles follow a triangle wave from -1 up to 1 and back; each wiggle has its own phase,
// (age + k × seed) mod period, spread over the wave.
double particle_wiggle(const RParticle& p, int k, int period);
// The alpha after a step: alpha 1 to 2 over the first half of the life, 2 to 3 over the rest.
double aged_alpha(const RParticleType& t, const RParticle& p);
