#include "runner/script/random.h"

#include "runner/script/script_state.h"

#include <chrono>

namespace {

// One step of the generator; every draw advances the seed exactly once.
uint32_t next_seed() {
    uint32_t& seed = random_seed();
    seed = seed * 134775813u + 1u;
    return seed;
}

} // namespace

uint32_t& random_seed() {
    return script_state().random_seed;
}

double random_draw_real() {
    return next_seed() / 4294967296.0;
}

uint32_t random_draw_integer(uint32_t n) {
    return static_cast<uint32_t>((static_cast<uint64_t>(next_seed()) * n) >> 32);
}

void randomize_seed() {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    random_seed() = static_cast<uint32_t>(ticks);
}
