// The network service on ENet: channel 0 carries reliable, ordered packets, channel 1
// unreliable ones; plain datagrams share the host's socket through ENet's intercept callback.
#include "runner/platform/net.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <unistd.h>

namespace platform {

namespace {

// Channel numbers are picked by send() from its reliable flag; both open() and connect() ask for
// kChannelCount channels, so the unreliable channel exists on every connection.
constexpr enet_uint8 kReliableChannel = 0;
constexpr enet_uint8 kUnreliableChannel = 1;
constexpr size_t kChannelCount = 2;
// The smallest datagram of the connection protocol: its 2-byte header and one command header.
constexpr size_t kMinProtocolDatagram = 6;

void initialise_enet() {
    static std::once_flag once;
    std::call_once(once, [] {
        // call_once makes setup happen once, even when several threads open hosts at the same
        // time; the cleanup is registered only when setup succeeded, and a failed setup is not
        // tried again.
        if (enet_initialize() == 0) std::atexit(enet_deinitialize);
    });
}

NetAddress from_enet(const ENetAddress& a) {
    return NetAddress{a.host, a.port};
}
ENetAddress to_enet(const NetAddress& a) {
    ENetAddress e;
    e.host = a.host;
    e.port = a.port;
    return e;
}

} // namespace

struct NetHost::Impl {
    ENetHost* host = nullptr;
    DatagramHandler handler;
    // Counts datagrams that neither the handler nor the connection check accepted; it is read by
    // rejected_datagrams().
    uint64_t rejected = 0;

    ~Impl() {
        if (host) enet_host_destroy(host);
    }

    // The connection protocol names its peer in the first 12 bits of a datagram: a datagram
    // that names no connection of ours (and is not a connection request) is refused here, so
    // that the count says how much noise reached the port.
    bool belongs_to_connection(const uint8_t* data, size_t size, const ENetAddress& from) const {
        if (size < kMinProtocolDatagram) return false;
        const uint16_t peer_id = static_cast<uint16_t>((data[0] << 8) | data[1]) & 0x0FFF;
        // The all-ones peer id marks a connection request, which names no peer yet, so it always
        // goes on to ENet.
        if (peer_id == ENET_PROTOCOL_MAXIMUM_PEER_ID) return true;
        // An id past the peer table, or a peer slot whose address differs from the sender, means
        // the datagram cannot belong to one of our connections.
        if (peer_id >= host->peerCount) return false;
        const ENetPeer& p = host->peers[peer_id];
        return p.state != ENET_PEER_STATE_DISCONNECTED && p.address.host == from.host &&
               p.address.port == from.port;
    }

    // Our event for ENet's; false for an event kind we do not pass on.
    bool convert(ENetEvent& e, NetEvent& event) const;

