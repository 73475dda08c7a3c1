/*
 * Draws particle systems and answers the depth queries of the room drawing. Each particle's image
 * is its type's sprite, or else a built-in shape texture. One BlendSwitch is shared across a
 * system's particles, so the blend mode changes only where additive and normal particles meet. The
 * depth queries scan the existing, automatically drawn systems, so a caller can start at the
 * highest depth and step down from there.
 */
#include "runner/particles/particle_drawing.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/particles/particle_shapes.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/resources/sprite_list.h"

#include <cmath>

namespace {

// Depths closer than this count as the same depth.
constexpr double kDepthTolerance = 0.01;

struct RImage {
    int texture = -1;
    double xorigin = kShapeOrigin, yorigin = kShapeOrigin;
};

// The texture of the particle: the type's sprite when it exists, else the built-in shape.
RImage particle_image(const RParticleType& t, const RParticle& p) {
    CSprite* sprite = sprite_get(t.sprite);
    if (!sprite) return {builtin_shape_texture(t.shape)};
    int subimage = p.subimage_offset;
    // Stretched animation spreads the subimages over the lifetime: 8 subimages, age 5 and lifetime
    // 20 give floor(8 × 5 / 20) = 2 past the offset. Plain animation moves one subimage per step
    // of age.
    if (t.animate && t.stretch)
        subimage += int(std::floor(double(sprite->count()) * p.age / p.lifetime));
    else if (t.animate)
        subimage += p.age;
    return {sprite->texture(subimage), double(sprite->m_xorigin), double(sprite->m_yorigin)};
}

// Additive types switch the blending around their particles; consecutive additive particles
// keep it, so that they still go out in one batch.
class BlendSwitch {
  public:
    void set(bool additive) {
        if (additive == m_additive) return;
        draw_set_blend_mode(additive ? 1 : 0);
        m_additive = additive;
    }
    // Leaving the scope restores normal blending, so additive mode never outlasts the system being
    // drawn.
    ~BlendSwitch() { set(false); }

  private:
    bool m_additive = false;
};

void draw_particle(const RParticleSystem& s, const RParticle& p, BlendSwitch& blend) {
    // This also keeps the stretched-animation division by lifetime in particle_image from dividing
    // by zero.
    if (p.lifetime <= 0) return;
    const RParticleType& t = particles_state().types[size_t(p.type)];
    const RImage image = particle_image(t, p);
    if (image.texture < 0) return;
    double angle = p.angle + (t.angle_relative ? p.direction : 0);
    if (t.angle_wiggle != 0) angle += t.angle_wiggle * particle_wiggle(p, 2, 16);
    double size = p.size;
    if (t.size_wiggle != 0) size += t.size_wiggle * particle_wiggle(p, 1, 16);
    blend.set(t.additive);
    draw_texture_transformed(image.texture, p.color, p.alpha, s.x + p.x, s.y + p.y, t.xscale * size,
                             t.yscale * size, angle, image.xorigin, image.yorigin);
}

template <typename Visit> void for_each_drawn_system(Visit visit) {
    auto& systems = particles_state().systems;
    for (size_t i = 0; i < systems.size(); ++i)
        if (systems[i].exists && systems[i].automatic_draw) visit(int(i), systems[i].depth);
}

} // namespace

void particle_system_draw(int ps) {
    const RParticleSystem* s = particle_system_get(ps);
    if (!s) return;
    const bool interpolation = render_state().interpolation;
    draw_set_interpolation(true);
    {
        // The inner scope ends the BlendSwitch, resetting the blend mode, before interpolation is
        // restored.
        BlendSwitch blend;
        const auto& list = s->particles;
        // Particles are appended at the end and removed in order, so the list runs from oldest to
        // newest; the reverse walk draws the oldest last, on top.
        if (s->old_to_new)
            for (const RParticle& p : list)
                draw_particle(*s, p, blend);
        else
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                draw_particle(*s, *it, blend);
    }
    draw_set_interpolation(interpolation);
}

double particle_highest_depth() {
    double best = kNoParticleDepth;
    for_each_drawn_system([&](int, double depth) {
        if (depth > best) best = depth;
    });
    return best;
}

// With depth 100, a system at 99.995 counts as equal and is skipped, while one at 99.98 can be
// returned.
double particle_next_depth_below(double depth) {
    double best = kNoParticleDepth;
    for_each_drawn_system([&](int, double d) {
        if (d < depth - kDepthTolerance && d > best) best = d;
    });
    return best;
}

void particle_systems_draw_at_depth(double depth) {
    for_each_drawn_system([&](int ps, double d) {
        if (std::abs(d - depth) <= kDepthTolerance) particle_system_draw(ps);
    });
}
