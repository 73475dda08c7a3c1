/*
 * Sets up every particle test. A global test environment registers the particle script functions
 * once for the whole test program. The fixture builds on the graphics fixture and clears all
 * particle state before and after each test, and it seeds the random generator with a fixed value.
 * type_living and only_particle are small helpers the tests use to make a type with a fixed life
 * and to read a system's single particle.
 */
#include "tests/particles/particles_fixture.h"

#include "runner/particles/builtins_particles.h"
#include "runner/script/random.h"

namespace {

class ParticleFunctions : public ::testing::Environment {
  public:
    void SetUp() override { register_particle_functions(); }
};
const auto* g_functions = ::testing::AddGlobalTestEnvironment(new ParticleFunctions);

} // namespace

void ParticlesTest::SetUp() {
    GraphicsTest::SetUp();
    particles_state().reset();
    // The fixed seed makes random spawns and start values repeat from run to run.
    random_seed() = 12345;
}

void ParticlesTest::TearDown() {
    particles_state().reset();
}

int type_living(int life) {
    const int t = particle_type_create();
    particle_type_get(t)->life_min = particle_type_get(t)->life_max = life;
    return t;
}

const RParticle& only_particle(int ps) {
    const auto& list = particle_system_get(ps)->particles;
    // EXPECT rather than ASSERT lets a wrong count report a failure without returning early.
    EXPECT_EQ(list.size(), 1u);
    return list.front();
}
