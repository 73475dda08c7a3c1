// The ready-made effects: the speed factor, lifetimes and speeds by size, the black middle of
// an explosion, rain placement and unknown kinds.
#include "tests/particles/particles_fixture.h"

#include "runner/graphics/drawing.h"
#include "runner/particles/particle_effects.h"

namespace {

TEST(EffectSpeedFactor, FollowsTheRoomSpeedOrTheSpeedReached) {
    struct RCase {
        int room_speed, fps;
        double f;
    };
    // Each case pairs a room speed with the speed reached; as the 60/20 case shows, the factor
    // does not exceed 1 even when the game runs slower than its room speed.
    for (const RCase c : {RCase{30, 30, 1}, RCase{60, 20, 1}, RCase{60, 60, 0.5},
                          RCase{60, 55, 0.5}, RCase{60, 40, 0.75}, RCase{120, 90, 1.0 / 3}})
        EXPECT_DOUBLE_EQ(effect_speed_factor(c.room_speed, c.fps), c.f)
            << c.room_speed << " " << c.fps;
}

class EffectsTest : public ParticlesTest {
  protected:
    void TearDown() override {
        // Clears the hooks so that later tests use the default timing rather than this test's
        // fixed 60 and 60.
        set_effect_timing_hooks({});
        ParticlesTest::TearDown();
    }
    static const std::vector<RParticle>& above() {
        // The particles of the effects system drawn above everything, which effect_create(true,
        // ...) fills.
        return particle_system_get(particles_state().effects.above_system)->particles;
    }
};

TEST_F(EffectsTest, SmallExplosionAtDoubleSpeedLivesLongerAndMovesSlower) {
    // Room speed 60 and speed reached 60 give a factor of 0.5, as in EffectSpeedFactor.
    set_effect_timing_hooks({[] { return 60; }, [] { return 60; }});
    effect_create(true, kEffectExplosion, 100, 100, 0, 0x00FF00);
    // Twenty coloured particles plus the black one in the middle.
    ASSERT_EQ(above().size(), 21u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_GE(above()[i].lifetime, 20);
        EXPECT_LE(above()[i].lifetime, 30);
        EXPECT_DOUBLE_EQ(above()[i].speed, 1);
        EXPECT_EQ(above()[i].color, 0x00FF00);
    }
    // Whatever the colour, one black particle in the middle.
    EXPECT_EQ(above()[20].color, 0);
    EXPECT_EQ(above()[20].lifetime, 30);
    EXPECT_EQ(above()[20].speed, 0);
}

TEST_F(EffectsTest, KindsMakeTheirParticleCountsInTheirSystems) {
    struct RCase {
        int kind, size;
        size_t count;
    };
    for (const RCase c :
         {RCase{kEffectFirework, 0, 75}, RCase{kEffectFirework, 1, 150},
          RCase{kEffectFirework, 2, 250}, RCase{kEffectSmoke, 5, 11}, RCase{kEffectSmokeUp, 2, 16},
          RCase{kEffectRing, 0, 1}, RCase{kEffectCloud, 2, 1}, RCase{kEffectSnow, 2, 7},
          RCase{12, 1, 0}, RCase{-1, 1, 0}}) {
        // Effects created below go to the below system at depth 100000; effect_clear empties it
        // before the next case.
        effect_create(false, c.kind, 50, 50, c.size, 0xFFFFFF);
        const RParticleSystem* below = particle_system_get(particles_state().effects.below_system);
        ASSERT_TRUE(below);
        // The unknown kinds 12 and -1 create nothing, while smoke still accepts a size of 5.
        EXPECT_EQ(below->particles.size(), c.count) << c.kind << " size " << c.size;
        EXPECT_EQ(below->depth, 100000);
        effect_clear();
    }
}

TEST_F(EffectsTest, RainFallsFromAboveTheTopAcrossTheRoom) {
    draw_set_room_size(400, 300);
    for (int i = 0; i < 50; ++i)
        effect_create(true, kEffectRain, 0, 0, 2, 0xFFFFFF);
    ASSERT_EQ(above().size(), 450u);
    for (const RParticle& p : above()) {
        EXPECT_GE(p.y, -30);
        EXPECT_LE(p.y, -11);
        EXPECT_GE(p.x, 0);
        // Drops may start past the 400-pixel room width, up to 480.
        EXPECT_LT(p.x, 480);
        EXPECT_EQ(p.lifetime, 60);
    }
}

TEST_F(EffectsTest, DestroyedEffectSystemsAndTypesAreMadeAgain) {
    effect_create(true, kEffectStar, 0, 0, 1, 0xFFFFFF);
    // Destroys the effects system and the first effect type directly; the next effect has to
    // notice both are gone and create them again.
    particle_system_destroy(particles_state().effects.above_system);
    particle_type_destroy(particles_state().effects.types[0]);
    effect_create(true, kEffectExplosion, 0, 0, 0, 0xFFFFFF);
    ASSERT_TRUE(particle_system_exists(particles_state().effects.above_system));
    EXPECT_EQ(above().size(), 21u);
}

} // namespace
