#pragma once
// The mutable state of the particle subsystem: the particle types, the particle systems with
// their particles and their elements (emitters, attractors, destroyers, deflectors, changers),
// the textures of the built-in shapes and the two systems and the types of the ready-made
// effects. Types and systems outlive rooms and restarts; only reset() (program start, tests)
// removes them.
#include <array>
#include <cstdint>
#include <vector>

// How one particle looks and behaves. A destroyed type keeps its fields (exists is false), so
// particles made before the destruction still find their record until the slot is reused.
struct RParticleType {
    bool exists = true;
    int32_t sprite = -1; // -1: the built-in shape
    bool animate = true, stretch = false, random_subimage = false;
    int32_t shape = 0;
    double size_min = 1, size_max = 1, size_increment = 0, size_wiggle = 0;
    double xscale = 1, yscale = 1;
    int32_t life_min = 100, life_max = 100;
    int32_t death_type = 0, death_number = 0;
    int32_t step_type = 0, step_number = 0;
    double speed_min = 0, speed_max = 0, speed_increment = 0, speed_wiggle = 0;
    double direction_min = 0, direction_max = 0, direction_increment = 0, direction_wiggle = 0;
    double gravity_amount = 0, gravity_direction = 270;
    double angle_min = 0, angle_max = 0, angle_increment = 0, angle_wiggle = 0;
    bool angle_relative = false;
    int32_t color_kind = 0;
    std::array<double, 6> colors = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    double alpha1 = 1, alpha2 = 1, alpha3 = 1;
    bool additive = false;
};

// Colour kinds of a type (which colour values mean what).
enum ParticleColorKind : int32_t {
    kColorOne = 0,
    kColorTwo = 1,
    kColorThree = 2,
    kColorRandomRgb = 3,
    kColorRandomHsv = 4,
    kColorRandomMix = 5,
};

// One live particle; x and y are relative to the system's position.
struct RParticle {
    bool alive = true;
    int32_t type = 0;
    int32_t age = 0, lifetime = 0;
    double x = 0, y = 0, xprevious = 0, yprevious = 0;
    double speed = 0, direction = 0, angle = 0;
    int32_t color = 0xFFFFFF;
    double alpha = 1, size = 1;
    int32_t subimage_offset = 0;
    int32_t seed = 0;
};

// Region shapes of emitters, destroyers and changers.
enum RegionShape : int32_t {
    kShapeRectangle = 0,
    kShapeEllipse = 1,
    kShapeDiamond = 2,
    kShapeLine = 3
};
enum Distribution : int32_t { kDistrLinear = 0, kDistrGaussian = 1, kDistrInvGaussian = 2 };
enum ForceKind : int32_t { kForceConstant = 0, kForceLinear = 1, kForceQuadratic = 2 };
enum DeflectKind : int32_t { kDeflectVertical = 0, kDeflectHorizontal = 1 };
enum ChangeKind : int32_t { kChangeAll = 0, kChangeShape = 1, kChangeMotion = 2 };

struct RParticleRegion {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

struct REmitter {
    bool exists = true;
    int32_t stream_number = 0;
    RParticleRegion region;
    int32_t distribution = kDistrLinear;
    int32_t shape = kShapeRectangle;
    int32_t stream_type = 0;
};

struct RAttractor {
    bool exists = true;
    double x = 0, y = 0, force = 0, dist = 0;
    int32_t kind = kForceConstant;
    bool additive = true;
};

struct RDestroyer {
    bool exists = true;
    RParticleRegion region;
    int32_t shape = kShapeRectangle;
};

struct RDeflector {
    bool exists = true;
    RParticleRegion region;
    int32_t kind = kDeflectVertical;
    double friction = 0;
};

struct RChanger {
    bool exists = true;
    RParticleRegion region;
    int32_t shape = kShapeRectangle;
    int32_t type1 = -1, type2 = -1;
    int32_t kind = kChangeAll;
};

struct RParticleSystem {
    bool exists = true;
    std::vector<RParticle> particles;
    std::vector<REmitter> emitters;
    std::vector<RAttractor> attractors;
    std::vector<RDestroyer> destroyers;
    std::vector<RDeflector> deflectors;
    std::vector<RChanger> changers;
    bool old_to_new = true;
    double depth = 0;
    double x = 0, y = 0;
    bool automatic_update = true, automatic_draw = true;
};

constexpr int kBuiltinShapeCount = 14;

// The ready-made effects: two systems and their types, made on the first effect.
struct REffectsState {
    int below_system = -1, above_system = -1;
    std::vector<int> types; // empty until the first effect
};

// The particle system of the particle actions with the types and emitters they address by
// number (0 to 15); an id is -1 until its first use.
constexpr int kActionParticleSlots = 16;
struct RActionParticles {
    int system = -1;
    std::array<int, kActionParticleSlots> types, emitters;
    RActionParticles() {
        types.fill(-1);
        emitters.fill(-1);
    }
};

struct RParticlesState {
    std::vector<RParticleType> types;
    std::vector<RParticleSystem> systems;
    // Texture of each built-in shape, -1 until made (or when the device could not make it).
    std::array<int, kBuiltinShapeCount> shape_textures{};
    bool shapes_made = false;
    REffectsState effects;
    RActionParticles actions;

    RParticlesState();
    // Removes every type and system and frees the shape textures: the state at start-up.
    void reset();
};
RParticlesState& particles_state();
