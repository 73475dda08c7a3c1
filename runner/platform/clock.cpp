#include "runner/platform/clock.h"

#include "runner/platform/window.h"

#include <algorithm>
#include <ctime>

namespace platform {

namespace {

class RealClock final : public Clock {
  public:
    int64_t now() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    }

    void sleep(int64_t microseconds) override {
        timespec ts{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
        // Restarted after a signal, from the time that was left.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }

    bool is_virtual() const override { return false; }
};

class VirtualClock final : public Clock {
  public:
    int64_t now() override { return m_now; }
    void sleep(int64_t microseconds) override { m_now += std::max<int64_t>(microseconds, 0); }
    bool is_virtual() const override { return true; }

  private:
    int64_t m_now = 0;
};

std::unique_ptr<Clock>& current() {
    static std::unique_ptr<Clock> backend = make_real_clock();
    return backend;
}

int64_t g_base = 0;

// A wait must end within a few tens of microseconds of its target, yet spinning between two
// looks at the clock would keep a core busy: a real clock naps for at most half of what is
// left, which keeps both. The virtual clock jumps straight to the target.
void pause_until(Clock& c, int64_t remaining) {
    if (c.is_virtual())
        c.sleep(remaining);
    else
        c.sleep(std::clamp<int64_t>(remaining / 2, 1, 1000));
}

} // namespace

Clock& clock_backend() {
    return *current();
}

void set_clock_backend(std::unique_ptr<Clock> backend) {
    current() = backend ? std::move(backend) : make_real_clock();
    g_base = current()->now();
}

std::unique_ptr<Clock> make_real_clock() {
    return std::make_unique<RealClock>();
}

std::unique_ptr<Clock> make_virtual_clock() {
    return std::make_unique<VirtualClock>();
}

void clock_reset() {
    g_base = clock_backend().now();
}

int64_t clock_read() {
    return clock_backend().now() - g_base;
}

void clock_wait(int64_t microseconds) {
    if (microseconds <= 0) return;
    Clock& c = clock_backend();
    const int64_t start = c.now();
    const int64_t target = start + microseconds;
    if (microseconds >= 2000) c.sleep((microseconds - 1000) / 1000 * 1000);
    int64_t last = start;
    for (;;) {
        process_messages();
        const int64_t now = c.now();
        if (now >= target || now < last) return;
        last = now;
        pause_until(c, target - now);
    }
}

} // namespace platform
