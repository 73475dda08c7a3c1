/*
 * Makes the ready-made effects out of ordinary particles. effect_create makes sure its system
 * (below or above) and its 35 types exist, and builds an REffectCall with the normalised size and
 * the speed factor. The kind's function then rewrites the parameters of the type for that kind and
 * size, and creates particles. Types are read again at every update and draw, so rewriting one
 * also changes the particles of earlier effects that still use it.
 */
#include "runner/particles/particle_effects.h"

#include "runner/graphics/drawing.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/script/random.h"

#include <cmath>

namespace {

// Wiring installed by the runtime at start-up, not state.
REffectTimingHooks g_timing;

constexpr double kBelowDepth = 100000, kAboveDepth = -100000;
// Types: six for the explosion (two per size), three (one per size) for each kind from the ring
// to the cloud, then one for rain and one for snow.
constexpr int kSizedKinds = 9;
// Slots 0 to 5 are for the explosion and 6 to 32 for the sized kinds, so rain is 6 + 27 = 33, snow
// is 34, and there are 35 types.
constexpr int kRainType = 6 + 3 * kSizedKinds, kSnowType = kRainType + 1;
constexpr int kEffectTypeCount = kSnowType + 1;

// Which parameters an effect sets, in its own terms; f is applied when they are set.
struct REffectSpec {
    int shape = 0;
    double size_min = 0, size_max = 0, size_increment = 0;
    double speed_min = 0, speed_max = 0, speed_increment = 0;
    int life_min = 0, life_max = 0; // before dividing by f
};

// Steps are rounded after dividing by the speed factor: 15 steps at f = 0.5 last 30.
int lifetime(double steps, double f) {
    return int(std::nearbyint(steps / f));
}

double speed_factor() {
    // Without both hooks the factor is 1, the same as at 30 steps a second.
    if (!g_timing.room_speed || !g_timing.frames_per_second) return 1;
    return effect_speed_factor(g_timing.room_speed(), g_timing.frames_per_second());
}

// Recreates the system when the stored id no longer names one, and writes the new id back into the
// effects state; the depth is set only on creation.
int ensure_system(int& id, double depth) {
    if (!particle_system_exists(id)) {
        id = particle_system_create();
        particle_system_get(id)->depth = depth;
    }
    return id;
}

void ensure_types() {
    auto& types = particles_state().effects.types;
    // The whole set is rebuilt when the count is wrong or any single type was destroyed, so that
    // every slot again names an existing type.
    bool complete = types.size() == size_t(kEffectTypeCount);
    for (int t : types)
        complete = complete && particle_type_exists(t);
    if (complete) return;
    types.clear();
    for (int i = 0; i < kEffectTypeCount; ++i)
        types.push_back(particle_type_create());
}

// Valid only after ensure_types, since the slot indexes the id list unchecked.
RParticleType& effect_type(int slot) {
    return *particle_type_get(particles_state().effects.types[size_t(slot)]);
}
int effect_type_id(int slot) {
    return particles_state().effects.types[size_t(slot)];
}

void set_size(RParticleType& t, double min, double max, double increment) {
    t.size_min = min;
    t.size_max = max;
    t.size_increment = increment;
}
void set_speed(RParticleType& t, double min, double max, double increment) {
    t.speed_min = min;
    t.speed_max = max;
    t.speed_increment = increment;
}
void set_life(RParticleType& t, int min, int max) {
    t.life_min = min;
    t.life_max = max;
}
void set_range(double& min, double& max, double a, double b) {
    min = a;
    max = b;
}
void set_alpha(RParticleType& t, double a1, double a2, double a3) {
    t.alpha1 = a1;
    t.alpha2 = a2;
    t.alpha3 = a3;
}
void set_alpha2(RParticleType& t, double a1, double a3) {
    // The middle alpha is the average: 0.6 and 0 give 0.6, 0.3, 0.
    set_alpha(t, a1, (a1 + a3) / 2, a3);
}
void set_shape(RParticleType& t, int shape) {
    t.shape = shape;
    // Clearing the sprite makes the drawing fall back to the built-in shape.
    t.sprite = -1;
}

// Small, medium and large values of one parameter.
struct RBySize {
    double small, medium, large;
    double operator[](int size) const { return size == 0 ? small : size == 2 ? large : medium; }
};

struct REffectCall {
    int system;
    double x, y;
    int size;
    int color;
    double f;
};

void create(const REffectCall& c, int slot, int number, int color) {
    // The colour is passed to particles_create as the colour of each new particle.
    particles_create(c.system, c.x, c.y, effect_type_id(slot), number, color);
}

void explosion(const REffectCall& c) {
    const double f = c.f;
    RParticleType& first = effect_type(c.size * 2);
    set_shape(first, 10);
    const double size = RBySize{0.1, 0.3, 0.4}[c.size];
    set_size(first, size, size, RBySize{0.05, 0.1, 0.2}[c.size] * f);
    set_range(first.angle_min, first.angle_max, 0, 360);
    set_range(first.direction_min, first.direction_max, 0, 360);
    const double speed = RBySize{2, 4, 7}[c.size] * f;
    set_speed(first, speed, speed, RBySize{-0.1, -0.18, -0.2}[c.size] * f);
    set_alpha2(first, 0.6, 0);
    // The second type lives exactly as long as the longest-lived particles of the first, so the
    // single particle of colour 0 made below lasts as long as the longest of the 20 others.
    const int longest = lifetime(RBySize{15, 17, 20}[c.size], f);
    set_life(first, lifetime(RBySize{10, 12, 15}[c.size], f), longest);

    RParticleType& second = effect_type(c.size * 2 + 1);
    set_shape(second, 10);
    set_size(second, size, size, RBySize{0.1, 0.2, 0.4}[c.size] * f);
    set_range(second.angle_min, second.angle_max, 0, 360);
    set_alpha2(second, 0.8, 0);
    set_life(second, longest, longest);

    create(c, c.size * 2, 20, c.color);
    create(c, c.size * 2 + 1, 1, 0);
}

int sized_slot(int kind, int size) {
    // Each kind gets three slots starting at 6: ring (kind 1) medium is 7, and cloud (kind 9)
    // large is 6 + 24 + 2 = 32.
    return 6 + (kind - 1) * 3 + (size == 0 ? 0 : size == 2 ? 2 : 1);
}

void ring(const REffectCall& c, int kind) {
    RParticleType& t = effect_type(sized_slot(kind, c.size));
    set_shape(t, 6);
    const RBySize increments =
        kind == kEffectRing ? RBySize{0.15, 0.25, 0.4} : RBySize{0.2, 0.35, 0.6};
    set_size(t, 0, 0, increments[c.size] * c.f);
    set_alpha2(t, 1, 0);
    set_life(t, lifetime(RBySize{10, 13, 18}[c.size], c.f),
             lifetime(RBySize{12, 15, 20}[c.size], c.f));
    // Only the ellipse flattens its type, and it has slots of its own.
    if (kind == kEffectEllipse) {
        t.xscale = 1;
        t.yscale = 0.5;
    }
    create(c, sized_slot(kind, c.size), 1, c.color);
}

void firework(const REffectCall& c) {
    // One type serves every size: the medium one.
    const int slot = sized_slot(kEffectFirework, 1);
    RParticleType& t = effect_type(slot);
    const double f = c.f;
    set_shape(t, 8);
    set_size(t, 0.1, 0.2, 0);
    set_speed(t, 0.5 * f, RBySize{3, 6, 8}[c.size] * f, 0);
    set_range(t.direction_min, t.direction_max, 0, 360);
    set_alpha2(t, 1, 0.4);
    set_life(t, lifetime(RBySize{15, 20, 30}[c.size], f), lifetime(RBySize{25, 30, 40}[c.size], f));
    t.gravity_amount = RBySize{0.1, 0.15, 0.17}[c.size] * f;
    t.gravity_direction = 270;
    create(c, slot, int(RBySize{75, 150, 250}[c.size]), c.color);
}

void smoke(const REffectCall& c, int kind) {
    const int slot = sized_slot(kind, c.size);
    RParticleType& t = effect_type(slot);
    const double f = c.f;
    set_shape(t, 10);
    set_size(t, RBySize{0.2, 0.4, 0.4}[c.size], RBySize{0.4, 0.7, 1}[c.size], -0.01 * f);
    set_alpha2(t, 0.4, 0);
    const int life = lifetime(RBySize{25, 30, 50}[c.size], f);
    set_life(t, life, life);
    if (kind == kEffectSmokeUp) {
        set_speed(t, RBySize{3, 5, 6}[c.size] * f, RBySize{4, 6, 7}[c.size] * f, 0);
        set_range(t.direction_min, t.direction_max, 90, 90);
    }
    // Each particle is placed at a random offset from about −spread to +spread on each axis around
    // the point, with 6 to 16 particles by size.
    const int spread = int(RBySize{5, 15, 30}[c.size]);
    const int count = int(RBySize{6, 11, 16}[c.size]);
    for (int n = 0; n < count; ++n) {
        const int i = int(random_draw_integer(uint32_t(2 * spread)));
        const int j = int(random_draw_integer(uint32_t(2 * spread)));
        particles_create(c.system, c.x - spread + i, c.y - spread + j, effect_type_id(slot), 1,
                         c.color);
    }
}

// Star, spark and flare: one particle that turns and shrinks.
void single(const REffectCall& c, int kind, int shape) {
    const int slot = sized_slot(kind, c.size);
    RParticleType& t = effect_type(slot);
    set_shape(t, shape);
    const double size = RBySize{0.4, 0.75, 1.2}[c.size];
    // Size and shrink are matched to the life: at f = 1 a medium one goes from 0.75 by 25 × 0.03
    // to exactly 0 as it dies, and the small and large sizes do the same.
    set_size(t, size, size, RBySize{-0.02, -0.03, -0.04}[c.size] * c.f);
    set_range(t.angle_min, t.angle_max, 0, 360);
    const int life = lifetime(RBySize{20, 25, 30}[c.size], c.f);
    set_life(t, life, life);
    create(c, slot, 1, c.color);
}

void cloud(const REffectCall& c) {
    const int slot = sized_slot(kEffectCloud, c.size);
    RParticleType& t = effect_type(slot);
    set_shape(t, 11);
    const double size = RBySize{2, 4, 8}[c.size];
    set_size(t, size, size, 0);
    t.xscale = 1;
    t.yscale = 0.5;
    // The alpha rises from 0 to 0.3 at mid-life and falls back to 0, so the cloud fades in and out
    // over 100 steps at f = 1.
    set_alpha(t, 0, 0.3, 0);
    const int life = lifetime(100, c.f);
    set_life(t, life, life);
    create(c, slot, 1, c.color);
}

// Rain and snow fall over the whole room from just above its top edge.
void weather(const REffectCall& c, bool rain) {
    const int slot = rain ? kRainType : kSnowType;
    RParticleType& t = effect_type(slot);
    const double f = c.f;
    int count = 0;
    if (rain) {
        set_shape(t, 3);
        set_size(t, 0.2, 0.3, 0);
        t.angle_min = t.angle_max = 0;
        t.angle_relative = true;
        set_speed(t, 7 * f, 7 * f, 0);
        set_range(t.direction_min, t.direction_max, 260, 260);
        set_alpha(t, 0.4, 0.4, 0.4);
        // The life lets a drop cross the room at any f: 0.2 × height steps at speed 7 covers 1.4
        // room heights. Snow covers 1.25 to 1.5 room heights at speed 2.5 to 3 over 0.5 × height
        // steps.
        const int life = lifetime(draw_room_height() * 0.2, f);
        set_life(t, life, life);
        count = int(RBySize{2, 5, 9}[c.size]);
    } else {
        set_shape(t, 13);
        set_size(t, 0.1, 0.25, 0);
        set_range(t.angle_min, t.angle_max, 0, 360);
        set_speed(t, 2.5 * f, 3 * f, 0);
        set_range(t.direction_min, t.direction_max, 240, 300);
        t.direction_wiggle = 20;
        set_alpha(t, 0.6, 0.6, 0.6);
        const int life = lifetime(draw_room_height() * 0.5, f);
        set_life(t, life, life);
        count = int(RBySize{1, 3, 7}[c.size]);
    }
    for (int n = 0; n < count; ++n) {
        // Particles start spread over 1.2 room widths and a little above the top edge, and snow is
        // shifted 60 pixels to the left.
        double x = random_draw_real() * 1.2 * draw_room_width();
        const double y = double(random_draw_integer(20)) - 30;
        if (!rain) x -= 60;
        particles_create(c.system, x, y, effect_type_id(slot), 1, c.color);
    }
}

} // namespace

