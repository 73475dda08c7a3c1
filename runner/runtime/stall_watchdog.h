#pragma once
// The watchdog of a running game: a thread that notices when no step has ended for a while,
// which means the game's code is stuck (an endless loop). A bounded headless run (--frames)
// is then stopped, so a test can never hang; on a desktop the code is asked to look at the
// window, and a click on its close button offers the player to end the game.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

enum class StallPolicy {
    stop,     // end the game after kStopAfter without a step
    ask_user, // after kAskAfter without a step, let the player end it from the close button
};

class StallWatchdog {
  public:
    // A headless run bounded by --frames stops a stuck game; any other run asks the player.
    static StallPolicy policy_for(bool headless, bool bounded);
    explicit StallWatchdog(StallPolicy policy);
    ~StallWatchdog();
    StallWatchdog(const StallWatchdog&) = delete;
    StallWatchdog& operator=(const StallWatchdog&) = delete;
    // Called by the step loop after every step.
    void step_done() { m_steps.fetch_add(1, std::memory_order_relaxed); }

    // A stuck headless step gets this long: far more than any real step takes.
    static constexpr int kStopAfterMs = 10000;
    // How long a bounded headless run waits before stopping: kStopAfterMs, or the whole
    // seconds in RUNNER_STALL_SECONDS (a step under a profiler can take far longer).
    static int stop_after_ms();
    // The player is asked after this long: long enough that a slow step is not taken for a
    // stuck one.
    static constexpr int kAskAfterMs = 3000;

  private:
    void watch(std::stop_token stop);

    StallPolicy m_policy;
    std::atomic<uint64_t> m_steps{0};
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread; // last: starts after the members it reads
};

// Installs the check-in of running code: looks at the window and, when the player asked to
// close it, offers to end the game. Called once at start-up.
void install_stall_check_in();
