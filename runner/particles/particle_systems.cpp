/*
 * Runs particle systems held in a slot list. particle_system_update ages the particles (with death
 * and step spawning), moves them, applies deflectors, changers and destroyers, and ages their
 * looks; finally each emitter streams. Each step sees the result of the step before it. Every path
 * that adds a particle goes through the kMaxParticlesPerSystem cap, and in spawning and bursts a
 * negative count means one particle with a chance of one in its magnitude.
 */
#include "runner/particles/particle_systems.h"

#include "runner/particles/particle_random.h"
#include "runner/particles/particle_shapes.h"
#include "runner/particles/particle_types.h"
#include "runner/script/random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180;

struct RVector {
    double x = 0, y = 0;
};

// The vector of a length in a direction; y grows downwards, so the angle is counter-clockwise.
RVector vector_of(double length, double direction) {
    // Direction 90 with length 2 gives (0, −2), which is up on the screen.
    return {length * std::cos(direction * kDegrees), -length * std::sin(direction * kDegrees)};
}

// Length and direction back from a vector; the direction in [0, 360).
void from_vector(const RVector& v, double& length, double& direction) {
    if (v.x == 0) {
        // A vertical vector is handled on its own so that it gives exactly 90 or 270; the zero
        // vector gives direction 0 and length 0.
        direction = v.y > 0 ? 270 : v.y < 0 ? 90 : 0;
    } else {
        const double e = std::atan2(v.y, v.x) / kDegrees;
        // atan2 measures clockwise on the screen, so its result is negated: (1, 1) gives e = 45
        // and direction 315, down and to the right, while (−1, −1) gives −135 and direction 135.
        direction = e > 0 ? 360 - e : -e;
        direction = std::fmod(direction, 360.0);
        if (direction < 0) direction += 360;
    }
    length = std::hypot(v.x, v.y);
}

bool type_exists(int type) {
    return particle_type_exists(type);
}

void add_particle(RParticleSystem& system, RParticle&& p) {
    // Beyond the cap a particle is dropped without notice.
    if (system.particles.size() < kMaxParticlesPerSystem) system.particles.push_back(p);
}

void remove_dead(RParticleSystem& system) {
    auto& list = system.particles;
    // remove_if keeps the survivors in their order, and the drawing order depends on it.
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const RParticle& p) { return !p.alive; }),
        list.end());
}

bool inside_rectangle(const RParticleRegion& r, const RParticle& p) {
    return p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}
// Whether the particle lies inside the region's shape; the region is a proper rectangle.
bool inside_shape(const RParticleRegion& r, int32_t shape, const RParticle& p) {
    if (!inside_rectangle(r, p)) return false;
    // The region is mapped to [−1, 1] on both axes, which needs a nonzero width and height; the
    // callers check this with proper().
    const double nx = (p.x - (r.xmin + r.xmax) / 2) * 2 / (r.xmax - r.xmin);
    const double ny = (p.y - (r.ymin + r.ymax) / 2) * 2 / (r.ymax - r.ymin);
    if (shape == kShapeEllipse) return nx * nx + ny * ny <= 1;
    if (shape == kShapeDiamond) return std::abs(nx) + std::abs(ny) <= 1;
    return true;
}
bool proper(const RParticleRegion& r) {
    return r.xmin < r.xmax && r.ymin < r.ymax;
}

// Step 1: ageing, death and step spawning, for the particles present at the start only.
void age_particles(RParticleSystem& system) {
    // The count is taken first so that particles spawned during this loop are not aged until the
    // next update.
    const size_t count = system.particles.size();
    const auto& types = particles_state().types;
    for (size_t i = 0; i < count; ++i) {
        RParticle& p = system.particles[i];
        const RParticleType& t = types[size_t(p.type)];
        ++p.age;
        // The position is copied before spawning because appending may move the list and leave p
        // dangling; p is not read after the spawn.
        const double x = p.x, y = p.y;
        // A particle with lifetime 20 dies on its 20th update and spawns its death particles where
        // it was.
        if (p.age >= p.lifetime) {
            p.alive = false;
            if (t.death_number != 0) particles_spawn(system, x, y, t.death_type, t.death_number);
        } else if (t.step_number != 0) {
            particles_spawn(system, x, y, t.step_type, t.step_number);
        }
    }
    remove_dead(system);
}

// The push of the attractors at the particle: additive pushes change the velocity, the others
// only move the particle this step.
void attract(const RParticleSystem& system, const RParticle& p, RVector& velocity,
             RVector& displacement) {
    for (const RAttractor& a : system.attractors) {
        if (!a.exists || a.force == 0 || a.dist == 0) continue;
        const double dx = a.x - p.x, dy = a.y - p.y, d = std::hypot(dx, dy);
        if (d == 0 || d > a.dist) continue;
        // Dividing by d turns the offset into a push of length force, and the linear and quadratic
        // kinds scale it down with distance. For example, force 2, dist 100 and d 25 give near =
        // 0.75 and a push of 1.5 (linear) or 1.125 (quadratic).
        double scale = a.force / d;
        const double near = (a.dist - d) / a.dist;
        if (a.kind == kForceLinear) scale *= near;
        if (a.kind == kForceQuadratic) scale *= near * near;
        RVector& target = a.additive ? velocity : displacement;
        target.x += dx * scale;
        target.y += dy * scale;
    }
}

