/*
 * Encodes and decodes the little-endian packets that copies of a game exchange.
 * PacketWriter::start lays down the header, then fields or a record body are appended.
 * PacketReader reads the same fields back in the same order, and every read goes through take,
 * which copies bytes only while enough remain.
 */
#include "runner/multiplayer/wire_format.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

PacketWriter::PacketWriter(const GameIdentifier& game, PacketType type, int32_t sender) {
    m_bytes.reserve(64);
    start(game, type, sender);
}

void PacketWriter::start(const GameIdentifier& game, PacketType type, int32_t sender) {
    m_bytes.clear();
    // The field order here (magic, version, game, sender, type) is the order header() checks them
    // in; changing one side alone makes every packet fail to parse.
    m_bytes.insert(m_bytes.end(), kPacketMagic.begin(), kPacketMagic.end());
    u8(kProtocolVersion);
    m_bytes.insert(m_bytes.end(), game.begin(), game.end());
    i32(sender);
    u8(static_cast<uint8_t>(type));
}

void PacketWriter::i32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    // Lowest byte first: 0x01020304 goes out as 04 03 02 01, and -1 as FF FF FF FF, because the
    // cast to uint32_t keeps the bits.
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    m_bytes.insert(m_bytes.end(), b, b + 4);
}

void PacketWriter::f64(double v) {
    uint64_t u = std::bit_cast<uint64_t>(v);
    uint8_t b[8];
    for (uint8_t& byte : b) {
        byte = static_cast<uint8_t>(u);
        u >>= 8;
    }
    m_bytes.insert(m_bytes.end(), b, b + 8);
}

void PacketWriter::text(const std::string& s, size_t max_length) {
    // The length written is the cut length, so a 40000-byte text with the default limit is sent as
    // length 32000 followed by its first 32000 bytes.
    const size_t n = std::min(s.size(), max_length);
    i32(static_cast<int32_t>(n));
    m_bytes.insert(m_bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

void PacketWriter::body(uint8_t kind, int32_t id, const RValue& value) {
    u8(kind);
    i32(id);
    u8(value.is_string() ? 1 : 0);
    if (value.is_string())
        text(value.str());
    else
        f64(value.real());
}

bool PacketReader::take(void* out, size_t n) {
    // A short read zeroes what is left, so every later read of one or more bytes also fails and
    // callers can chain reads with || and test once.
    if (m_left < n) {
        m_left = 0;
        return false;
    }
    std::memcpy(out, m_data, n);
    m_data += n;
    m_left -= n;
    return true;
}

bool PacketReader::u8(uint8_t& v) {
    return take(&v, 1);
}

bool PacketReader::i32(int32_t& v) {
    uint8_t b[4];
    if (!take(b, 4)) return false;
    v = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                             uint32_t(b[3]) << 24);
    return true;
}

bool PacketReader::f64(double& v) {
    uint8_t b[8];
    if (!take(b, 8)) return false;
    uint64_t u = 0;
    // Walks from the last byte down so that b[0] ends as the lowest byte, mirroring the writer.
    for (int i = 7; i >= 0; --i)
        u = u << 8 | b[i];
    v = std::bit_cast<double>(u);
    return true;
}

bool PacketReader::text(std::string& s, size_t max_length) {
    int32_t n = 0;
    // Negative lengths, lengths over max_length and lengths beyond the remaining bytes are refused
    // before anything is copied.
    if (!i32(n) || n < 0 || static_cast<size_t>(n) > max_length || static_cast<size_t>(n) > m_left)
        return false;
    s.assign(reinterpret_cast<const char*>(m_data), static_cast<size_t>(n));
    m_data += n;
    m_left -= static_cast<size_t>(n);
    return true;
}

bool PacketReader::body(uint8_t& kind, int32_t& id, RValue& value) {
    uint8_t is_string = 0;
    if (!u8(kind) || kind > kKindMessage || !i32(id) || !u8(is_string) || is_string > 1)
        return false;
    if (is_string) {
        std::string s;
        if (!text(s, kMaxMessageText)) return false;
        value.set_string(std::move(s));
        return true;
    }
    double r = 0;
    if (!f64(r)) return false;
    value.set_real(r);
    return true;
}

bool starts_with_magic(const uint8_t* data, size_t size) {
    // The size test comes first so std::equal never reads past a short buffer.
    return size >= kPacketMagic.size() &&
           std::equal(kPacketMagic.begin(), kPacketMagic.end(), data);
}

bool PacketReader::header(const GameIdentifier& game, RPacketHeader& out) {
    uint8_t magic[4], version = 0, type = 0;
    GameIdentifier id;
    // Each test runs only if the previous one passed; the type must lie between query and payload,
    // so 0 or 6 is refused.
    if (!take(magic, 4) || !starts_with_magic(magic, 4) || !u8(version) ||
        version != kProtocolVersion || !take(id.data(), id.size()) || id != game ||
        !i32(out.sender) || !u8(type) || type < uint8_t(PacketType::query) ||
        type > uint8_t(PacketType::payload))
        return false;
    out.type = static_cast<PacketType>(type);
    return true;
}
