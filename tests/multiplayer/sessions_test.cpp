// Copies of a game meeting on 127.0.0.1: sessions, players, messages, shared data and the host
// leaving, each copy a Multiplayer in this process.
#include "peers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using peers::pump_until;

RValue real(double r) {
    RValue v;
    v.set_real(r);
    return v;
}

// Every test here starts on a port of its own with a host that has already created the session
// "arena" as player "hana", so each test only adds the copies it needs.
class Sessions : public ::testing::Test {
  protected:
    void SetUp() override {
        peers::set_test_game();
        port = peers::free_port();
        // free_port gives 0 when no socket could be opened; stopping here keeps the later steps
        // from using port 0.
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host.init_tcpip(peers::loopback(port)));
        ASSERT_TRUE(host.create_session("arena", 0, "hana"));
    }

    // A new copy that found the session and joined it as `name`.
    std::unique_ptr<Multiplayer> join(const std::string& name) {
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only return from functions
        // returning void; on a failed join the copy is still returned, so a caller that checks
        // only for a non-null pointer carries on.
        auto copy = std::make_unique<Multiplayer>();
        EXPECT_TRUE(copy->init_tcpip(peers::loopback(port)));
        // Only the host is serviced while the joiner works on its own thread, since the host
        // answers queries and welcomes the newcomer only when serviced.
        EXPECT_TRUE(peers::join_while_serviced(*copy, name, {&host})) << name;
        return copy;
    }

    uint16_t port = 0;
    Multiplayer host;
};

TEST_F(Sessions, ConnectingTwiceIsRefusedAndABadPortIsNoAddress) {
    // The host already has its connection from SetUp, so a second init_tcpip is refused.
    EXPECT_FALSE(host.init_tcpip("127.0.0.1"));
    Multiplayer other;
    // Port 0, a port above 65535 and a port with a non-digit all fail, and the copy is left with
    // no connection, so finding and creating sessions are refused too.
    EXPECT_FALSE(other.init_tcpip("127.0.0.1:0"));
    EXPECT_FALSE(other.init_tcpip("127.0.0.1:70000"));
    EXPECT_FALSE(other.init_tcpip("127.0.0.1:12x"));
    EXPECT_EQ(other.connection_kind(), ConnectionKind::none);
    EXPECT_EQ(other.find_sessions(), 0);
    EXPECT_FALSE(other.create_session("x", 0, "p"));
}

TEST_F(Sessions, FindJoinAndPlayerLists) {
    EXPECT_EQ(host.session_state(), SessionState::created);
    auto guest = join("gus");
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->session_name(0), "arena");
    // Only one session was found, so index 1 lies beyond the list and gives an empty name.
    EXPECT_EQ(guest->session_name(1), "");
    EXPECT_EQ(guest->session_state(), SessionState::joined);
    // The host learns of the guest only by servicing its traffic, so its player list is polled
    // until it counts two.
    ASSERT_TRUE(pump_until({&host, guest.get()}, [&] { return host.find_players() == 2; }));
    // Each copy lists itself first: the host sees hana then gus, the guest gus then hana, and
    // indices past the end give an empty name or id 0.
    EXPECT_EQ(host.found_player_name(0), "hana");
    EXPECT_EQ(host.found_player_name(1), "gus");
    EXPECT_EQ(host.found_player_name(2), "");
    EXPECT_EQ(host.found_player_id(5), 0);
    ASSERT_EQ(guest->find_players(), 2);
    EXPECT_EQ(guest->found_player_name(0), "gus");
    EXPECT_EQ(guest->found_player_name(1), "hana");
    // Ids agree across copies: the guest's own id equals the host's entry for gus.
    EXPECT_EQ(guest->found_player_id(0), host.found_player_id(1));
    EXPECT_NE(guest->found_player_id(0), guest->found_player_id(1));
}

TEST_F(Sessions, APlayerLimitTurnsLatecomersAway) {
    Multiplayer small;
    // A second host on a port of its own, whose limit of 1 is already filled by its own player
    // "solo".
    const uint16_t p = peers::free_port();
    ASSERT_TRUE(small.init_tcpip(peers::loopback(p)));
    ASSERT_TRUE(small.create_session("duel", 1, "solo"));
    Multiplayer late;
    ASSERT_TRUE(late.init_tcpip(peers::loopback(p)));
    const bool joined = peers::join_while_serviced(late, "late", {&small});
    EXPECT_FALSE(joined);
    // The refused copy is left with no session.
    EXPECT_EQ(late.session_state(), SessionState::none);
}

