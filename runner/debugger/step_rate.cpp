#include "runner/debugger/step_rate.h"

#include <cmath>

namespace {

constexpr int64_t kSecond = 1000000;

} // namespace

void StepRate::step_done(int64_t now) {
    // A clock that went back (a new clock) starts the measure over.
    if (!m_times.empty() && now < m_times.back()) m_times.clear();
    m_times.push_back(now);
    while (now - m_times.front() > kSecond)
        m_times.pop_front();
}

int32_t StepRate::shown(int32_t fps) const {
    if (fps > 0 || m_times.size() < 2) return fps;
    const int64_t span = m_times.back() - m_times.front();
    if (span <= 0) return fps;
    return int32_t(std::lround(double(m_times.size() - 1) * kSecond / double(span)));
}
