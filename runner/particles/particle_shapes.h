#pragma once
// The fourteen built-in particle shapes (pixel, disk, square, line, star, circle, ring, sphere,
// flare, spark, explosion, cloud, smoke, snow): 64 × 64 alpha masks computed here and turned
// into white textures with the origin in the middle, made once when the first system appears.
#include <cstdint>
#include <vector>

constexpr int kShapeSize = 64;
constexpr int kShapeOrigin = 32;

// The alpha mask of shape k (0..13), row by row; empty for another k. Made by code from the
// shape's geometry and a fixed hash, never from the game's random generator.
std::vector<uint8_t> builtin_shape_mask(int shape);
// Makes the textures when they are not made yet (nothing happens without a device).
void ensure_builtin_shapes();
// The texture of shape k, -1 when k is outside 0..13 or the texture could not be made.
int builtin_shape_texture(int shape);
