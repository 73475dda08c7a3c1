#pragma once
// The one random generator shared by everything that draws random numbers: a linear
// congruential generator whose 32-bit seed games can read and set (random_get_seed,
// random_set_seed), so that a seeded game repeats its choices exactly.
#include <cstdint>

uint32_t& random_seed();
double random_draw_real();                // in [0, 1)
uint32_t random_draw_integer(uint32_t n); // in 0 .. n-1
void randomize_seed();                    // from the high-resolution counter
