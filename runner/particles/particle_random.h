#pragma once
// Random numbers of the particles, all drawn from the game's shared generator so that a seeded
// game repeats its particles exactly: values by distribution (linear, a bell, an inverse bell).
#include <cstdint>
#include <vector>

// In [min, max] by the distribution; min itself when max is not above min.
double random_by_distribution(double min, double max, int32_t distribution);
inline double random_linear(double min, double max) {
    return random_by_distribution(min, max, 0);
}
