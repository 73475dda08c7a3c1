// The update of a system step by step: motion, looks, life and spawning, and the elements that
// act on particles (attractors, deflectors, changers, destroyers).
#include "tests/particles/particles_fixture.h"

#include "runner/script/random.h"

#include <cmath>
#include <functional>

namespace {

// One table row: a name, changes made to a 10-step type before its single particle is made at the
// origin, the number of updates, and the x, y, size, alpha and colour expected after them.
struct RMotionCase {
    const char* name;
    std::function<void(RParticleType&)> configure;
    int steps;
    // The rows with no change to a field expect size 1, alpha 1 and colour 0xFFFFFF, so these are
    // the values a new particle starts with.
    double x, y, size, alpha;
    int32_t color;
};

// Worked values. Speed 2 for 3 steps gives x = 6. Direction 90 gives y = -4, so y grows downwards.
// With an increment of 1, speeds 2 then 3 give x = 5. Gravity 1 gives fall speeds 1 then 2, so y =
// 3. Sizes 1.5 then 2 give size 2.
const RMotionCase kMotionCases[] = {
    {"plain speed", [](RParticleType& t) { t.speed_min = t.speed_max = 2; }, 3, 6, 0, 1, 1,
     0xFFFFFF},
    {"direction is counter-clockwise",
     [](RParticleType& t) {
         // Speed 2 at 90 degrees for 2 steps moves the particle 4 towards negative y.
         t.speed_min = t.speed_max = 2;
         t.direction_min = t.direction_max = 90;
     },
     2, 0, -4, 1, 1, 0xFFFFFF},
    {"speed increment before moving",
     [](RParticleType& t) {
         t.speed_min = t.speed_max = 1;
         // The increment is applied before the move in every step. Otherwise the first step would
         // move by 1 and the total would be 4, not 5.
         t.speed_increment = 1;
     },
     2, 5, 0, 1, 1, 0xFFFFFF},
    {"speed never below zero",
     [](RParticleType& t) {
         t.speed_min = t.speed_max = 1;
         // 1 - 3 is clamped to 0 before the first move, so the particle never moves and x stays 0.
         t.speed_increment = -3;
     },
     2, 0, 0, 1, 1, 0xFFFFFF},
    {"gravity accumulates", [](RParticleType& t) { t.gravity_amount = 1; }, 2, 0, 3, 1, 1,
     0xFFFFFF},
    {"size increment", [](RParticleType& t) { t.size_increment = 0.5; }, 2, 0, 0, 2, 1, 0xFFFFFF},
    {"size never below zero", [](RParticleType& t) { t.size_increment = -0.75; }, 2, 0, 0, 0, 1,
     0xFFFFFF},
    {"alpha3 is alpha 2 at half the life",
     [](RParticleType& t) {
         // Life 10 and 5 steps: age 5 is half the life, so alpha equals alpha2.
         t.alpha1 = 1;
         t.alpha2 = 0.5;
         t.alpha3 = 0;
     },
     5, 0, 0, 1, 0.5, 0xFFFFFF},
    {"alpha3 near the end",
     [](RParticleType& t) {
         // Age 9 of 10 lies 0.4 of the way along the second half, which runs from 0.5 to 0. That
         // gives alpha = 0.5 - 0.5 * 0.8 = 0.1.
         t.alpha1 = 1;
         t.alpha2 = 0.5;
         t.alpha3 = 0;
     },
     9, 0, 0, 1, 0.1, 0xFFFFFF},
    {"three colours show colour 2 at half the life",
     [](RParticleType& t) {
         t.color_kind = kColorThree;
         // Only the first three entries are used by the three-colour kind; the rest are zero.
         t.colors = {0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 0};
     },
     5, 0, 0, 1, 1, 0x00FF00},
    {"two colours merge over the life",
     [](RParticleType& t) {
         t.color_kind = kColorTwo;
         // Halfway between blue 0 and 0xC8 (200) gives 100, which is 0x64.
         t.colors = {0x000000, 0x0000C8, 0, 0, 0, 0};
     },
     5, 0, 0, 1, 1, 0x000064},
};

class ParticleMotionTest : public ParticlesTest,
                           public ::testing::WithParamInterface<RMotionCase> {};

TEST_P(ParticleMotionTest, AfterSteps) {
    const RMotionCase& c = GetParam();
    // A life of 10 makes the alpha and colour fractions fall on tenths of the life.
    const int type = type_living(10);
    // The type is changed before the particle is made, so the particle takes its start values from
    // the changed type.
    c.configure(*particle_type_get(type));
    const int ps = particle_system_create();
    particles_create(ps, 0, 0, type, 1);
    for (int i = 0; i < c.steps; ++i)
        particle_system_update(ps);
    const RParticle& p = only_particle(ps);
    EXPECT_NEAR(p.x, c.x, 1e-9);
    EXPECT_NEAR(p.y, c.y, 1e-9);
    EXPECT_NEAR(p.size, c.size, 1e-9);
    EXPECT_NEAR(p.alpha, c.alpha, 1e-9);
    EXPECT_EQ(p.color, c.color);
}

INSTANTIATE_TEST_SUITE_P(Rules, ParticleMotionTest, ::testing::ValuesIn(kMotionCases),
                         [](const auto& param_info) {
                             std::string name = param_info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(ParticlesTest, LifeOfOneDiesAtTheFirstUpdateAndSpawnsItsDeathParticles) {
    // The spark type lives long enough that no spark dies within the single update.
    const int spark = type_living(50);
    const int type = type_living(1);
    particle_type_get(type)->speed_min = particle_type_get(type)->speed_max = 3;
    particle_type_get(type)->death_number = 3;
    particle_type_get(type)->death_type = spark;
    const int ps = particle_system_create();
    // The particle is made at (10, 20) so the sparks' position can be checked against it.
    particles_create(ps, 10, 20, type, 1);
    particle_system_update(ps);
    const auto& list = particle_system_get(ps)->particles;
    // The dying particle is removed, so only the three death particles remain.
    ASSERT_EQ(list.size(), 3u);
    for (const RParticle& p : list) {
        EXPECT_EQ(p.type, spark);
        // Spawned at the dying particle's place, then moved (not at all: speed 0).
        EXPECT_EQ(p.x, 10);
        EXPECT_EQ(p.y, 20);
        EXPECT_EQ(p.age, 0); // spawned particles are not aged in the step that made them
    }
}

TEST_F(ParticlesTest, StepParticlesAreSpawnedEachStepWhileAlive) {
    const int trail = type_living(100);
    // A life of 3 means the particle is alive in updates 1 and 2 and dies in update 3.
    const int type = type_living(3);
    particle_type_get(type)->step_number = 2;
    particle_type_get(type)->step_type = trail;
    const int ps = particle_system_create();
    particles_create(ps, 0, 0, type, 1);
    for (int i = 0; i < 3; ++i)
        particle_system_update(ps);
    // Two steps alive spawn 2 each; the third step the particle dies.
    EXPECT_EQ(particle_count(ps), 4);
}

// A count of -4 is a 1-in-4 chance of spawning one particle. 4000 calls are expected to give about
// 1000.
TEST_F(ParticlesTest, NegativeSpawnCountsAreChances) {
    const int type = type_living(100);
    const int ps = particle_system_create();
    RParticleSystem& s = *particle_system_get(ps);
    for (int i = 0; i < 4000; ++i)
        particles_spawn(s, 0, 0, type, -4);
    // The standard deviation is sqrt(4000 * 0.25 * 0.75), about 27, so 120 is about 4.4
    // deviations. The fixture's fixed seed also makes the count the same on every run.
    EXPECT_NEAR(particle_count(ps), 1000, 120);
}

TEST_F(ParticlesTest, HorizontalDeflectorMirrorsTheDirection) {
    const int type = type_living(100);
    RParticleType& t = *particle_type_get(type);
    t.speed_min = t.speed_max = 2;
    t.direction_min = t.direction_max = 30;
    const int ps = particle_system_create();
    const int d = element_create(ps, &RParticleSystem::deflectors);
    RDeflector& deflector = *element_get(ps, &RParticleSystem::deflectors, d);
    // The region covers the origin, where the particle starts.
    deflector.region = {-10, 10, -10, 10};
    deflector.kind = kDeflectHorizontal;
    // Friction 0.5 is taken off the speed: 2 - 0.5 = 1.5.
    deflector.friction = 0.5;
    particles_create(ps, 0, 0, type, 1);
    particle_system_update(ps);
    const RParticle& p = only_particle(ps);
    // A horizontal mirror turns direction d into 180 - d, so 30 becomes 150.
    EXPECT_NEAR(p.direction, 150, 1e-9);
    // The bounce comes before the move in the same update, so the particle moves left at the new
    // direction.
    EXPECT_NEAR(p.x, -2 * std::cos(30 * M_PI / 180), 1e-9); // bounced back
    EXPECT_NEAR(p.speed, 1.5, 1e-9);
}

TEST_F(ParticlesTest, VerticalDeflectorMirrorsUpAndDown) {
    const int type = type_living(100);
    RParticleType& t = *particle_type_get(type);
    t.speed_min = t.speed_max = 2;
    t.direction_min = t.direction_max = 90;
    const int ps = particle_system_create();
    const int d = element_create(ps, &RParticleSystem::deflectors);
    // The deflector's kind is left unset, and the test expects a vertical mirror from it.
    element_get(ps, &RParticleSystem::deflectors, d)->region = {-10, 10, -10, 10};
    particles_create(ps, 0, 0, type, 1);
    particle_system_update(ps);
    // A vertical mirror turns direction d into 360 - d, so 90 becomes 270. The particle then moves
    // 2 towards positive y.
    EXPECT_NEAR(only_particle(ps).direction, 270, 1e-9);
    EXPECT_NEAR(only_particle(ps).y, 2, 1e-9);
}

struct RAttractorCase {
    int32_t kind;
    bool additive;
    // Linear scales the force by 1 - 100/200 = 0.5, giving a push of 2. Quadratic squares that
    // factor to 0.25, giving a push of 1.
    double x_after_one; // particle starts at x = 100, attractor at 0, force 4, dist 200
    // Every case moves x by the push exactly once. Only an additive attractor also leaves the push
    // in the particle's speed.
    double speed_after; // stored speed: only additive pushes change it
};

TEST_F(ParticlesTest, AttractorsPullByTheirKind) {
    const RAttractorCase cases[] = {
        {kForceConstant, true, 96, 4},
        {kForceLinear, true, 98, 2},
        {kForceQuadratic, true, 99, 1},
        {kForceConstant, false, 96, 0},
    };
    for (const RAttractorCase& c : cases) {
        // The cases share one test, and the fixture resets only per test, so each case clears
        // types and systems itself.
        particles_state().reset();
        const int type = type_living(100);
        const int ps = particle_system_create();
        const int a = element_create(ps, &RParticleSystem::attractors);
        RAttractor& attractor = *element_get(ps, &RParticleSystem::attractors, a);
        attractor.force = 4;
        attractor.dist = 200;
        attractor.kind = c.kind;
        attractor.additive = c.additive;
        particles_create(ps, 100, 0, type, 1);
        particle_system_update(ps);
        const RParticle& p = only_particle(ps);
        EXPECT_NEAR(p.x, c.x_after_one, 1e-9) << c.kind << " " << c.additive;
        EXPECT_NEAR(p.speed, c.speed_after, 1e-9) << c.kind << " " << c.additive;
    }
}

TEST_F(ParticlesTest, AttractorOutOfReachDoesNothing) {
    const int type = type_living(100);
    const int ps = particle_system_create();
    RAttractor& a = *element_get(ps, &RParticleSystem::attractors,
                                 element_create(ps, &RParticleSystem::attractors));
    a.force = 4;
    // The particle is 100 away, beyond the reach of 50, so no force applies.
    a.dist = 50;
    particles_create(ps, 100, 0, type, 1);
    particle_system_update(ps);
    EXPECT_EQ(only_particle(ps).x, 100);
}

TEST_F(ParticlesTest, EllipseDestroyerRemovesTheMiddleAndKeepsTheCorner) {
    const int type = type_living(100);
    const int ps = particle_system_create();
    RDestroyer& d = *element_get(ps, &RParticleSystem::destroyers,
                                 element_create(ps, &RParticleSystem::destroyers));
    // The ellipse fills this square. (50, 50) is its centre, and (2, 2) is inside the square but
    // outside the ellipse.
    d.region = {0, 100, 0, 100};
    d.shape = kShapeEllipse;
    particles_create(ps, 50, 50, type, 1);
    particles_create(ps, 2, 2, type, 1);
    particle_system_update(ps);
    EXPECT_EQ(only_particle(ps).x, 2);
    // A line has no inside: nothing is destroyed.
    d.shape = kShapeLine;
    particles_create(ps, 50, 50, type, 1);
    particle_system_update(ps);
    // The corner particle and the new centre particle both remain.
    EXPECT_EQ(particle_count(ps), 2);
}

TEST_F(ParticlesTest, ChangersTurnOneTypeIntoAnother) {
    struct RCase {
        int32_t kind;
        bool takes_motion, takes_looks;
    };
    // An all-kind changer takes both motion and looks. A shape changer takes only the size, and a
    // motion changer takes only the speed. Every kind sets the new type.
    for (const RCase c : {RCase{kChangeAll, true, true}, RCase{kChangeShape, false, true},
                          RCase{kChangeMotion, true, false}}) {
        // Each case starts from empty state, so the ids of from and to are the same in every case.
        particles_state().reset();
        const int from = type_living(100);
        const int to = type_living(100);
        RParticleType& t = *particle_type_get(to);
        // The from type keeps speed 0 and size 1, so each check tells which values came from the
        // target type.
        t.speed_min = t.speed_max = 3;
        t.size_min = t.size_max = 2;
        const int ps = particle_system_create();
        RChanger& ch = *element_get(ps, &RParticleSystem::changers,
                                    element_create(ps, &RParticleSystem::changers));
        ch.region = {0, 10, 0, 10};
        ch.type1 = from;
        ch.type2 = to;
        ch.kind = c.kind;
        particles_create(ps, 5, 5, from, 1);
        particle_system_update(ps);
        const RParticle& p = only_particle(ps);
        EXPECT_EQ(p.type, to);
        EXPECT_EQ(p.speed, c.takes_motion ? 3 : 0) << c.kind;
        EXPECT_EQ(p.size, c.takes_looks ? 2 : 1) << c.kind;
    }
}

TEST_F(ParticlesTest, ChangerToAMissingTypeLeavesParticlesAlone) {
    const int from = type_living(100);
    const int ps = particle_system_create();
    RChanger& ch = *element_get(ps, &RParticleSystem::changers,
                                element_create(ps, &RParticleSystem::changers));
    ch.region = {0, 10, 0, 10};
    ch.type1 = from;
    // Only one type exists in this test, so id 57 names no type, and the changer skips the
    // particle.
    ch.type2 = 57;
    particles_create(ps, 5, 5, from, 1);
    particle_system_update(ps);
    EXPECT_EQ(only_particle(ps).type, from);
}

TEST_F(ParticlesTest, StreamsBurstEveryStep) {
    const int type = type_living(100);
    const int ps = particle_system_create();
    REmitter& e = *element_get(ps, &RParticleSystem::emitters,
                               element_create(ps, &RParticleSystem::emitters));
    e.region = {0, 10, 0, 10};
    // The emitter's stream makes stream_number particles in every update: 5 times 2 updates gives
    // 10.
    e.stream_type = type;
    e.stream_number = 5;
    particle_system_update(ps);
    particle_system_update(ps);
    EXPECT_EQ(particle_count(ps), 10);
}

TEST_F(ParticlesTest, SeededRunsRepeatExactly) {
    auto run = [] {
        // The reset and the seed come first inside the lambda, so both runs start from the same
        // state and the same random sequence.
        particles_state().reset();
        random_seed() = 777;
        const int type = particle_type_create();
        RParticleType& t = *particle_type_get(type);
        t.speed_min = 1;
        t.speed_max = 4;
        t.direction_min = 0;
        t.direction_max = 360;
        // Random speeds, directions, wiggle and HSV colours all draw from the seeded generator, so
        // any nondeterminism would show up as a difference.
        t.speed_wiggle = 1;
        t.color_kind = kColorRandomHsv;
        t.colors = {0, 255, 100, 255, 100, 255};
        const int ps = particle_system_create();
        particles_create(ps, 0, 0, type, 50);
        for (int i = 0; i < 20; ++i)
            particle_system_update(ps);
        // A lambda's deduced return type is never a reference, so the particle list is copied out
        // before the second run resets the state.
        return particle_system_get(ps)->particles;
    };
    const auto first = run(), second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, second[i].x);
        EXPECT_EQ(first[i].color, second[i].color);
    }
}

} // namespace
