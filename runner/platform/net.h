#pragma once
// The network service: one UDP endpoint that keeps connections to peers, each with a reliable,
// ordered channel and an unreliable one, and that also sends and takes plain datagrams (the
// session queries that travel before any connection exists). Nothing here blocks: service()
// hands over what has already arrived and returns at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// An IPv4 address and port; host in network byte order.
struct NetAddress {
    uint32_t host = 0;
    uint16_t port = 0;
    bool operator==(const NetAddress&) const = default;
};

// Resolves a host name or dotted address; false when it cannot be resolved.
bool resolve_net_address(const std::string& name, uint16_t port, NetAddress& out);
// Every machine of the local network on this port.
NetAddress broadcast_net_address(uint16_t port);
// The first IPv4 address of this machine's host name as dotted text, "" when there is none.
std::string first_host_address();

enum class NetEventKind { connected, disconnected, received };

struct NetEvent {
    NetEventKind kind = NetEventKind::received;
    int peer = -1;             // the connection's handle on this host
    bool reliable = false;     // how a received packet travelled
    std::vector<uint8_t> data; // the received packet
};

// Limits that keep a flooding peer from growing memory without bound.
constexpr size_t kMaxNetPacketSize = 40000; // larger packets are refused
constexpr size_t kMaxNetWaitingBytes =
    4 * 1024 * 1024; // per peer, undelivered data beyond is dropped
constexpr int kMaxNetPeers = 64;

class NetHost {
  public:
    // A host bound to port on every interface (0: any free port); null when it cannot be bound.
    static std::unique_ptr<NetHost> open(uint16_t port);
    ~NetHost();
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    uint16_t port() const;
    // Starts a connection; its handle, or -1. A `connected` event follows when it stands.
    int connect(const NetAddress& to);
    NetAddress peer_address(int peer) const;
    bool send(int peer, const uint8_t* data, size_t size, bool reliable);
    // Ends a connection politely: the peer hears of it at the next flush.
    void disconnect(int peer);
    // Takes one event: one that is waiting, else whatever one round of sending and reading the
    // socket brings; false when there is none.
    bool service(NetEvent& event);
    // Takes one event that is already waiting, without touching the socket.
    bool next_event(NetEvent& event);
    // Sends everything queued now.
    void flush();

    bool send_datagram(const NetAddress& to, const uint8_t* data, size_t size);
    // Asked about every datagram before the connection protocol sees it; true when it took it.
    using DatagramHandler =
        std::function<bool(const NetAddress& from, const uint8_t* data, size_t size)>;
    void set_datagram_handler(DatagramHandler handler);
    // Datagrams that no handler took and that belong to no connection of this host.
    uint64_t rejected_datagrams() const;

    struct Impl;

  private:
    explicit NetHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace platform
