/*
 * Runs one side of a session in which one machine hosts and the others connect to it through a
 * platform::NetHost: bare datagrams find sessions, connections carry hello, roster and payload
 * packets. The host numbers the players, sends each connected player the full roster and forwards
 * payloads; a player sends everything to its host and stores what comes back. Nothing arrives
 * except inside service(), which most reads call first, and inside wait_until during the blocking
 * find and join. Calls go init_tcpip, then create_session or find_sessions and join_session; end()
 * undoes them. Messages land in a MessageQueue, shared data in an indexed vector.
 */
#include "runner/multiplayer/multiplayer.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// "host:port": the host before the first ":", the decimal port after it (1 to 65535).
bool split_address(const std::string& address, std::string& host, uint16_t& port) {
    // Without a colon the whole text is the host and the port keeps the caller's default; ":2000"
    // gives an empty host on port 2000, while "pc:", "pc:70000" or "pc:20x" fail.
    const size_t colon = address.find(':');
    host = address.substr(0, colon);
    if (colon == std::string::npos) return true;
    const char* first = address.data() + colon + 1;
    const char* last = address.data() + address.size();
    unsigned value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

Multiplayer::~Multiplayer() {
    end();
}

const GameIdentifier& Multiplayer::game() const {
    return game_info().identifier;
}

bool Multiplayer::init_tcpip(const std::string& address) {
    // A connection kind is set only once; end() must come first to change it.
    if (m_kind != ConnectionKind::none) return false;
    std::string host;
    uint16_t port = kDefaultMultiplayerPort;
    if (!split_address(address, host, port)) return false;
    // An empty host means the whole local network on that port.
    m_broadcast = host.empty();
    if (m_broadcast)
        m_target = platform::broadcast_net_address(port);
    else if (!platform::resolve_net_address(host, port, m_target))
        return false;
    m_port = port;
    m_kind = ConnectionKind::tcpip;
    return true;
}

void Multiplayer::end() {
    end_session();
    close_host();
    m_found_sessions.clear();
    m_kind = ConnectionKind::none;
}

bool Multiplayer::open_host(uint16_t port) {
    m_host = platform::NetHost::open(port);
    if (!m_host) return false;
    m_host->set_datagram_handler([this](const platform::NetAddress& from, const uint8_t* data,
                                        size_t size) { return on_datagram(from, data, size); });
    return true;
}

void Multiplayer::close_host() {
    if (!m_host) return;
    m_refused += m_host->rejected_datagrams();
    m_host.reset();
}

// --- sessions ---

bool Multiplayer::create_session(const std::string& name, int max_players,
                                 const std::string& player) {
    if (m_kind == ConnectionKind::none || m_state != SessionState::none) return false;
    // A find may have left a host open on the port open_host(0) got; the session host must listen
    // on m_port instead.
    close_host();
    if (!open_host(m_port)) return false;
    m_session_name = name;
    // A negative limit becomes 0, which on_hello treats as no limit.
    m_max_players = std::max(max_players, 0);
    m_session_migration = m_migration;
    m_hosting = true;
    // A created session's host is id 1; newcomers count up from 2.
    m_own_id = m_host_id = 1;
    m_next_id = 2;
    m_own_name = player;
    // The host's own entry has peer -1, so route and send_rosters never send to it.
    m_players = {RPlayer{m_own_id, player, {}, -1, {}}};
    m_state = SessionState::created;
    return true;
}

int Multiplayer::find_sessions() {
    if (m_kind == ConnectionKind::none) return 0;
    if (!m_host && !open_host(0)) return 0;
    m_found_sessions.clear();
    const PacketWriter query(game(), PacketType::query, 0);
    m_host->send_datagram(m_target, query.bytes().data(), query.bytes().size());
    m_finding = true;
    // This blocks the calling script for up to kFindWindowMs, servicing the network about every
    // millisecond.
    wait_until(kFindWindowMs, &Multiplayer::answered);
    m_finding = false;
    return static_cast<int>(m_found_sessions.size());
}

// A query to one host is answered once; on the local network every host may answer, so the
// whole window is waited out.
bool Multiplayer::answered() const {
    return !m_broadcast && !m_found_sessions.empty();
}

std::string Multiplayer::session_name(int index) const {
    if (index < 0 || index >= static_cast<int>(m_found_sessions.size())) return "";
    return m_found_sessions[static_cast<size_t>(index)].name;
}

bool Multiplayer::join_session(int index, const std::string& player) {
    if (m_kind == ConnectionKind::none || m_state != SessionState::none || index < 0 ||
        index >= static_cast<int>(m_found_sessions.size()))
        return false;
    if (!m_host && !open_host(0)) return false;
    m_host_peer = m_host->connect(m_found_sessions[static_cast<size_t>(index)].address);
    if (m_host_peer < 0) return false;
    m_hosting = false;
    // The id stays 0 until the host's roster names it.
    m_own_id = 0;
    m_own_name = player;
    m_joining = true;
    m_join_failed = false;
    wait_until(kJoinWaitMs, &Multiplayer::join_settled);
    m_joining = false;
    if (m_state == SessionState::joined) return true;
    // On timeout or refusal the connection is dropped and flushed at once.
    m_host->disconnect(m_host_peer);
    m_host->flush();
    m_host_peer = -1;
    return false;
}

bool Multiplayer::join_settled() const {
    return m_state == SessionState::joined || m_join_failed;
}

void Multiplayer::wait_until(int milliseconds, bool (Multiplayer::*done)() const) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
        service();
        if ((this->*done)() || Clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Multiplayer::end_session() {
    if (m_state == SessionState::none) return;
    // The host drops each connected player and a player its host, so the others see a
    // disconnection.
    if (m_host) {
        for (const RPlayer& p : m_players)
            if (p.peer >= 0) m_host->disconnect(p.peer);
        if (m_host_peer >= 0) m_host->disconnect(m_host_peer);
        m_host->flush();
    }
    close_host();
    m_state = SessionState::none;
    m_hosting = false;
    m_host_peer = -1;
    m_own_id = m_host_id = 0;
    m_players.clear();
    m_found_players.clear();
}

// --- players ---

int Multiplayer::find_players() {
    m_found_players.clear();
    if (m_state == SessionState::none) return 0;
    service();
    // This player is always at index 0, followed by the others in roster order.
    m_found_players.push_back(RPlayer{m_own_id, m_own_name, {}, -1, {}});
    for (const RPlayer& p : m_players)
        if (p.id != m_own_id) m_found_players.push_back(p);
    return static_cast<int>(m_found_players.size());
}

std::string Multiplayer::found_player_name(int index) const {
    if (index < 0 || index >= static_cast<int>(m_found_players.size())) return "";
    return m_found_players[static_cast<size_t>(index)].name;
}

int32_t Multiplayer::found_player_id(int index) const {
    if (index < 0 || index >= static_cast<int>(m_found_players.size())) return 0;
    return m_found_players[static_cast<size_t>(index)].id;
}

int32_t Multiplayer::player_id_by_name(const std::string& name) {
    find_players();
    for (const RPlayer& p : m_found_players)
        if (p.name == name) return p.id;
    return 0;
}

std::string Multiplayer::player_name(int32_t id) const {
    for (const RPlayer& p : m_players)
        if (p.id == id) return p.name;
    return "(unknown)";
}

RPlayer* Multiplayer::player_by_peer(int peer) {
    for (RPlayer& p : m_players)
        if (p.peer == peer && peer >= 0) return &p;
    return nullptr;
}

RPlayer* Multiplayer::player_by_id(int32_t id) {
    for (RPlayer& p : m_players)
        if (p.id == id) return &p;
    return nullptr;
}

// --- messages and shared data ---

bool Multiplayer::send_message(int32_t to, int32_t id, const RValue& value, bool guaranteed) {
    if (m_state == SessionState::none) return false;
    return route(m_own_id, to, kKindMessage, id, value, guaranteed, -1);
}

bool Multiplayer::write_data(int64_t index, const RValue& value) {
    if (m_state == SessionState::none || index < 0 || index > kMaxSharedIndex) return false;
    const int32_t i = static_cast<int32_t>(index);
    // The writer stores its own value at once. On a player the host also echoes the update back,
    // storing it a second time; on the host, route does not deliver its own broadcast, so this
    // line is its only copy.
    if (!route(m_own_id, 0, kKindSharedData, i, value, m_guaranteed_data, -1)) return false;
    deliver(m_own_id, kKindSharedData, i, value);
    return true;
}

RValue Multiplayer::read_data(int64_t index) {
    if (m_state == SessionState::none || index < 0 || index > kMaxSharedIndex) return RValue();
    service();
    const size_t i = static_cast<size_t>(index);
    return i < m_shared.size() ? m_shared[i] : RValue();
}

// Traffic that arrives now would queue behind the records already held, so a matching record
// in the queue is the answer whether or not the network is asked first; it is asked only when
// none is held, which spares a round of socket calls per message read.
bool Multiplayer::receive_message(int32_t from) {
    if (m_queue.take(from, m_current)) return true;
    service();
    return m_queue.take(from, m_current);
}

int Multiplayer::message_count(int32_t from) {
    service();
    return m_queue.count(from);
}

void Multiplayer::clear_messages(int32_t from) {
    service();
    m_queue.clear(from);
}

void Multiplayer::deliver(int32_t from, uint8_t kind, int32_t id, const RValue& value) {
    if (kind == kKindMessage) {
        // A full queue drops the message; the queue counts it.
        m_queue.add(RMessageRecord{from, id, value, false});
        return;
    }
    // Ids from the network are range-checked here before they size the vector.
    if (id < 0 || id > kMaxSharedIndex) return;
    const size_t i = static_cast<size_t>(id);
    // The vector grows to the index: writing 10 into an empty vector gives 11 slots, 0 to 9
    // holding default values.
    if (i >= m_shared.size()) m_shared.resize(i + 1);
    m_shared[i] = value;
}

bool Multiplayer::send_packet(int peer, const PacketWriter& packet, bool reliable) {
    return m_host && m_host->send(peer, packet.bytes().data(), packet.bytes().size(), reliable);
}

// Sends a record from player `from` towards player `to` (0: all). A player hands everything to
// the host; the host delivers it to itself when it is meant for it and passes it on to the
// players it is meant for. Shared-data updates go back to their writer too (see the header).
bool Multiplayer::route(int32_t from, int32_t to, uint8_t kind, int32_t id, const RValue& value,
                        bool reliable, int origin_peer) {
    // A record to oneself never touches the network.
    if (to == m_own_id && from == m_own_id) {
        deliver(from, kind, id, value);
        return true;
    }
    PacketWriter& packet = m_payload;
    packet.start(game(), PacketType::payload, from);
    packet.i32(to);
    packet.body(kind, id, value);
    // A player hands every other record to its host, whoever it is for.
    if (!m_hosting) return send_packet(m_host_peer, packet, reliable);
    // The host keeps a record addressed to it, and a broadcast from anyone else; its own
    // broadcasts are not kept, so a message the host sends to all never reaches its own queue.
    if (to == m_own_id || (to == 0 && from != m_own_id)) deliver(from, kind, id, value);
    if (to == m_own_id) return true;
    // A broadcast counts as sent even with no player connected; for one target the result is
    // whether the send to that player succeeded, so an absent or disconnected id gives false.
    bool sent = to == 0;
    for (const RPlayer& p : m_players) {
        if (p.peer < 0 || (to != 0 && p.id != to)) continue;
        // A message is not sent back to the player it came from, but shared data is.
        if (p.peer == origin_peer && kind == kKindMessage) continue;
        sent = send_packet(p.peer, packet, reliable) || (to == 0 && sent);
    }
    return sent;
}

// --- servicing ---

// One round on the socket reads every datagram waiting there (up to the library's batch), so
// the events it made are taken without asking the socket again.
void Multiplayer::service() {
    if (!m_host) return;
    platform::NetEvent event;
    // service reports the first event and next_event the rest, at most kMaxEventsPerService in one
    // call.
    if (m_host->service(event)) {
        on_event(event);
        for (int n = 1; n < kMaxEventsPerService && m_host && m_host->next_event(event); ++n)
            on_event(event);
    }
    if (m_hosting) drop_absent_players();
}

uint64_t Multiplayer::refused_packets() const {
    return m_refused + (m_host ? m_host->rejected_datagrams() : 0);
}

void Multiplayer::on_event(const platform::NetEvent& event) {
    switch (event.kind) {
    case platform::NetEventKind::connected:
        on_connected(event.peer);
        break;
    case platform::NetEventKind::disconnected:
        on_disconnected(event.peer);
        break;
    case platform::NetEventKind::received:
        on_packet(event.peer, event.data, event.reliable);
        break;
    }
}

// A host waits for the newcomer's hello; a player greets its host. A player accepts no other
// connection.
void Multiplayer::on_connected(int peer) {
    // The hello carries this player's id: 0 on a first join, its former id when reconnecting after
    // a host loss.
    if (!m_hosting && peer == m_host_peer)
        send_hello();
    else if (!m_hosting)
        m_host->disconnect(peer);
}

void Multiplayer::on_disconnected(int peer) {
    if (!m_hosting) {
        if (peer != m_host_peer) return;
        // A drop before any roster means the join failed; after one, the host was lost.
        if (m_joining && m_state == SessionState::none)
            m_join_failed = true;
        else
            host_lost();
        return;
    }
    const auto gone = std::find_if(m_players.begin(), m_players.end(),
                                   [peer](const RPlayer& p) { return p.peer == peer; });
    // An unknown peer changes nothing; otherwise its player is removed and everyone still
    // connected gets the new roster.
    if (gone == m_players.end()) return;
    m_players.erase(gone);
    send_rosters();
}

void Multiplayer::on_packet(int peer, const std::vector<uint8_t>& data, bool reliable) {
    PacketReader reader(data.data(), data.size());
    RPacketHeader header;
    // A header that does not fit this game's identifier is counted as refused.
    if (!reader.header(game(), header)) {
        ++m_refused;
        return;
    }
    if (m_hosting && header.type == PacketType::hello)
        on_hello(peer, header.sender, reader);
    else if (!m_hosting && peer == m_host_peer && header.type == PacketType::roster)
        on_roster(header.sender, reader);
    else if (header.type == PacketType::payload)
        on_payload(peer, header.sender, reader, reliable);
    else
        ++m_refused;
}

// --- the host's side ---

// A newcomer gets the next id; a player that lost its former host names the id it had and is
// taken back when that id is waiting for it and it comes from the same machine.
void Multiplayer::on_hello(int peer, int32_t requested_id, PacketReader& reader) {
    std::string name;
    // A second hello on a connection already holding a player is refused.
    if (!reader.text(name, kMaxNameLength) || !reader.at_end() || player_by_peer(peer)) {
        ++m_refused;
        return;
    }
    const platform::NetAddress address = m_host->peer_address(peer);
    RPlayer* back = requested_id != 0 ? player_by_id(requested_id) : nullptr;
    // Taking back needs a slot waiting with peer -1, not the host's own, and the same host
    // address; the port may differ and is updated.
    if (back && back->peer < 0 && back->id != m_own_id && back->address.host == address.host) {
        back->peer = peer;
        back->address = address;
    } else if (m_max_players > 0 && static_cast<int>(m_players.size()) >= m_max_players) {
        m_host->disconnect(peer);
        return;
    } else {
        m_players.push_back(RPlayer{m_next_id++, name, address, peer, {}});
    }
    send_rosters();
}

// Every connected player learns its own id and the whole list in join order.
void Multiplayer::send_rosters() {
    for (const RPlayer& to : m_players) {
        if (to.peer < 0) continue;
        PacketWriter packet(game(), PacketType::roster, m_own_id);
        packet.i32(to.id);
        // The order here (own id, migration flag, next id, count, then id, name, host and port per
        // player) is the order on_roster reads.
        packet.u8(m_session_migration ? 1 : 0);
        packet.i32(m_next_id);
        packet.i32(static_cast<int32_t>(m_players.size()));
        for (const RPlayer& p : m_players) {
            packet.i32(p.id);
            packet.text(p.name, kMaxNameLength);
            packet.i32(static_cast<int32_t>(p.address.host));
            packet.i32(p.address.port);
        }
        send_packet(to.peer, packet, true);
    }
}

// A new host gives the players of its former host a while to reach it.
void Multiplayer::drop_absent_players() {
    const auto now = Clock::now();
    const size_t before = m_players.size();
    std::erase_if(m_players, [&](const RPlayer& p) {
        // The host's own entry and every connected player stay; only lost players older than
        // kRejoinWindowMs go.
        return p.id != m_own_id && p.peer < 0 &&
               now - p.lost_at > std::chrono::milliseconds(kRejoinWindowMs);
    });
    if (m_players.size() != before) send_rosters();
}

// A packet from a player: the host trusts the connection, not the id the packet names.
void Multiplayer::on_payload(int peer, int32_t sender, PacketReader& reader, bool reliable) {
    int32_t to = 0, id = 0;
    uint8_t kind = 0;
    RValue value;
    if (!reader.i32(to) || !reader.body(kind, id, value) || !reader.at_end()) {
        ++m_refused;
        return;
    }
    // A player takes payloads only from its host and credits them to the id in the header, which
    // the host set to the original sender when routing.
    if (!m_hosting) {
        if (peer == m_host_peer)
            deliver(sender, kind, id, value);
        else
            ++m_refused;
        return;
    }
    const RPlayer* from = player_by_peer(peer);
    if (!from) {
        ++m_refused;
        return;
    }
    // The connection fixes the sender's id; passing its peer keeps a broadcast message from
    // returning to it.
    route(from->id, to, kind, id, value, reliable, peer);
}

// --- a player's side ---

void Multiplayer::send_hello() {
    PacketWriter packet(game(), PacketType::hello, m_own_id);
    packet.text(m_own_name, kMaxNameLength);
    send_packet(m_host_peer, packet, true);
}

void Multiplayer::on_roster(int32_t host_id, PacketReader& reader) {
    int32_t own = 0, next = 0, count = 0;
    uint8_t migration = 0;
    if (!reader.i32(own) || !reader.u8(migration) || !reader.i32(next) || !reader.i32(count) ||
        count < 1 || count > platform::kMaxNetPeers + 1) {
        ++m_refused;
        return;
    }
    // The list is built apart and swapped in only when fully read, so a truncated roster leaves
    // the old one in place.
    std::vector<RPlayer> players(static_cast<size_t>(count));
    for (RPlayer& p : players) {
        int32_t host = 0, port = 0;
        if (!reader.i32(p.id) || !reader.text(p.name, kMaxNameLength) || !reader.i32(host) ||
            !reader.i32(port)) {
            ++m_refused;
            return;
        }
        p.address = platform::NetAddress{static_cast<uint32_t>(host), static_cast<uint16_t>(port)};
    }
    // The host knows its own address only as this player reaches it.
    for (RPlayer& p : players)
        if (p.id == host_id) p.address = m_host->peer_address(m_host_peer);
    m_own_id = own;
    m_host_id = host_id;
    m_next_id = next;
    m_session_migration = migration != 0;
    m_players = std::move(players);
    // Only the first roster completes the join; later ones just refresh the list and ids.
    if (m_state == SessionState::none) m_state = SessionState::joined;
}

// The host went away. Without host migration the session has no one else left to reach; with
// it, the first remaining player in join order takes over and the others connect to it.
void Multiplayer::host_lost() {
    m_host_peer = -1;
    std::erase_if(m_players, [this](const RPlayer& p) { return p.id == m_host_id; });
    const auto others = [this] {
        return std::any_of(m_players.begin(), m_players.end(),
                           [this](const RPlayer& p) { return p.id != m_own_id; });
    };
    // Then only this player remains and the session state is left as it is.
    if (!m_session_migration || !others()) {
        std::erase_if(m_players, [this](const RPlayer& p) { return p.id != m_own_id; });
        return;
    }
    // Example: with players 1 (host), 2, 3 and 4, losing 1 leaves 2 at the front; 2 becomes host
    // and 3 and 4 connect to the address the roster gave for it.
    const RPlayer& next = m_players.front();
    m_host_id = next.id;
    if (next.id != m_own_id) {
        // When the connection comes up, on_connected sends a hello with this player's old id,
        // which the new host uses to take it back.
        m_host_peer = m_host->connect(next.address);
        return;
    }
    // Every entry, own included, is marked lost from now; drop_absent_players spares the own entry
    // and removes the rest unless they rejoin within kRejoinWindowMs. m_next_id stays as the last
    // roster gave it, so new ids do not clash.
    m_hosting = true;
    const auto now = Clock::now();
    for (RPlayer& p : m_players) {
        p.peer = -1;
        p.lost_at = now;
    }
}

// --- datagrams: the session queries ---

bool Multiplayer::on_datagram(const platform::NetAddress& from, const uint8_t* data, size_t size) {
    if (!starts_with_magic(data, size)) return false;
    PacketReader reader(data, size);
    RPacketHeader header;
    if (!reader.header(game(), header)) {
        ++m_refused;
        return true;
    }
    if (header.type == PacketType::query && reader.at_end()) {
        if (m_hosting && m_state != SessionState::none) answer_query(from);
        return true;
    }
    std::string name;
    if (header.type == PacketType::answer && reader.text(name, kMaxNameLength) && reader.at_end()) {
        const bool known = std::any_of(m_found_sessions.begin(), m_found_sessions.end(),
                                       [&](const RFoundSession& s) { return s.address == from; });
        if (m_finding && !known) m_found_sessions.push_back(RFoundSession{name, from});
        return true;
    }
    ++m_refused;
    return true;
}

void Multiplayer::answer_query(const platform::NetAddress& to) {
    PacketWriter answer(game(), PacketType::answer, m_own_id);
    answer.text(m_session_name, kMaxNameLength);
    m_host->send_datagram(to, answer.bytes().data(), answer.bytes().size());
}

void Multiplayer::reset() {
    end();
    // Unlike end(), reset also restores the settings, migration off and guaranteed shared data on,
    // and empties messages and shared data.
    m_migration = false;
    m_guaranteed_data = true;
    m_queue.reset();
    m_current = RMessageRecord();
    m_shared.clear();
    m_refused = 0;
}
