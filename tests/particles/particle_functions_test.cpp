// The part_* functions as games call them: ids and their reuse, emitter regions and
// distributions, bad ids and arguments, and the bound on the particles of one system.
#include "tests/particles/particles_fixture.h"

#include "runner/script/error_reporting.h"

#include <cmath>

namespace {

// Calls a game function by name and returns its result as a number.
double number(const char* name, std::initializer_list<double> args) {
    return call(name, args).real();
}

TEST_F(ParticlesTest, IdsOfDestroyedEntriesAreReused) {
    // Ids start at 0 and count up.
    EXPECT_EQ(number("part_type_create", {}), 0);
    EXPECT_EQ(number("part_type_create", {}), 1);
    EXPECT_EQ(number("part_type_create", {}), 2);
    call("part_type_destroy", {1});
    EXPECT_EQ(number("part_type_exists", {1}), 0);
    // The lowest free id, 1, is handed out again once its type is destroyed.
    EXPECT_EQ(number("part_type_create", {}), 1);

    const double ps = number("part_system_create", {});
    // Emitter ids are numbered within their system, starting from 0.
    EXPECT_EQ(number("part_emitter_create", {ps}), 0);
    EXPECT_EQ(number("part_emitter_create", {ps}), 1);
    call("part_emitter_destroy", {ps, 0});
    EXPECT_EQ(number("part_emitter_exists", {ps, 0}), 0);
    EXPECT_EQ(number("part_emitter_create", {ps}), 0);
    call("part_emitter_destroy_all", {ps});
    // destroy_all removes every emitter of the system, including id 1.
    EXPECT_EQ(number("part_emitter_exists", {ps, 1}), 0);
}

TEST_F(ParticlesTest, ClearRestoresTheDefaults) {
    const double t = number("part_type_create", {});
    call("part_type_speed", {t, 3, 4, 1, 0});
    call("part_type_color3", {t, 255, 65280, 16711680});
    // Clearing puts back the defaults: no speed and a single white colour.
    call("part_type_clear", {t});
    const RParticleType& type = *particle_type_get(int(t));
    EXPECT_EQ(type.speed_max, 0);
    EXPECT_EQ(type.color_kind, kColorOne);
    EXPECT_EQ(type.colors[0], 0xFFFFFF);

    const double ps = number("part_system_create", {});
    call("part_system_depth", {ps, 50});
    call("part_particles_create", {ps, 0, 0, t, 5});
    // Clearing a system resets its depth to 0 and removes its five particles.
    call("part_system_clear", {ps});
    EXPECT_EQ(particle_system_get(int(ps))->depth, 0);
    EXPECT_EQ(number("part_particles_count", {ps}), 0);
}

TEST_F(ParticlesTest, SettersFillTheirFields) {
    const double t = number("part_type_create", {});
    call("part_type_alpha2", {t, 1, 0});
    // Alphas 1 and 0 leave 0.5 in alpha2, halfway between them.
    EXPECT_EQ(particle_type_get(int(t))->alpha2, 0.5);
    call("part_type_sprite", {t, 3, 0, 1, 1});
    call("part_type_shape", {t, 4});
    EXPECT_EQ(particle_type_get(int(t))->sprite, -1); // the shape takes over again
    call("part_type_color_rgb", {t, 10.4, 20.6, 30, 40, 50, 60});
    // The second value, 20.6, is stored rounded to 21 in colors[1].
    EXPECT_EQ(particle_type_get(int(t))->colors[1], 21);
    EXPECT_EQ(particle_type_get(int(t))->color_kind, kColorRandomRgb);
}

TEST_F(ParticlesTest, CreateColorReplacesTheColourOfEachParticle) {
    const double t = number("part_type_create", {});
    const double ps = number("part_system_create", {});
    // Creates three particles at 1, 2 of type t, each taking the colour 255 instead of the type's.
    call("part_particles_create_color", {ps, 1, 2, t, 255, 3});
    ASSERT_EQ(number("part_particles_count", {ps}), 3);
    for (const RParticle& p : particle_system_get(int(ps))->particles)
        EXPECT_EQ(p.color, 255);
}

TEST_F(ParticlesTest, BadIdsAndArgumentsDoNothing) {
    // (NaN rounds to 0, an id like any other.)
    for (double bad : {-1.0, 7.0, 1e12, -1e12}) {
        EXPECT_EQ(number("part_type_exists", {bad}), 0);
        EXPECT_EQ(number("part_system_exists", {bad}), 0);
        EXPECT_EQ(number("part_particles_count", {bad}), 0);
        // Creating an emitter in a missing system gives -1 rather than an id.
        EXPECT_EQ(number("part_emitter_create", {bad}), -1);
        call("part_type_size", {bad, 1, 2, 3, 4});
        call("part_system_update", {bad});
        call("part_system_drawit", {bad});
        call("part_particles_create", {bad, 0, 0, 0, 10});
        call("part_emitter_burst", {bad, bad, bad, 10});
        call("part_attractor_force", {bad, 0, 1, 2, 3, 1});
        call("part_changer_types", {bad, 0, 1, 2});
        call("effect_create_above", {bad, 0, 0, bad, bad});
    }
    // An existing system with missing elements and types.
    const double ps = number("part_system_create", {});
    // Emitter 0, type 99 and deflector 5 do not exist in this fresh system.
    call("part_emitter_burst", {ps, 0, 0, 10});
    call("part_particles_create", {ps, 0, 0, 99, 10});
    call("part_deflector_kind", {ps, 5, 1});
    EXPECT_EQ(number("part_particles_count", {ps}), 0);
    // None of the bad calls above reported an error.
    EXPECT_FALSE(error_occurred());
}

TEST_F(ParticlesTest, HugeRequestsAreBoundedPerSystem) {
    const double t = number("part_type_create", {});
    const double ps = number("part_system_create", {});
    const double e = number("part_emitter_create", {ps});
    call("part_emitter_region", {ps, e, 0, 100, 0, 100, 1, 1});
    // A burst of a million is held to the bound of one system.
    call("part_emitter_burst", {ps, e, t, 1e6});
    EXPECT_EQ(number("part_particles_count", {ps}), double(kMaxParticlesPerSystem));
    // Once the system is full, a request for 1e12 more adds none.
    call("part_particles_create", {ps, 0, 0, t, 1e12});
    EXPECT_EQ(number("part_particles_count", {ps}), double(kMaxParticlesPerSystem));
}

// Bursts of one emitter shape; every point is checked against the shape.
struct RRegionCase {
    // The emitter shape passed to part_emitter_region; the predicates below treat 0 as a
    // rectangle, 1 as an ellipse, 2 as a diamond and 3 as a line.
    double shape;
    // True for points inside that shape; the 1e-12 slack absorbs rounding at the edge.
    bool (*inside)(double x, double y); // emitter over (0, 0)-(100, 50)
};

TEST_F(ParticlesTest, BurstsStayInsideTheEmitterShape) {
    const RRegionCase cases[] = {
        {0, [](double x, double y) { return x >= 0 && x <= 100 && y >= 0 && y <= 50; }},
        {1,
         [](double x, double y) {
             // Coordinates scaled to the unit square and centred, so the ellipse becomes the
             // circle of radius 0.5.
             const double u = x / 100 - 0.5, v = y / 50 - 0.5;
             return u * u + v * v <= 0.25 + 1e-12;
         }},
        {2,
         [](double x, double y) {
             return std::abs(x / 100 - 0.5) + std::abs(y / 50 - 0.5) <= 0.5 + 1e-12;
         }},
        {3, [](double x, double y) { return std::abs(y - x / 2) < 1e-9; }},
    };
    // Every shape with each of the three distributions, 500 particles each, all of which must lie
    // inside.
    for (const RRegionCase& c : cases)
        for (double distribution : {0, 1, 2}) {
            // Resetting makes ids start again from 0 and drops the previous case's particles.
            particles_state().reset();
            const double t = number("part_type_create", {});
            const double ps = number("part_system_create", {});
            const double e = number("part_emitter_create", {ps});
            call("part_emitter_region", {ps, e, 0, 100, 0, 50, c.shape, distribution});
            call("part_emitter_burst", {ps, e, t, 500});
            ASSERT_EQ(number("part_particles_count", {ps}), 500);
            for (const RParticle& p : particle_system_get(int(ps))->particles)
                ASSERT_TRUE(c.inside(p.x, p.y)) << "shape " << c.shape << " distribution "
                                                << distribution << " at " << p.x << ", " << p.y;
        }
}

// The share of particles in the middle half of a line emitter, by distribution.
double middle_share(double distribution) {
    // A line emitter from (0, 0) to (100, 0) with 4000 particles; the middle half is x from 25 up
    // to but not including 75.
    particles_state().reset();
    const double t = number("part_type_create", {});
    const double ps = number("part_system_create", {});
    const double e = number("part_emitter_create", {ps});
    call("part_emitter_region", {ps, e, 0, 100, 0, 0, 3, distribution});
    call("part_emitter_burst", {ps, e, t, 4000});
    int middle = 0;
    for (const RParticle& p : particle_system_get(int(ps))->particles)
        middle += p.x >= 25 && p.x < 75;
    return middle / 4000.0;
}

TEST_F(ParticlesTest, DistributionsGatherInTheMiddleOrAtTheEnds) {
    // A uniform distribution puts half of the particles in the middle half.
    EXPECT_NEAR(middle_share(0), 0.5, 0.04);
    // A bell cut at three standard deviations holds 87 % within ±1.5 of them.
    EXPECT_NEAR(middle_share(1), 0.87, 0.04);
    // The inverse bell keeps the 13 % of the tails in the middle.
    EXPECT_NEAR(middle_share(2), 0.13, 0.04);
}

TEST_F(ParticlesTest, NegativeBurstIsAChance) {
    const double t = number("part_type_create", {});
    const double ps = number("part_system_create", {});
    const double e = number("part_emitter_create", {ps});
    // A 10 by 10 rectangle with uniform distribution.
    call("part_emitter_region", {ps, e, 0, 10, 0, 10, 0, 0});
    for (int i = 0; i < 4000; ++i)
        call("part_emitter_burst", {ps, e, t, -4});
    // A burst of -4 creates on average one particle per four calls, so 4000 calls give about 1000;
    // the margin of 120 allows for chance.
    EXPECT_NEAR(number("part_particles_count", {ps}), 1000, 120);
}

} // namespace
