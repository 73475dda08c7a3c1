/*
 * A background thread counts ended steps and acts when the count stops moving for longer than a
 * limit: it either stops the game or calls request_check_in so that code still running on the main
 * thread can look at the window. The step loop raises an atomic counter through step_done, and
 * watch reads it every 100 ms while waiting on a condition variable that the destructor wakes.
 * check_in is the main-thread side; install_stall_check_in installs it once as the check-in hook,
 * and it shows the form only when the player has clicked close.
 */
#include "runner/runtime/stall_watchdog.h"

#include "runner/platform/ui.h"
#include "runner/platform/window.h"
#include "runner/script/executor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::chrono::milliseconds kPollInterval{100};

// On the main thread, inside the stuck code: the player's close click gets an answer.
void check_in() {
    if (!platform::close_requested_while_busy()) return;
    const platform::ErrorChoice choice = platform::ui().error_form(
        "The game is not responding.\r\n\r\nAbort ends the game; Ignore lets it go on.", false);
    if (choice == platform::ErrorChoice::abort) request_game_stop();
}

} // namespace

StallPolicy StallWatchdog::policy_for(bool headless, bool bounded) {
    return headless && bounded ? StallPolicy::stop : StallPolicy::ask_user;
}

// Unset or empty keeps 10000; "30" gives 30000, while "30s", "0" or "90000" keeps 10000.
int StallWatchdog::stop_after_ms() {
    const char* text = std::getenv("RUNNER_STALL_SECONDS");
    if (!text || !*text) return kStopAfterMs;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    // Anything but a whole number of seconds from 1 to a day keeps the default.
    if (*end != '\0' || seconds < 1 || seconds > 86400) return kStopAfterMs;
    return int(seconds * 1000);
}

StallWatchdog::StallWatchdog(StallPolicy policy)
    : m_policy(policy), m_thread([this](std::stop_token stop) { watch(stop); }) {}

StallWatchdog::~StallWatchdog() {
    m_thread.request_stop();
    m_wake.notify_all();
}

void StallWatchdog::watch(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    // The limit, and with it the environment variable, is read once, when the thread starts.
    const int limit_ms = m_policy == StallPolicy::stop ? stop_after_ms() : kAskAfterMs;
    const auto limit = std::chrono::milliseconds(limit_ms);
    uint64_t seen = m_steps.load(std::memory_order_relaxed);
    auto since = Clock::now();
    std::unique_lock lock(m_mutex);
    for (;;) {
        // wait_for returns true once a stop is requested, whether by the destructor's request_stop
        // and notify or found at the next wake-up, so the thread ends without waiting out the
        // interval.
        if (m_wake.wait_for(lock, stop, kPollInterval, [&] { return stop.stop_requested(); }))
            return;
        const uint64_t now_steps = m_steps.load(std::memory_order_relaxed);
        if (now_steps != seen) {
            seen = now_steps;
            since = Clock::now();
            continue;
        }
        if (Clock::now() - since < limit) continue;
        // since is not reset here, so while the step stays stuck request_check_in is called again
        // at every poll.
        if (m_policy == StallPolicy::ask_user) {
            request_check_in();
            continue;
        }
        std::fprintf(stderr, "runner: no step ended for %d seconds: the game is stopped\n",
                     limit_ms / 1000);
        request_game_stop();
        return;
    }
}

void install_stall_check_in() {
    set_check_in_hook(check_in);
}
