// Figures the whole-process benchmarks print about their runs: the median of repeated
// measurements, and the load average, so that a reader can tell under what load they were taken.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace bench {

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The one-minute load average, or -1 where the system does not tell.
inline double load_average() {
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

} // namespace bench