TEST_F(Sessions, MessagesBothWaysKeepTheirOrderWhenGuaranteed) {
    auto guest = join("gus");
    ASSERT_TRUE(pump_until({&host, guest.get()}, [&] { return host.find_players() == 2; }));
    // The host lists itself at index 0 and gus at index 1.
    const int32_t gus = host.found_player_id(1), hana = host.found_player_id(0);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(host.send_message(gus, i, real(i), true));
        // 200 guaranteed messages each way, interleaved, with ids 0 to 199 from the host and 1000
        // to 1199 from the guest.
        ASSERT_TRUE(guest->send_message(hana, 1000 + i, real(i), true));
    }
    ASSERT_TRUE(pump_until({&host, guest.get()}, [&] {
        return host.message_count(0) == 200 && guest->message_count(0) == 200;
    }));
    for (int i = 0; i < 200; ++i) {
        // Given a player id, receive_message takes that sender's oldest message, so ids come back
        // 0, 1, 2 and on in the order sent.
        ASSERT_TRUE(guest->receive_message(hana));
        EXPECT_EQ(guest->current_message().id, i);
        EXPECT_EQ(guest->current_message().from, hana);
        ASSERT_TRUE(host.receive_message(gus));
        EXPECT_EQ(host.current_message().id, 1000 + i);
        EXPECT_EQ(host.player_name(host.current_message().from), "gus");
    }
    // Plain sends may be dropped under load (that is their contract): they are repeated until
    // one has come through each way.
    ASSERT_TRUE(pump_until({&host, guest.get()}, [&] {
        // Id 0 sends to every other player; each side sends again only while nothing has arrived
        // on the other.
        if (host.message_count(0) == 0) guest->send_message(0, 77, real(7), false);
        if (guest->message_count(0) == 0) host.send_message(0, 88, real(8), false);
        return host.message_count(0) > 0 && guest->message_count(0) > 0;
    }));
    ASSERT_TRUE(guest->receive_message(0));
    EXPECT_EQ(guest->current_message().id, 88);
    EXPECT_EQ(guest->current_message().value.real(), 8);
    ASSERT_TRUE(host.receive_message(0));
    EXPECT_EQ(host.current_message().id, 77);
    // An id that matches no player gives the name "(unknown)".
    EXPECT_EQ(host.player_name(12345), "(unknown)");
}

TEST_F(Sessions, ToOnePlayerOrToAllAndTheLongTextArrivesCut) {
    auto a = join("ann");
    auto b = join("bob");
    ASSERT_TRUE(pump_until({&host, a.get(), b.get()},
                           [&] { return a->find_players() == 3 && b->find_players() == 3; }));
    // Each copy lists itself first, so index 0 of bob's list is bob's own id.
    const int32_t bob = b->found_player_id(0);
    EXPECT_EQ(a->player_id_by_name("bob"), bob);
    // A name no player has gives id 0.
    EXPECT_EQ(a->player_id_by_name("nobody"), 0);
    RValue long_text;
    long_text.set_string(std::string(40000, 'q'));
    ASSERT_TRUE(a->send_message(bob, 1, long_text, true));
    ASSERT_TRUE(a->send_message(0, 2, real(2), true));
    // The message to bob reaches only b, the one to id 0 reaches both b and the host, hence 2 for
    // b and 1 for the host.
    ASSERT_TRUE(pump_until({&host, a.get(), b.get()},
                           [&] { return b->message_count(0) == 2 && host.message_count(0) == 1; }));
    EXPECT_EQ(a->message_count(0), 0) << "a sender does not hear its own message to all";
    ASSERT_TRUE(b->receive_message(0));
    // The 40000-character text arrives cut to its first 32000 characters.
    EXPECT_EQ(b->current_message().value.str(), std::string(32000, 'q'));
    EXPECT_EQ(b->player_name(b->current_message().from), "ann");
    ASSERT_TRUE(host.receive_message(0));
    EXPECT_EQ(host.current_message().id, 2);
    // Clearing with 0 empties the messages of every sender.
    b->clear_messages(0);
    EXPECT_EQ(b->message_count(0), 0);
}

TEST_F(Sessions, QueueHoldsAtMost4000Messages) {
    auto guest = join("gus");
    for (int i = 0; i < 4100; ++i)
        ASSERT_TRUE(host.send_message(0, i, real(i), true));
    // 4100 messages against a queue of 4000 leave 100 dropped; the longer time-out gives the extra
    // traffic room.
    ASSERT_TRUE(pump_until(
        {&host, guest.get()}, [&] { return guest->dropped_messages() == 100; }, 10000));
    EXPECT_EQ(guest->message_count(0), 4000);
    ASSERT_TRUE(guest->receive_message(0));
    // The oldest message, id 0, is still first: the full queue dropped the newcomers, not the old
    // entries.
    EXPECT_EQ(guest->current_message().id, 0);
}

