#pragma once
// Copies of a game in one process, meeting on 127.0.0.1: a port for each test, and pumping
// every copy's network until something holds or a few seconds have passed.
#include "runner/loading/game_data.h"
#include "runner/multiplayer/multiplayer.h"
#include "runner/platform/net.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

namespace peers {

// The identifier every copy in these tests shares.
inline void set_test_game() {
    for (size_t i = 0; i < kGameIdentifierSize; ++i)
        game_info().identifier[i] = static_cast<uint8_t>(0xA0 + i);
}

// A port that was free a moment ago.
inline uint16_t free_port() {
    auto probe = platform::NetHost::open(0);
    return probe ? probe->port() : 0;
}

inline std::string loopback(uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

// Services every copy until done() holds; false after the time-out.
inline bool pump_until(std::initializer_list<Multiplayer*> copies,
                       const std::function<bool()>& done, int timeout_ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        for (Multiplayer* m : copies)
            m->service();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// `joiner` finds the one session at its address and joins it as `name` on a thread of its own,
// while the copies already in the session are serviced here (a host answers queries and
// welcomes players only when serviced). True when it joined.
inline bool join_while_serviced(Multiplayer& joiner, const std::string& name,
                                std::initializer_list<Multiplayer*> serviced) {
    std::atomic<bool> done{false};
    bool joined = false;
    std::thread worker([&] {
        joined = joiner.find_sessions() == 1 && joiner.join_session(0, name);
        done = true;
    });
    while (!done) {
        for (Multiplayer* m : serviced)
            m->service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    return joined;
}

// Services every copy for a while (to let traffic that should not arrive have its chance).
inline void pump_for(std::initializer_list<Multiplayer*> copies, int ms) {
    pump_until(
        copies, [] { return false; }, ms);
}

} // namespace peers
