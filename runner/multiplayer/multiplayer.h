#pragma once
// One copy of the game in the multiplayer world: the connection (which address it talks to),
// the session it hosts or joined, the players, the queue of received messages, the shared data
// and the current message. The mplay_* built-ins are thin wrappers around this class; tests and
// benchmarks may run several copies in one process.
//
// A session is a star: every player keeps one connection, to the host, and the host relays what
// players send to each other. The host also orders shared-data updates: it passes every update
// on to all players, the writer included, so that every copy applies the same updates in the
// same order and ends with the same values. When the host leaves a session that allows it, the
// next player by join order becomes host and the others connect to it; every copy reaches the
// same choice from the same player list.
//
// Nothing blocks a step except the two calls that must answer at once: finding sessions waits
// for answers for at most kFindWindowMs and joining waits for the host's welcome for at most
// kJoinWaitMs.
#include "runner/multiplayer/message_queue.h"
#include "runner/multiplayer/wire_format.h"
#include "runner/platform/net.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The port of sessions when the address names none (see docs/multiplayer.md).
constexpr uint16_t kDefaultMultiplayerPort = 47650;
constexpr int64_t kMaxSharedIndex = 1000000;
constexpr int kFindWindowMs = 250;
constexpr int kJoinWaitMs = 3000;
// A player that lost its host has this long to reach the new host before it is dropped.
constexpr int kRejoinWindowMs = 5000;
// Names travel with their length; longer ones are refused.
constexpr size_t kMaxNameLength = 1000;
// At most this many network events are handled per servicing, so one call always ends.
constexpr int kMaxEventsPerService = 100000;

enum class ConnectionKind { none = 0, ipx = 1, tcpip = 2, modem = 3, serial = 4 };
enum class SessionState { none = 0, created = 1, joined = 2 };

struct RPlayer {
    int32_t id = 0;
    std::string name;
    platform::NetAddress address; // where the player's copy can be reached
    int peer = -1;                // on the host: the player's connection (-1: none yet)
    std::chrono::steady_clock::time_point lost_at{};
};

struct RFoundSession {
    std::string name;
    platform::NetAddress address;
};

class Multiplayer {
  public:
    Multiplayer() = default;
    ~Multiplayer();
    Multiplayer(const Multiplayer&) = delete;
    Multiplayer& operator=(const Multiplayer&) = delete;

    // "host", "host:port" or "" (the local network); false when connected already or the
    // address does not resolve.
    bool init_tcpip(const std::string& address);
    ConnectionKind connection_kind() const { return m_kind; }
    // Ends any session and the connection.
    void end();

    void set_host_migration(bool on) { m_migration = on; }
    void set_guaranteed_data(bool on) { m_guaranteed_data = on; }

    bool create_session(const std::string& name, int max_players, const std::string& player);
    int find_sessions();
    std::string session_name(int index) const;
    bool join_session(int index, const std::string& player);
    SessionState session_state() const { return m_state; }
    void end_session();

    // The own player, then every other player in join order; their number.
    int find_players();
    std::string found_player_name(int index) const;
    int32_t found_player_id(int index) const;
    // The id of the player with this name among the players found afresh; 0 when none has it.
    int32_t player_id_by_name(const std::string& name);

    bool send_message(int32_t to, int32_t id, const RValue& value, bool guaranteed);
    bool write_data(int64_t index, const RValue& value);
    RValue read_data(int64_t index);

    bool receive_message(int32_t from);
    int message_count(int32_t from);
    void clear_messages(int32_t from);
    const RMessageRecord& current_message() const { return m_current; }
    // The name of player id among the session's players, "(unknown)" when none has it.
    std::string player_name(int32_t id) const;

    // Takes every waiting network event (at most kMaxEventsPerService).
    void service();
    // Packets and datagrams refused as not ours, malformed or from an unknown sender.
    uint64_t refused_packets() const;
    uint64_t dropped_messages() const { return m_queue.dropped(); }

    // Back to the state of a program that has just started.
    void reset();

  private:
    bool open_host(uint16_t port);
    void close_host();
    bool on_datagram(const platform::NetAddress& from, const uint8_t* data, size_t size);
    void answer_query(const platform::NetAddress& to);
    void on_event(const platform::NetEvent& event);
    void on_connected(int peer);
    void on_disconnected(int peer);
    void on_packet(int peer, const std::vector<uint8_t>& data, bool reliable);
    void on_hello(int peer, int32_t requested_id, PacketReader& reader);
    void on_roster(int32_t host_id, PacketReader& reader);
    void on_payload(int peer, int32_t sender, PacketReader& reader, bool reliable);
    void send_hello();
    void send_rosters();
    void host_lost();
    void drop_absent_players();
    bool route(int32_t from, int32_t to, uint8_t kind, int32_t id, const RValue& value,
               bool reliable, int origin_peer);
    void deliver(int32_t from, uint8_t kind, int32_t id, const RValue& value);
    bool send_packet(int peer, const PacketWriter& packet, bool reliable);
    RPlayer* player_by_peer(int peer);
    RPlayer* player_by_id(int32_t id);
    void wait_until(int milliseconds, bool (Multiplayer::*done)() const);
    bool answered() const;
    bool join_settled() const;

    const GameIdentifier& game() const;

    ConnectionKind m_kind = ConnectionKind::none;
    bool m_broadcast = false; // no host given: sessions are looked for on the local network
    platform::NetAddress m_target;
    uint16_t m_port = kDefaultMultiplayerPort;
    std::unique_ptr<platform::NetHost> m_host;

    bool m_migration = false;
    bool m_guaranteed_data = true;

    SessionState m_state = SessionState::none;
    bool m_hosting = false;
    bool m_session_migration = false; // the mode of the session this copy is in
    std::string m_session_name;
    int m_max_players = 0;
    int32_t m_own_id = 0;
    std::string m_own_name;
    int32_t m_host_id = 0;
    int m_host_peer = -1;
    int32_t m_next_id = 1;
    std::vector<RPlayer> m_players; // every player of the session in join order, the own too

    bool m_finding = false;
    bool m_joining = false;
    bool m_join_failed = false;
    std::vector<RFoundSession> m_found_sessions;
    std::vector<RPlayer> m_found_players;

    PacketWriter m_payload{GameIdentifier{}, PacketType::payload, 0}; // reused for every record
    MessageQueue m_queue;
    RMessageRecord m_current;
    std::vector<RValue> m_shared;
    uint64_t m_refused = 0;
};
