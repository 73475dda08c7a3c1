#pragma once
// The microsecond clock and the frame wait. A real clock reads the monotonic system clock and
// sleeps; the virtual clock (headless runs) only moves when something waits on it, by exactly
// the time waited, so a headless game runs as fast as the machine allows and deterministically.
#include <cstdint>
#include <memory>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Microseconds on a monotonic scale with an arbitrary origin.
    virtual int64_t now() = 0;
    // Lets `microseconds` pass (> 0): the real clock sleeps, the virtual clock advances.
    virtual void sleep(int64_t microseconds) = 0;
    virtual bool is_virtual() const = 0;
};

// The clock chosen at start-up (real until another is installed).
// (Not named clock(), which would clash with the C library function.)
Clock& clock_backend();
void set_clock_backend(std::unique_ptr<Clock> backend);
std::unique_ptr<Clock> make_real_clock();
std::unique_ptr<Clock> make_virtual_clock();

// The frame clock of the run loop: reset remembers the current time as the base;
// read gives the microseconds since the base.
void clock_reset();
int64_t clock_read();

// Waits `microseconds` (nothing when <= 0), processing window messages meanwhile. Long waits
// sleep through all but the last millisecond, then messages are processed and the clock read
// until the time is reached; a clock seen running backwards ends the wait early.
void clock_wait(int64_t microseconds);

} // namespace platform
