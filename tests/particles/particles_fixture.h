#pragma once
// Shared set-up of the particle tests: the headless drawing device of the graphics tests, the
// part_* functions registered once, and a fixture that starts every test with no types, no
// systems and a fixed random seed.
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "tests/graphics/graphics_fixture.h"

class ParticlesTest : public GraphicsTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// A new type that lives `life` steps.
int type_living(int life);
// The only particle of a system.
const RParticle& only_particle(int ps);