    // Returns what ENet's intercept hook expects: 1 when the datagram has been consumed here, 0
    // when ENet should process it as protocol traffic.
    int intercept() {
        const uint8_t* data = host->receivedData;
        const size_t size = host->receivedDataLength;
        // The datagram handler is asked first, so session queries reach it even when their first
        // bytes happen to look like a valid peer id.
        if (handler && handler(from_enet(host->receivedAddress), data, size)) return 1;
        if (belongs_to_connection(data, size, host->receivedAddress)) return 0;
        ++rejected;
        return 1;
    }
};

namespace {

// ENet's intercept callback has no context of its own; it runs only inside service() on the
// servicing thread, which names the host being serviced here.
thread_local NetHost::Impl* t_servicing = nullptr;

// Outside service() no host is registered, so ENet keeps the datagram.
int ENET_CALLBACK intercept_datagram(ENetHost*, ENetEvent*) {
    return t_servicing ? t_servicing->intercept() : 0;
}

} // namespace

NetHost::NetHost(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
NetHost::~NetHost() = default;

std::unique_ptr<NetHost> NetHost::open(uint16_t port) {
    initialise_enet();
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    auto impl = std::make_unique<Impl>();
    // The two zero arguments leave the incoming and outgoing bandwidth unlimited.
    impl->host = enet_host_create(&address, kMaxNetPeers, kChannelCount, 0, 0);
    if (!impl->host) return nullptr;
    impl->host->maximumPacketSize = kMaxNetPacketSize;
    impl->host->maximumWaitingData = kMaxNetWaitingBytes;
    // Every datagram read from this socket now passes through intercept() before ENet parses it.
    impl->host->intercept = intercept_datagram;
    // Broadcast must be enabled for send_datagram() to reach broadcast_net_address().
    enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_BROADCAST, 1);
    return std::unique_ptr<NetHost>(new NetHost(std::move(impl)));
}

uint16_t NetHost::port() const {
    ENetAddress bound;
    // When the host was opened on port 0, this reports the port that the system actually chose; it
    // returns 0 if the socket address cannot be read.
    if (enet_socket_get_address(m->host->socket, &bound) != 0) return 0;
    return bound.port;
}

int NetHost::connect(const NetAddress& to) {
    const ENetAddress address = to_enet(to);
    ENetPeer* peer = enet_host_connect(m->host, &address, kChannelCount, 0);
    // The handle is the peer's index in ENet's peer table; for example, peers + 3 gives 3, and
    // peer_address() and send() index the same table.
    return peer ? static_cast<int>(peer - m->host->peers) : -1;
}

NetAddress NetHost::peer_address(int peer) const {
    if (peer < 0 || static_cast<size_t>(peer) >= m->host->peerCount) return {};
    return from_enet(m->host->peers[peer].address);
}

bool NetHost::send(int peer, const uint8_t* data, size_t size, bool reliable) {
    if (peer < 0 || static_cast<size_t>(peer) >= m->host->peerCount) return false;
    ENetPeer* p = &m->host->peers[peer];
    // Handshakes that are still pending or connections that are closing refuse sends instead of
    // queueing them.
    if (p->state != ENET_PEER_STATE_CONNECTED) return false;
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    // ENet takes ownership of the packet only when it was queued, so a refused packet must be
    // freed here.
    if (enet_peer_send(p, reliable ? kReliableChannel : kUnreliableChannel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void NetHost::disconnect(int peer) {
    if (peer >= 0 && static_cast<size_t>(peer) < m->host->peerCount)
        enet_peer_disconnect(&m->host->peers[peer], 0);
}

bool NetHost::service(NetEvent& event) {
    ENetEvent e;
    // The intercept callback finds this host through t_servicing, so it is set for the whole
    // servicing call and cleared afterwards.
    t_servicing = m.get();
    int got = enet_host_check_events(m->host, &e);
    // A timeout of 0 makes ENet send and read what is ready without waiting.
    if (got == 0) got = enet_host_service(m->host, &e, 0);
    t_servicing = nullptr;
    return got > 0 && m->convert(e, event);
}

bool NetHost::next_event(NetEvent& event) {
    ENetEvent e;
    return enet_host_check_events(m->host, &e) > 0 && m->convert(e, event);
}

bool NetHost::Impl::convert(ENetEvent& e, NetEvent& event) const {
    // A handle is computed from the peer's position in the table, the same way as in connect().
    event.peer = static_cast<int>(e.peer - host->peers);
    event.data.clear();
    switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
        event.kind = NetEventKind::connected;
        return true;
    case ENET_EVENT_TYPE_DISCONNECT:
        event.kind = NetEventKind::disconnected;
        return true;
    case ENET_EVENT_TYPE_RECEIVE:
        event.kind = NetEventKind::received;
        event.reliable = (e.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
        // The bytes have been copied into event.data, so the ENet packet is released here.
        enet_packet_destroy(e.packet);
        return true;
    default:
        return false;
    }
}

void NetHost::flush() {
    enet_host_flush(m->host);
}

bool NetHost::send_datagram(const NetAddress& to, const uint8_t* data, size_t size) {
    const ENetAddress address = to_enet(to);
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(data);
    buffer.dataLength = size;
    // The call counts as sent only when the whole datagram went out, so an error or a partial send
    // returns false.
    return enet_socket_send(m->host->socket, &address, &buffer, 1) == static_cast<int>(size);
}

void NetHost::set_datagram_handler(DatagramHandler handler) {
    m->handler = std::move(handler);
}

uint64_t NetHost::rejected_datagrams() const {
    return m->rejected;
}

bool resolve_net_address(const std::string& name, uint16_t port, NetAddress& out) {
    initialise_enet();
    ENetAddress address;
    if (enet_address_set_host(&address, name.c_str()) != 0) return false;
    // ENet resolves only the host part; the port is taken from the caller.
    out = NetAddress{address.host, port};
    return true;
}

NetAddress broadcast_net_address(uint16_t port) {
    return NetAddress{ENET_HOST_BROADCAST, port};
}

std::string first_host_address() {
    char name[256] = {};
    // The buffer starts zeroed and one byte is held back, so the name stays terminated even if it
    // is truncated.
    if (gethostname(name, sizeof name - 1) != 0) return "";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return "";
    char text[INET_ADDRSTRLEN] = {};
    // The AF_INET hint makes the first result an IPv4 sockaddr_in, which is what the cast assumes.
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    return ok ? text : "";
}

} // namespace platform
