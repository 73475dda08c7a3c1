// Datagrams from a plain UDP socket that are not ours, or claim to be and do not parse: each is
// refused and counted, nothing is queued, and the session goes on.
#include "peers.h"
#include "runner/multiplayer/wire_format.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sends each datagram to 127.0.0.1:port from a socket of its own.
void send_raw(uint16_t port, const std::vector<std::vector<uint8_t>>& datagrams) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const auto& d : datagrams)
        sendto(s, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    close(s);
}

TEST(Garbage, EveryBadDatagramIsRefusedCountedAndTheGameGoesOn) {
    peers::set_test_game();
    const uint16_t port = peers::free_port();
    Multiplayer host;
    ASSERT_TRUE(host.init_tcpip(peers::loopback(port)));
    ASSERT_TRUE(host.create_session("arena", 0, "hana"));

    std::vector<std::vector<uint8_t>> bad;
    // Random bytes whose first twelve bits name no connection of the host (the connection
    // protocol keeps its peer number there; 0xFFF would be a connection request).
    std::mt19937 random(24);
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> d(1 + random() % 1200);
        for (uint8_t& b : d)
            b = static_cast<uint8_t>(random());
        if (d.size() > 1) d[0] = static_cast<uint8_t>(0x08 | (d[0] & 0xF0));
        bad.push_back(d);
    }
    const PacketWriter query(game_info().identifier, PacketType::query, 0);
    const std::vector<uint8_t>& q = query.bytes();
    bad.push_back({q.begin(), q.begin() + 4});  // our magic, nothing after it
    bad.push_back({q.begin(), q.begin() + 20}); // a truncated header
    GameIdentifier other = game_info().identifier;
    other[0] ^= 0xFF;
    bad.push_back(PacketWriter(other, PacketType::query, 0).bytes()); // another game
    PacketWriter answer(game_info().identifier, PacketType::answer, 0);
    answer.i32(1 << 30); // a session name longer than the datagram
    bad.push_back(answer.bytes());
    PacketWriter payload(game_info().identifier, PacketType::payload, 0);
    payload.i32(0); // a payload outside any connection
    bad.push_back(payload.bytes());

    send_raw(port, bad);
    const uint64_t expected = bad.size();
    EXPECT_TRUE(peers::pump_until({&host}, [&] { return host.refused_packets() >= expected; }));
    EXPECT_EQ(host.refused_packets(), expected);
    EXPECT_EQ(host.message_count(0), 0);

    // The host still answers and welcomes a player.
    Multiplayer guest;
    ASSERT_TRUE(guest.init_tcpip(peers::loopback(port)));
    const bool joined = peers::join_while_serviced(guest, "gus", {&host});
    EXPECT_TRUE(joined);
}

} // namespace