// Step 2: speed, direction and angle change, gravity and attractors act, the particle moves.
void move_particles(RParticleSystem& system) {
    const auto& types = particles_state().types;
    const bool attractors = !system.attractors.empty();
    for (RParticle& p : system.particles) {
        const RParticleType& t = types[size_t(p.type)];
        p.xprevious = p.x;
        p.yprevious = p.y;
        p.speed = std::max(p.speed + t.speed_increment, 0.0);
        p.direction += t.direction_increment;
        p.angle += t.angle_increment;
        RVector displacement;
        // The vector round trip runs only when gravity or an attractor is present, since
        // from_vector also brings the direction back into [0, 360).
        if (t.gravity_amount != 0 || attractors) {
            RVector v = vector_of(p.speed, p.direction);
            const RVector g = vector_of(t.gravity_amount, t.gravity_direction);
            v.x += g.x;
            v.y += g.y;
            attract(system, p, v, displacement);
            from_vector(v, p.speed, p.direction);
        }
        // Wiggles change only this step's motion; the stored speed and direction stay without
        // them.
        double speed = p.speed, direction = p.direction;
        if (t.speed_wiggle != 0) speed += t.speed_wiggle * particle_wiggle(p, 4, 20);
        if (t.direction_wiggle != 0) direction += t.direction_wiggle * particle_wiggle(p, 3, 24);
        const RVector step = vector_of(speed, direction);
        p.x += step.x + displacement.x;
        p.y += step.y + displacement.y;
    }
}

// Step 3: particles inside a deflector bounce back and lose speed.
void deflect(RParticleSystem& system) {
    for (const RDeflector& d : system.deflectors) {
        if (!d.exists || !proper(d.region)) continue;
        for (RParticle& p : system.particles) {
            if (!inside_rectangle(d.region, p)) continue;
            if (d.kind == kDeflectHorizontal) {
                // Reflects the direction in the vertical axis (30 becomes 150) and puts the
                // particle as far back before its previous x as it had moved past it.
                p.direction = 180 - p.direction;
                if (p.direction < 0) p.direction += 360;
                p.x = p.xprevious - (p.x - p.xprevious);
            } else {
                // The other kind reflects in the horizontal axis, so 30 becomes 330.
                p.direction = 360 - p.direction;
                p.y = p.yprevious - (p.y - p.yprevious);
            }
            p.speed = std::max(p.speed - d.friction, 0.0);
        }
    }
}

void change_particle(RParticle& p, const RChanger& c) {
    // A fresh particle of type 2 at the same place supplies the new values: all of them, only the
    // looks, or only the motion. In the last two cases the particle keeps its own age and
    // lifetime.
    RParticle made = new_particle(c.type2, p.x, p.y);
    p.type = c.type2;
    if (c.kind == kChangeAll) {
        p = made;
    } else if (c.kind == kChangeShape) {
        p.angle = made.angle;
        p.color = made.color;
        p.alpha = made.alpha;
        p.size = made.size;
        p.subimage_offset = made.subimage_offset;
    } else if (c.kind == kChangeMotion) {
        p.speed = made.speed;
        p.direction = made.direction;
    }
}

// Step 4: particles of type 1 inside a changer become type 2. A changer to a type that does
// not exist changes nothing: particles must never refer to a type that was never made.
void change(RParticleSystem& system) {
    for (const RChanger& c : system.changers) {
        if (!c.exists || !proper(c.region) || !type_exists(c.type2)) continue;
        for (RParticle& p : system.particles)
            if (p.type == c.type1 && inside_shape(c.region, c.shape, p)) change_particle(p, c);
    }
}

// Step 5: destroyers remove the particles inside them; a line has no inside.
void destroy_inside(RParticleSystem& system) {
    for (const RDestroyer& d : system.destroyers) {
        if (!d.exists || !proper(d.region) || d.shape == kShapeLine) continue;
        for (RParticle& p : system.particles)
            if (inside_shape(d.region, d.shape, p)) p.alive = false;
    }
    remove_dead(system);
}

// Step 6: size, colour and alpha follow the age.
void age_looks(RParticleSystem& system) {
    const auto& types = particles_state().types;
    for (RParticle& p : system.particles) {
        const RParticleType& t = types[size_t(p.type)];
        // Size cannot go below 0, however long a negative increment runs.
        p.size = std::max(p.size + t.size_increment, 0.0);
        p.color = aged_color(t, p);
        p.alpha = aged_alpha(t, p);
    }
}

