/*
 * Keeps one run's frame timing in a single file-local record. Enabling resets the record. Each
 * frame end counts warm-up frames until kFrameTimesWarmup is reached and then starts the clock.
 * Marks add the time since the previous mark to logic, draw or present, and the last frame stops
 * the clock. The report divides each total by the number of measured frames. Marks outside that
 * window add nothing.
 */
#include "runner/runtime/frame_times.h"

#include "runner/platform/device.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// Wiring of one unattended run, set from the command line; not state of a game.
struct RFrameTimes {
    bool enabled = false;
    bool measuring = false; // the warm-up is over and the last frame not yet reached
    bool done = false;
    int64_t frames_seen = 0;
    int64_t frames_measured = 0;
    // start and end bound the measured span; last_mark is where the next mark's interval begins.
    Clock::time_point start, last_mark, end;
    Clock::duration parts[3]{};
};

RFrameTimes g_times;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

void frame_times_enable() {
    g_times = RFrameTimes{};
    g_times.enabled = true;
}

void frame_times_mark(FramePart part) {
    if (!g_times.measuring) return;
    const Clock::time_point now = Clock::now();
    // parts is indexed by the enum's value (logic 0, draw 1, present 2), so its three slots follow
    // the enum's order.
    g_times.parts[int(part)] += now - g_times.last_mark;
    g_times.last_mark = now;
}

void frame_times_frame_end(bool last) {
    if (!g_times.enabled || g_times.done) return;
    if (g_times.measuring) {
        ++g_times.frames_measured;
        if (last) {
            device::finish();
            // The mark is taken while measuring is still on and after device::finish, so the wait
            // for the device lands in present and end equals that mark.
            frame_times_mark(FramePart::present);
            g_times.end = g_times.last_mark;
            g_times.measuring = false;
            g_times.done = true;
        }
        return;
    }
    // With a warm-up of 30, the clock starts at the end of frame 30 and frame 31 is the first
    // measured; if frame 30 is also the last, the clock never starts.
    if (++g_times.frames_seen == kFrameTimesWarmup && !last) {
        device::finish();
        g_times.measuring = true;
        g_times.start = g_times.last_mark = Clock::now();
    }
}

void frame_times_report() {
    if (!g_times.enabled) return;
    if (!g_times.done || g_times.frames_measured == 0) {
        std::printf("runner frame_times: no frame measured (give --frames more than %lld)\n",
                    static_cast<long long>(kFrameTimesWarmup + 1));
        return;
    }
    const double n = double(g_times.frames_measured);
    std::printf("runner frame_times frames=%lld ms_per_frame=%.3f logic_ms=%.3f draw_ms=%.3f "
                "present_ms=%.3f\n",
                static_cast<long long>(g_times.frames_measured),
                ms(g_times.end - g_times.start) / n, ms(g_times.parts[int(FramePart::logic)]) / n,
                ms(g_times.parts[int(FramePart::draw)]) / n,
                ms(g_times.parts[int(FramePart::present)]) / n);
    std::fflush(stdout);
}
