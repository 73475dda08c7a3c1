#pragma once
// The bytes that travel between copies of a game. Every packet opens with our header (magic,
// protocol version, game identifier, sender id, packet type); messages and shared-data updates
// then carry the record body that the scripting side defines:
//   kind (1 byte: 1 message, 0 shared-data update), id (int32), is-string (1 byte), then either
//   length (int32, at most 32000) and that many bytes of text, or an IEEE double.
// All numbers are little-endian. Readers check every length against what is left, so a packet
// that does not parse is refused whole.
#include "runner/loading/game_data.h"
#include "runner/script/value.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Longer texts are cut to their first 32000 bytes when sent.
constexpr size_t kMaxMessageText = 32000;
constexpr uint8_t kProtocolVersion = 1;
constexpr std::array<uint8_t, 4> kPacketMagic = {'T', 'B', 'M', 'P'};
constexpr size_t kPacketHeaderSize = 4 + 1 + kGameIdentifierSize + 4 + 1;

using GameIdentifier = std::array<uint8_t, kGameIdentifierSize>;

enum class PacketType : uint8_t {
    query = 1,   // datagram: which sessions are here?
    answer = 2,  // datagram: a session and its players
    hello = 3,   // joining player -> host: the player's name and the id it had before (or 0)
    roster = 4,  // host -> each player: its own id and every player in join order
    payload = 5, // a message or shared-data update for one player (0: all)
};

enum : uint8_t { kKindSharedData = 0, kKindMessage = 1 };

struct RPacketHeader {
    PacketType type = PacketType::query;
    int32_t sender = 0;
};

// Appends little-endian fields to a packet.
class PacketWriter {
  public:
    PacketWriter(const GameIdentifier& game, PacketType type, int32_t sender);
    // Starts a new packet in the same storage, so a sender that keeps its writer allocates
    // nothing per packet.
    void start(const GameIdentifier& game, PacketType type, int32_t sender);
    void u8(uint8_t v) { m_bytes.push_back(v); }
    void i32(int32_t v);
    void f64(double v);
    // int32 length, then the bytes; longer texts are cut to max_length.
    void text(const std::string& s, size_t max_length = kMaxMessageText);
    // The record body: kind, id and the value (texts cut to kMaxMessageText).
    void body(uint8_t kind, int32_t id, const RValue& value);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

  private:
    std::vector<uint8_t> m_bytes;
};

// Reads fields in order; every read fails, and keeps failing, once the packet is short.
class PacketReader {
  public:
    PacketReader(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}
    // Our header for this game; false for another game, version or anything that is not ours.
    bool header(const GameIdentifier& game, RPacketHeader& out);
    bool u8(uint8_t& v);
    bool i32(int32_t& v);
    bool f64(double& v);
    bool text(std::string& s, size_t max_length);
    bool body(uint8_t& kind, int32_t& id, RValue& value);
    bool at_end() const { return m_left == 0; }

  private:
    bool take(void* out, size_t n);
    const uint8_t* m_data;
    size_t m_left;
};

// True when the bytes open with our magic: such a datagram is ours to parse or to refuse.
bool starts_with_magic(const uint8_t* data, size_t size);