void set_effect_timing_hooks(const REffectTimingHooks& hooks) {
    g_timing = hooks;
}

double effect_speed_factor(int room_speed, int frames_per_second) {
    const double r = room_speed, p = frames_per_second;
    // At room speed 60 reaching 60 frames the ratio is 1, which is below 1.2, so the factor is
    // 30/60 = 0.5. Reaching only 40 frames gives a ratio of 1.5 and a factor of 30/40 = 0.75.
    if (r <= 30 || p <= 30) return 1;
    return r / p < 1.2 ? 30 / r : 30 / p;
}

void effect_create(bool above, int kind, double x, double y, int size, int color) {
    // Because of this guard, the default case below only ever sees rain or snow.
    if (kind < kEffectExplosion || kind > kEffectSnow) return;
    REffectsState& e = particles_state().effects;
    const int system = above ? ensure_system(e.above_system, kAboveDepth)
                             : ensure_system(e.below_system, kBelowDepth);
    ensure_types();
    const REffectCall c{system, x, y, size == 0 ? 0 : size == 2 ? 2 : 1, color, speed_factor()};
    switch (kind) {
    case kEffectExplosion:
        return explosion(c);
    case kEffectRing:
    case kEffectEllipse:
        return ring(c, kind);
    case kEffectFirework:
        return firework(c);
    case kEffectSmoke:
    case kEffectSmokeUp:
        return smoke(c, kind);
    case kEffectStar:
        return single(c, kind, 4);
    case kEffectSpark:
        return single(c, kind, 9);
    case kEffectFlare:
        return single(c, kind, 8);
    case kEffectCloud:
        return cloud(c);
    default:
        return weather(c, kind == kEffectRain);
    }
}

void effect_clear() {
    const REffectsState& e = particles_state().effects;
    // Only the particles are removed; the systems and their ids stay for the next effect, and an
    // id that no longer names a system is passed over.
    for (int ps : {e.below_system, e.above_system})
        if (RParticleSystem* s = particle_system_get(ps)) s->particles.clear();
}
