#include "runner/particles/particle_random.h"

#include "runner/particles/particles_state.h"
#include "runner/script/random.h"

#include <cmath>

namespace {

// A normal variate in standard deviations, cut at three: rejection sampling of the bell.
double bell() {
    for (;;) {
        const double g = 6 * (random_draw_real() - 0.5);
        if (random_draw_real() < std::exp(-g * g / 2)) return g;
    }
}

} // namespace

double random_by_distribution(double min, double max, int32_t distribution) {
    if (!(max > min)) return min;
    switch (distribution) {
    case kDistrGaussian:
        return min + (max - min) * (bell() + 3) / 6;
    case kDistrInvGaussian: {
        // Folding the bell moves its middle to both ends.
        const double g = bell();
        return min + (max - min) * (g >= 0 ? g : g + 6) / 6;
    }
    default:
        return min + random_draw_real() * (max - min);
    }
}
