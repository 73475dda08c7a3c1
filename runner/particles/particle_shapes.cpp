#include "runner/particles/particle_shapes.h"

#include "runner/graphics/textures.h"
#include "runner/particles/particles_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSubsamples = 4; // per axis, so hard edges come out smooth

// A point of the mask: x, y from the centre in pixels, r the distance, a the angle.
struct RPoint {
    double x, y, r, a;
};

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
double soft(double r, double radius) {
    return clamp01(1 - r / radius);
}
// A repeatable value noise over the plane, in [0, 1]: a hash of the lattice corners blended.
double lattice(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double noise(double x, double y) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double top = lattice(ix, iy) * (1 - fx) + lattice(ix + 1, iy) * fx;
    const double bottom = lattice(ix, iy + 1) * (1 - fx) + lattice(ix + 1, iy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}
double turbulence(const RPoint& p, double scale) {
    return 0.6 * noise(p.x / scale + 8, p.y / scale + 8) +
           0.4 * noise(p.x / (scale / 2) + 20, p.y / (scale / 2) + 20);
}
// Distance from the centre line of a thin arm in direction `angle`.
double off_arm(const RPoint& p, double angle) {
    return std::abs(-p.x * std::sin(angle) + p.y * std::cos(angle));
}
bool along_arm(const RPoint& p, double angle) {
    return p.x * std::cos(angle) + p.y * std::sin(angle) >= 0;
}

double star(const RPoint& p) {
    // Five points: the outline radius swings between 30 and 12 with the angle.
    const double sector = 2 * kPi / 5;
    const double a = std::fmod(p.a + kPi / 2 + 4 * kPi, sector) / sector;
    const double edge = 12 + 18 * std::abs(1 - 2 * a);
    return p.r <= edge ? 1 : 0;
}
double flare(const RPoint& p) {
    const double glow = std::pow(soft(p.r, 31), 3);
    const double rays =
        std::max(soft(std::abs(p.x), 1.5), soft(std::abs(p.y), 1.5)) * soft(p.r, 31);
    return clamp01(glow + rays);
}
double spark(const RPoint& p) {
    const double core = std::pow(soft(p.r, 10), 2);
    double rays = 0;
    for (int k = 0; k < 4; ++k)
        rays = std::max(rays, soft(off_arm(p, k * kPi / 4), 1.2) * std::pow(soft(p.r, 31), 2));
    return clamp01(core + rays);
}
double snow(const RPoint& p) {
    double v = soft(p.r, 5);
    for (int k = 0; k < 6; ++k) {
        const double angle = k * kPi / 3;
        if (along_arm(p, angle) && p.r <= 28) v = std::max(v, soft(off_arm(p, angle), 2));
    }
    return v;
}
double cloud(const RPoint& p) {
    // Lumps around the middle, softened by noise.
    static constexpr double kLumps[][3] = {
        {-12, 4, 14}, {10, 6, 15}, {0, -6, 16}, {-4, 12, 12}, {16, -4, 10}};
    double v = 0;
    for (const auto& l : kLumps)
        v = std::max(v, soft(std::hypot(p.x - l[0], p.y - l[1]), l[2]));
    return clamp01(std::sqrt(v) * (0.7 + 0.3 * turbulence(p, 10)));
}

// The alpha of shape k at one point, in [0, 1].
double shape_alpha(int k, const RPoint& p) {
    switch (k) {
    case 0: // pixel
        return std::abs(p.x) <= 1 && std::abs(p.y) <= 1 ? 1 : 0;
    case 1: // disk
        return p.r <= 30 ? 1 : 0;
    case 2: // square
        return std::abs(p.x) <= 29 && std::abs(p.y) <= 29 ? 1 : 0;
    case 3: // line, along the x axis so that it can follow a direction
        return std::abs(p.y) <= 1.5 ? soft(std::abs(p.x), 32) * 0.5 + 0.5 : 0;
    case 4:
        return star(p);
    case 5: // circle
        return std::abs(p.r - 28) <= 1.5 ? 1 : 0;
    case 6: // ring: soft on both sides
        return std::pow(soft(std::abs(p.r - 22), 8), 1.5);
    case 7: // sphere: opaque in the middle, thinning towards the rim
        return p.r <= 30 ? std::sqrt(1 - (p.r / 30) * (p.r / 30)) : 0;
    case 8:
        return flare(p);
    case 9:
        return spark(p);
    case 10: // explosion: a blob whose edge is torn by noise
        return clamp01(soft(p.r, 30) * 1.6 * (0.45 + 0.55 * turbulence(p, 8)));
    case 11:
        return cloud(p);
    case 12: // smoke: fainter and softer than the explosion
        return clamp01(std::pow(soft(p.r, 31), 1.5) * (0.3 + 0.7 * turbulence(p, 12)));
    case 13:
        return snow(p);
    default:
        return 0;
    }
}

} // namespace

std::vector<uint8_t> builtin_shape_mask(int shape) {
    if (shape < 0 || shape >= kBuiltinShapeCount) return {};
    std::vector<uint8_t> mask(size_t(kShapeSize * kShapeSize));
    const double centre = kShapeSize / 2.0;
    for (int y = 0; y < kShapeSize; ++y)
        for (int x = 0; x < kShapeSize; ++x) {
            double sum = 0;
            for (int sy = 0; sy < kSubsamples; ++sy)
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    const double px = x + (sx + 0.5) / kSubsamples - centre;
                    const double py = y + (sy + 0.5) / kSubsamples - centre;
                    sum += shape_alpha(shape, {px, py, std::hypot(px, py), std::atan2(py, px)});
                }
            const double a = sum / (kSubsamples * kSubsamples);
            mask[size_t(y * kShapeSize + x)] = uint8_t(std::lround(a * 255));
        }
    return mask;
}

void ensure_builtin_shapes() {
    RParticlesState& s = particles_state();
    if (s.shapes_made) return;
    s.shapes_made = true;
    for (int k = 0; k < kBuiltinShapeCount; ++k) {
        const std::vector<uint8_t> mask = builtin_shape_mask(k);
        s.shape_textures[size_t(k)] = texture_from_alpha(kShapeSize, kShapeSize, mask.data());
    }
}

int builtin_shape_texture(int shape) {
    if (shape < 0 || shape >= kBuiltinShapeCount) return -1;
    ensure_builtin_shapes();
    return particles_state().shape_textures[size_t(shape)];
}
