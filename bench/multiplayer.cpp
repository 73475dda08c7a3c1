// Guaranteed messages between two copies of a game on 127.0.0.1: 100,000 messages of one real
// each, sent and read by the game language (mplay_message_send_guaranteed and
// mplay_message_receive), against a plain pair of ENet hosts in C++ sending the same 8-byte
// packets on a reliable channel. Both sides run in this one thread with the same schedule:
// batches of 1000 sends, then the two ends serviced until the batch has arrived. The mean round
// trip of one message and its answer is measured the same way on both sides.
//
//   bench_multiplayer [n]        (n defaults to 100000)
//
// Rates are in processor time of the best of five runs per side, taken in turn.
#include "runner/builtins.h"
#include "runner/loading/game_data.h"
#include "runner/multiplayer/multiplayer_state.h"
#include "runner/script/compiled_code.h"
#include "runner/script/instance.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 1000;
constexpr int kRoundTrips = 2000;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// --- the plain pair ---

struct PlainPair {
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* to_server = nullptr;
    ENetPeer* to_client = nullptr;

    explicit PlainPair(uint16_t port) {
        ENetAddress address{ENET_HOST_ANY, port};
        server = enet_host_create(&address, 64, 2, 0, 0);
        client = enet_host_create(nullptr, 64, 2, 0, 0);
        enet_address_set_host(&address, "127.0.0.1");
        to_server = enet_host_connect(client, &address, 2, 0);
        while (!to_client || to_server->state != ENET_PEER_STATE_CONNECTED) {
            ENetEvent e;
            if (enet_host_service(server, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT)
                to_client = e.peer;
            enet_host_service(client, &e, 1);
        }
    }
    ~PlainPair() {
        enet_host_destroy(client);
        enet_host_destroy(server);
    }

    static void send(ENetPeer* peer, double value) {
        enet_peer_send(peer, 0,
                       enet_packet_create(&value, sizeof value, ENET_PACKET_FLAG_RELIABLE));
    }
    // Services both hosts once; the sum of the values that reached `at`.
    double take(ENetHost* at, ENetHost* other, int& count) {
        ENetEvent e;
        double sum = 0;
        enet_host_service(other, &e, 0);
        while (enet_host_service(at, &e, 0) > 0) {
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            double v;
            std::memcpy(&v, e.packet->data, sizeof v);
            sum += v;
            ++count;
            enet_packet_destroy(e.packet);
        }
        return sum;
    }

    double stream(int n) {
        int received = 0;
        double sum = 0;
        for (int sent = 0; sent < n;) {
            for (int i = 0; i < kBatch && sent < n; ++i)
                send(to_server, sent++);
            while (received < sent)
                sum += take(server, client, received);
        }
        return sum;
    }

    void round_trips(int n) {
        for (int i = 0; i < n; ++i) {
            int got = 0;
            send(to_server, i);
            while (got == 0)
                take(server, client, got);
            got = 0;
            send(to_client, i);
            while (got == 0)
                take(client, server, got);
        }
    }
};

// --- two copies of a game through the language ---

RValue run(CCode& code) {
    CInstance self;
    RValue result;
    execute_code(&self, &self, code, result);
    return result;
}

struct GamePair {
    Multiplayer& host = multiplayer_state().own;
    Multiplayer guest;
    CCode send_batch{"var i, k; k = min(" + std::to_string(kBatch) +
                         ", global.total - global.sent); for (i = 0; i < k; i += 1) "
                         "mplay_message_send_guaranteed(0, 1, global.sent + i); "
                         "global.sent += k; return global.sent;",
                     false};
    CCode drain{"var n, s; n = 0; s = 0; while (mplay_message_receive(0)) "
                "{ s += mplay_message_value(); n += 1 } global.got += n; return s;",
                false};
    CCode ping{"mplay_message_send_guaranteed(0, 2, 1);", false};
    CCode wait{"return mplay_message_receive(0);", false};

    explicit GamePair(uint16_t port) {
        const std::string address = "127.0.0.1:" + std::to_string(port);
        host.init_tcpip(address);
        host.create_session("bench", 0, "host");
        guest.init_tcpip(address);
        bool done = false;
        std::thread t([&] {
            guest.find_sessions();
            guest.join_session(0, "guest");
            done = true;
        });
        while (!done)
            host.service();
        t.join();
        for (CCode* c : {&send_batch, &drain, &ping, &wait})
            c->compile();
    }

    void use(Multiplayer& copy) { multiplayer_state().active = &copy; }

    double stream(int n) {
        CCode init{"global.sent = 0; global.got = 0; global.total = " + std::to_string(n), false};
        init.compile();
        run(init);
        CCode got{"return global.got", false};
        got.compile();
        double sum = 0;
        for (double sent = 0; sent < n;) {
            use(guest);
            sent = run(send_batch).real();
            use(host);
            while (run(got).real() < sent) {
                guest.service();
                sum += run(drain).real();
            }
        }
        return sum;
    }

    void round_trips(int n) {
        for (int i = 0; i < n; ++i) {
            use(guest);
            run(ping);
            use(host);
            do
                guest.service();
            while (run(wait).real() == 0);
            run(ping);
            use(guest);
            do
                host.service();
            while (run(wait).real() == 0);
        }
        use(host);
    }
};

uint16_t free_port() {
    auto probe = platform::NetHost::open(0);
    return probe ? probe->port() : 0;
}

// Processor time of this process (socket calls included): a busy machine stretches the wall
// clock of either side unevenly, the work done much less.
double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs of each side, taken in turn; the best counts.
constexpr int kRuns = 5;

struct Figures {
    double rate = 0;       // messages per second, best run
    double round_trip = 0; // microseconds of wall time, mean of the best run
};

template <class Pair> void measure_once(Pair& pair, int n, Figures& best) {
    const double start = cpu_seconds();
    const double sum = pair.stream(n);
    best.rate = std::max(best.rate, n / (cpu_seconds() - start));
    if (sum != double(n) * (n - 1) / 2) std::printf("  (the sum of the values is wrong)\n");
    const auto wall = Clock::now();
    pair.round_trips(kRoundTrips);
    const double rtt = seconds_since(wall) / kRoundTrips * 1e6;
    best.round_trip = best.round_trip == 0 ? rtt : std::min(best.round_trip, rtt);
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    register_builtins();
    for (size_t i = 0; i < kGameIdentifierSize; ++i)
        game_info().identifier[i] = static_cast<uint8_t>(i * 11);
    PlainPair plain(free_port());
    GamePair game(free_port());
    Figures p, g;
    for (int run = 0; run < kRuns; ++run) {
        measure_once(plain, n, p);
        measure_once(game, n, g);
    }
    std::printf("%d guaranteed messages of one real on 127.0.0.1\n", n);
    std::printf("  plain ENet pair (C++):   %10.0f messages/s   round trip %7.1f us\n", p.rate,
                p.round_trip);
    std::printf("  game language (mplay_*): %10.0f messages/s   round trip %7.1f us\n", g.rate,
                g.round_trip);
    std::printf("  rate ratio language / plain: %.2f (goal: at least 0.70)\n", g.rate / p.rate);
    return 0;
}
