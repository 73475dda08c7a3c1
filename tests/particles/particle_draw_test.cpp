// Drawing particles: the built-in shapes, additive blending, the effects by size (golden
// frames), the drawing order and the depths by which the room interleaves systems.
#include "tests/particles/particles_fixture.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/particles/particle_drawing.h"
#include "runner/particles/particle_effects.h"

namespace {

int shape_type(int shape, int32_t color) {
    const int t = type_living(100);
    particle_type_get(t)->shape = shape;
    particle_type_get(t)->colors[0] = color;
    return t;
}

TEST_F(ParticlesTest, BuiltinShapesGolden) {
    const int ps = particle_system_create();
    for (int k = 0; k < 14; ++k)
        particles_create(ps, 32 + 64 * (k % 4), 32 + 64 * (k / 4), shape_type(k, 0xFFFFFF), 1);
    particle_system_draw(ps);
    expect_golden(grab(256, 256), "particles_shapes");
}

TEST_F(ParticlesTest, AdditiveBlendingGolden) {
    const int ps = particle_system_create();
    const int32_t colors[] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int i = 0; i < 3; ++i) {
        const int t = shape_type(1, colors[i]);
        particle_type_get(t)->additive = true;
        particle_type_get(t)->alpha1 = 0.8;
        particles_create(ps, 40 + 24 * i, 32 + 8 * (i % 2), t, 1);
    }
    // A normal particle after the additive ones: the blending is back to normal for it.
    particles_create(ps, 110, 32, shape_type(2, 0x808080), 1);
    particle_system_draw(ps);
    expect_golden(grab(144, 64), "particles_additive");
    // The drawing leaves normal blending and the interpolation as it found them.
    EXPECT_EQ(render_state().blend_destination, 6);
    EXPECT_FALSE(render_state().interpolation);
}

TEST_F(ParticlesTest, EffectsOfEachSizeGolden) {
    draw_set_room_size(240, 320);
    const int kinds[] = {kEffectExplosion, kEffectRing, kEffectStar, kEffectFirework};
    for (int row = 0; row < 4; ++row)
        for (int size = 0; size < 3; ++size)
            effect_create(true, kinds[row], 40 + 80 * size, 40 + 80 * row, size, 0x40C0FF);
    const int ps = particles_state().effects.above_system;
    for (int i = 0; i < 4; ++i)
        particle_system_update(ps);
    particle_system_draw(ps);
    expect_golden(grab(240, 320), "particles_effects", 3, 40);
}

TEST_F(ParticlesTest, DrawOrderOldToNewPutsTheNewestOnTop) {
    const int ps = particle_system_create();
    particles_create(ps, 20, 20, shape_type(2, 0x0000FF), 1);
    particles_create(ps, 20, 20, shape_type(2, 0xFF0000), 1);
    particle_system_draw(ps);
    EXPECT_EQ(read_region_pixel(20, 20), 0xFF0000);
    particle_system_get(ps)->old_to_new = false;
    particle_system_draw(ps);
    EXPECT_EQ(read_region_pixel(20, 20), 0x0000FF);
}

TEST_F(ParticlesTest, DepthsOfAutomaticallyDrawnSystems) {
    EXPECT_EQ(particle_highest_depth(), kNoParticleDepth);
    const int a = particle_system_create(), b = particle_system_create(),
              c = particle_system_create();
    particle_system_get(a)->depth = 10;
    particle_system_get(b)->depth = 10.005; // the same depth within 0.01
    particle_system_get(c)->depth = 500;
    particle_system_get(c)->automatic_draw = false;
    EXPECT_EQ(particle_highest_depth(), 10.005);
    // Both systems are drawn at the first depth: the next is none, so neither is drawn twice.
    EXPECT_EQ(particle_next_depth_below(10.005), kNoParticleDepth);
    particle_system_get(c)->automatic_draw = true;
    EXPECT_EQ(particle_highest_depth(), 500);
    EXPECT_EQ(particle_next_depth_below(500), 10.005);
}

TEST_F(ParticlesTest, SystemsFarAboveEverythingAreStillDrawn) {
    // The effects above everything sit at depth -100000; outside 3D mode depth does not clip.
    const int ps = particle_system_create();
    particle_system_get(ps)->depth = -100000;
    particles_create(ps, 20, 20, shape_type(2, 0x00FF00), 1);
    draw_set_depth(particle_highest_depth());
    particle_systems_draw_at_depth(particle_highest_depth());
    EXPECT_EQ(read_region_pixel(20, 20), 0x00FF00);
    draw_set_depth(0);
}

} // namespace
