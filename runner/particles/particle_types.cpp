/*
 * Keeps particle types as slots in the shared state and turns a type's settings into a new
 * particle's random start values and its changing colour and alpha. Types are made and found
 * through the slot helpers, so a destroyed type's record stays readable until its slot is reused.
 * new_particle takes its start values from the shared generator, and aged_color and aged_alpha are
 * then applied after each step.
 */
#include "runner/particles/particle_types.h"

#include "runner/graphics/drawing.h"
#include "runner/particles/particle_random.h"
#include "runner/particles/particle_slots.h"
#include "runner/script/random.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t rounded(double v) {
    // Clamping to the int32_t range first keeps the conversion defined for huge or infinite
    // values. nearbyint uses the current rounding mode, so under the default mode 2.5 becomes 2.
    return int32_t(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// A colour channel from its random range; out-of-range values are held to a byte so that they
// cannot spill into the neighbouring channel.
int32_t random_channel(double min, double max) {
    return std::clamp(rounded(random_linear(min, max)), 0, 255);
}

} // namespace

int particle_type_create() {
    return create_slot(particles_state().types);
}

void particle_type_destroy(int type) {
    if (RParticleType* t = particle_type_get(type)) t->exists = false;
}

bool particle_type_exists(int type) {
    return particle_type_get(type) != nullptr;
}

void particle_type_clear(int type) {
    if (RParticleType* t = particle_type_get(type)) *t = RParticleType();
}

RParticleType* particle_type_get(int type) {
    return existing_slot(particles_state().types, type);
}

void particle_type_set_colors(int type, ParticleColorKind kind, const double* values, int count) {
    RParticleType* t = particle_type_get(type);
    if (!t) return;
    t->color_kind = kind;
    // At most six values are read, one for each entry of colors, and later entries keep their old
    // values; values must hold at least min(count, 6) numbers.
    for (int i = 0; i < count && i < 6; ++i)
        t->colors[size_t(i)] = rounded(values[i]);
}

void particle_type_set_alpha(int type, double a1, double a2, double a3) {
    if (RParticleType* t = particle_type_get(type)) {
        t->alpha1 = a1;
        t->alpha2 = a2;
        t->alpha3 = a3;
    }
}

int32_t start_color(const RParticleType& t) {
    const auto& c = t.colors;
    switch (t.color_kind) {
    case kColorRandomRgb: {
        const int32_t r = random_channel(c[0], c[1]), g = random_channel(c[2], c[3]);
        // Red takes the low byte, green the next and blue the third: r 255, g 0, b 0 gives 255.
        return r | g << 8 | random_channel(c[4], c[5]) << 16;
    }
    case kColorRandomHsv: {
        const double h = rounded(random_linear(c[0], c[1]));
        const double s = rounded(random_linear(c[2], c[3]));
        return make_color_hsv(h, s, rounded(random_linear(c[4], c[5])));
    }
    case kColorRandomMix:
        // A random fraction picks a point between the two colours.
        return merge_color(rounded(c[0]), rounded(c[1]), random_draw_real());
    default:
        return rounded(c[0]);
    }
}

int32_t aged_color(const RParticleType& t, const RParticle& p) {
    // A particle of age 0, or one without a lifetime, gets start_color, which draws anew for the
    // random kinds.
    if (p.age <= 0 || p.lifetime <= 0) return start_color(t);
    const auto& c = t.colors;
    const double life = double(p.age) / p.lifetime;
    if (t.color_kind == kColorTwo)
        return merge_color(rounded(c[0]), rounded(c[1]), std::min(life, 1.0));
    if (t.color_kind != kColorThree) return p.color;
    const double e = std::min(2 * life, 2.0);
    // Age 75 of 100 gives e 1.5, so colours 2 and 3 merge at 0.5.
    return e >= 1 ? merge_color(rounded(c[1]), rounded(c[2]), e - 1)
                  : merge_color(rounded(c[0]), rounded(c[1]), e);
}

double aged_alpha(const RParticleType& t, const RParticle& p) {
    // e runs from 0 to 2 over the life. A lifetime of 0 or less gives e 1, which is alpha2.
    const double e = p.lifetime <= 0 ? 1 : 2.0 * p.age / p.lifetime;
    return e < 1 ? (1 - e) * t.alpha1 + e * t.alpha2 : (2 - e) * t.alpha2 + (e - 1) * t.alpha3;
}

RParticle new_particle(int type, double x, double y) {
    // The index is not checked here.
    const RParticleType& t = particles_state().types[size_t(type)];
    RParticle p;
    p.type = type;
    p.x = p.xprevious = x;
    p.y = p.yprevious = y;
    p.speed = random_linear(t.speed_min, t.speed_max);
    p.direction = random_linear(t.direction_min, t.direction_max);
    p.angle = random_linear(t.angle_min, t.angle_max);
    p.lifetime = rounded(random_linear(t.life_min, t.life_max));
    p.color = start_color(t);
    p.alpha = t.alpha1;
    p.size = random_linear(t.size_min, t.size_max);
    p.subimage_offset = t.random_subimage ? int32_t(random_draw_integer(10000)) : 0;
    p.seed = int32_t(random_draw_integer(100000));
    return p;
}

double particle_wiggle(const RParticle& p, int k, int period) {
    int64_t n = (int64_t(p.age) + int64_t(k) * p.seed) % period;
    // % keeps the sign of a negative left side; adding period brings n into 0 to period-1.
    // Example: age 2, k 1, seed 5, period 4 gives n 3, t 3 and a wiggle of 0.
    if (n < 0) n += period;
    const double t = 4.0 * double(n) / period;
    return (t <= 2 ? t : 4 - t) - 1;
}