// A point of a burst: u and v in [0, 1] by the emitter's distribution, kept inside its shape.
void burst_point(const REmitter& e, double& u, double& v) {
    for (;;) {
        u = random_by_distribution(0, 1, e.distribution);
        v = random_by_distribution(0, 1, e.distribution);
        // Two folded bells would pile the points into the corners; one coordinate goes linear.
        if (e.distribution == kDistrInvGaussian && e.shape != kShapeLine) {
            if (random_draw_real() < 0.5)
                v = random_draw_real();
            else
                u = random_draw_real();
        }
        const double du = u - 0.5, dv = v - 0.5;
        // Rejection keeps the points inside the shape: for an ellipse, u = v = 0.9 gives 0.16 +
        // 0.16 = 0.32 > 0.25, so the point is drawn again.
        if (e.shape == kShapeEllipse && du * du + dv * dv > 0.25) continue;
        if (e.shape == kShapeDiamond && std::abs(du) + std::abs(dv) > 0.5) continue;
        return;
    }
}

} // namespace

int particle_system_create() {
    // Creation makes the built-in shape textures, if they are not made yet, before any particle of
    // the system can be drawn.
    ensure_builtin_shapes();
    return create_slot(particles_state().systems);
}

void particle_system_destroy(int ps) {
    // The reset drops the particles and all parts; exists is then cleared so that create_slot can
    // reuse the index.
    if (RParticleSystem* s = particle_system_get(ps)) {
        *s = RParticleSystem();
        s->exists = false;
    }
}

bool particle_system_exists(int ps) {
    return particle_system_get(ps) != nullptr;
}

void particle_system_clear(int ps) {
    // Clearing replaces the whole system with a default one, so its depth, emitters and other
    // parts are reset along with its particles.
    if (RParticleSystem* s = particle_system_get(ps)) *s = RParticleSystem();
}

RParticleSystem* particle_system_get(int ps) {
    return existing_slot(particles_state().systems, ps);
}

int particle_count(int ps) {
    const RParticleSystem* s = particle_system_get(ps);
    return s ? int(s->particles.size()) : 0;
}

void particles_create(int ps, double x, double y, int type, int number,
                      std::optional<int32_t> color) {
    RParticleSystem* s = particle_system_get(ps);
    if (!s || !type_exists(type)) return;
    // A number of 0 or below makes nothing here; only spawning and bursts read a negative number
    // as a chance.
    for (int i = 0; i < number && s->particles.size() < kMaxParticlesPerSystem; ++i) {
        RParticle p = new_particle(type, x, y);
        if (color) p.color = *color;
        add_particle(*s, std::move(p));
    }
}

void particles_spawn(RParticleSystem& system, double x, double y, int type, int number) {
    if (!type_exists(type)) return;
    if (number < 0) {
        // A number of −4 makes one particle when the draw with bound 4 returns 0; taking abs in 64
        // bits keeps the smallest int from overflowing.
        if (random_draw_integer(uint32_t(std::abs(int64_t(number)))) == 0)
            add_particle(system, new_particle(type, x, y));
        return;
    }
    for (int i = 0; i < number && system.particles.size() < kMaxParticlesPerSystem; ++i)
        add_particle(system, new_particle(type, x, y));
}

void emitter_burst(RParticleSystem& system, const REmitter& e, int type, int number) {
    if (!type_exists(type)) return;
    int count = number;
    if (number < 0) count = random_draw_integer(uint32_t(std::abs(int64_t(number)))) == 0 ? 1 : 0;
    const RParticleRegion& r = e.region;
    for (int i = 0; i < count && system.particles.size() < kMaxParticlesPerSystem; ++i) {
        double u = 0, v = 0;
        burst_point(e, u, v);
        const double x = r.xmin + u * (r.xmax - r.xmin);
        // A line uses u for both axes, so its points fall on the diagonal from (xmin, ymin) to
        // (xmax, ymax).
        const double y = r.ymin + (e.shape == kShapeLine ? u : v) * (r.ymax - r.ymin);
        add_particle(system, new_particle(type, x, y));
    }
}

void particle_system_update(int ps) {
    RParticleSystem* s = particle_system_get(ps);
    if (!s) return;
    age_particles(*s);
    move_particles(*s);
    // Steps whose parts are absent are skipped. Deflection must follow the move because it
    // reflects about the previous position recorded there.
    if (!s->deflectors.empty()) deflect(*s);
    if (!s->changers.empty()) change(*s);
    if (!s->destroyers.empty()) destroy_inside(*s);
    age_looks(*s);
    // Streams come last, so particles streamed now are not aged or moved until the next update.
    for (const REmitter& e : s->emitters)
        if (e.exists && e.stream_number != 0) emitter_burst(*s, e, e.stream_type, e.stream_number);
}

void particle_systems_update_automatic() {
    auto& systems = particles_state().systems;
    // Systems with automatic_update set are updated in index order.
    for (size_t i = 0; i < systems.size(); ++i)
        if (systems[i].exists && systems[i].automatic_update) particle_system_update(int(i));
}
