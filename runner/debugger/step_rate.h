#pragma once
// The frame rate the debugger's status bar shows. The game's `fps` counts the frames of whole
// seconds only, so it reads 0 for the first second of every run of the step loop (at the start
// and again after each pause), which in a short run is all of it. Until the loop has counted
// a whole second, the panel shows the rate of the steps of the last second instead, measured on
// the frame clock (the virtual one in headless runs).
#include <cstdint>
#include <deque>

class StepRate {
  public:
    // A step ended at `now` microseconds.
    void step_done(int64_t now);
    // The game's `fps` when it has counted a whole second, else the rate of the steps of the
    // last second; 0 before two steps are known.
    int32_t shown(int32_t fps) const;
    void reset() { m_times.clear(); }

  private:
    std::deque<int64_t> m_times; // ends of the steps within the last second, oldest first
};