TEST_F(Sessions, SharedDataConvergesOnEveryCopy) {
    auto a = join("ann");
    auto b = join("bob");
    // Writes to the same entries from every copy at once: each ends with the host's order.
    for (int i = 0; i < 50; ++i) {
        // Entries 0 to 4 each get ten writes from every copy, so all three race on the same five
        // entries.
        ASSERT_TRUE(host.write_data(i % 5, real(i)));
        ASSERT_TRUE(a->write_data(i % 5, real(100 + i)));
        ASSERT_TRUE(b->write_data(i % 5, real(200 + i)));
    }
    // 1000000 is accepted as an index, while 1000001 and -1 are refused.
    ASSERT_TRUE(a->write_data(1000000, real(3)));
    EXPECT_FALSE(a->write_data(1000001, real(1)));
    EXPECT_FALSE(a->write_data(-1, real(1)));
    const auto same = [&] {
        for (int i = 0; i < 5; ++i) {
            const double h = host.read_data(i).real();
            if (a->read_data(i).real() != h || b->read_data(i).real() != h) return false;
        }
        return b->read_data(1000000).real() == 3;
    };
    ASSERT_TRUE(pump_until({&host, a.get(), b.get()}, same));
    // The refused index was never stored, so it reads as 0.
    EXPECT_EQ(host.read_data(1000001).real(), 0);
    // Plain updates may be dropped under load: one is repeated until it has come through.
    b->set_guaranteed_data(false);
    ASSERT_TRUE(pump_until({&host, a.get(), b.get()}, [&] {
        // With b's updates no longer guaranteed, the write of 1 to entry 7 is repeated until ann's
        // copy sees it.
        if (a->read_data(7).real() != 1) b->write_data(7, real(1));
        return a->read_data(7).real() == 1;
    }));
}

TEST_F(Sessions, HostLeavingWithoutMigrationLeavesEachPlayerAlone) {
    auto guest = join("gus");
    // Without host migration, ending the session returns the host to SessionState::none at once.
    host.end_session();
    EXPECT_EQ(host.session_state(), SessionState::none);
    // Only the guest is serviced; its player list shrinks to itself once it notices the host is
    // gone.
    ASSERT_TRUE(pump_until({guest.get()}, [&] { return guest->find_players() == 1; }));
    // With no host left, a guaranteed message to all is refused.
    EXPECT_FALSE(guest->send_message(0, 1, real(1), true));
}

TEST(HostMigration, TheFirstPlayerInJoinOrderTakesOverAndEveryoneAgrees) {
    peers::set_test_game();
    const uint16_t port = peers::free_port();
    // Three copies on one port, joined in the order host, ann, bob, so ann is the first player
    // after the host.
    Multiplayer host, a, b;
    host.set_host_migration(true);
    ASSERT_TRUE(host.init_tcpip(peers::loopback(port)));
    ASSERT_TRUE(host.create_session("arena", 0, "hana"));
    ASSERT_TRUE(a.init_tcpip(peers::loopback(port)));
    ASSERT_TRUE(peers::join_while_serviced(a, "ann", {&host}));
    ASSERT_TRUE(b.init_tcpip(peers::loopback(port)));
    // Both copies already in the session are serviced while bob joins.
    ASSERT_TRUE(peers::join_while_serviced(b, "bob", {&host, &a}));
    ASSERT_TRUE(pump_until({&host, &a, &b}, [&] { return b.find_players() == 3; }));
    // Refreshes ann's own list so that index 0 holds her id.
    a.find_players();
    const int32_t ann = a.found_player_id(0);
    host.end_session();
    // ann joined first: bob reaches her and both see the two of them.
    ASSERT_TRUE(pump_until({&a, &b}, [&] {
        // bob lists himself first, so ann at index 1 shows he now sees her as the other player.
        return a.find_players() == 2 && b.find_players() == 2 && b.found_player_id(1) == ann;
    }));
    // Until bob's connection to ann stands, his sends fail as sends without a host do.
    ASSERT_TRUE(pump_until({&a, &b}, [&] { return b.send_message(ann, 5, real(5), true); }));
    ASSERT_TRUE(b.write_data(0, real(9)));
    ASSERT_TRUE(pump_until({&a, &b},
                           [&] { return a.message_count(0) == 1 && a.read_data(0).real() == 9; }));
    ASSERT_TRUE(a.receive_message(0));
    EXPECT_EQ(a.player_name(a.current_message().from), "bob");
}

} // namespace
