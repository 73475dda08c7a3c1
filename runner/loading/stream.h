#pragma once
// The program's byte stream: an in-memory buffer with a current position and the typed
// primitives in which the game data, saved games and data-structure texts are written.
// All numbers are little-endian. A read that would run past the end throws StreamError and
// never touches memory outside the buffer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised by a read past the end, a block that does not inflate, or a malformed hex text.
// Whoever loads outside bytes catches it and reports the file as corrupted.
class StreamError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CStream {
  public:
    CStream() = default;
    explicit CStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::vector<uint8_t>& bytes() { return m_bytes; }
    size_t size() const { return m_bytes.size(); }
    size_t position() const { return m_position; }
    // Any position is allowed, also past the end: reads there fail, writes fill the gap with 0.
    void seek(size_t position) { m_position = position; }
    size_t remaining() const { return m_position < size() ? size() - m_position : 0; }
    void clear();

    // --- reading; each advances the position past what it read ---
    void read_bytes(void* destination, size_t count);
    void skip(size_t count);
    int32_t read_int();
    // True only for a stored int greater than 0: 2 is true, -1 is false.
    bool read_bool();
    double read_real();
    // A length of 0 or less gives the empty string and consumes only the length word.
    std::string read_string();
    // A new stream with the stored bytes, positioned at 0.
    CStream read_block();
    // A new stream with the inflated bytes of the stored zlib stream, positioned at 0.
    CStream read_compressed();
    // The stored picture as the bytes of a BMP file; empty when absent or not a BMP file.
    // Decoding the pixels is the business of whoever draws it.
    std::vector<uint8_t> read_bitmap();

    // --- writing at the position, growing the stream as needed ---
    void write_bytes(const void* source, size_t count);
    void write_int(int32_t value);
    void write_bool(bool value);
    void write_real(double value);
    void write_string(std::string_view text);
    void write_block(std::span<const uint8_t> data);
    void write_compressed(std::span<const uint8_t> data);
    // An empty span writes an absent bitmap.
    void write_bitmap(std::span<const uint8_t> bmp_file);

    // --- text encodings used by the data-structure functions ---
    // Every byte from the first as two upper-case hex digits.
    std::string to_hex() const;
    // Replaces the contents with the bytes of the hex pairs of text (either case); a single
    // trailing character is ignored; the position ends at 0. Throws StreamError on a non-hex pair.
    void from_hex(std::string_view text);

  private:
    // Checks that count bytes can be read at the position (never overflows).
    void require(size_t count) const;

    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

// Inflates one zlib stream (RFC 1950); throws StreamError when it is damaged or incomplete.
std::vector<uint8_t> inflate_bytes(std::span<const uint8_t> data);
// Deflates into one zlib stream at the best compression.
std::vector<uint8_t> deflate_bytes(std::span<const uint8_t> data);

// --- byte scrambling of the resource data, script texts and extension file blocks ---
//
// A seed picks a permutation F of the bytes 1..255 (0 stays 0) made of kScrambleRounds swaps of
// neighbours; G is its inverse. These constants must be the same in every writer of game data
// (they are documented in docs/game-data.md); changing one makes existing games unreadable.
constexpr int32_t kScrambleDivisor = 250; // seed mod divisor + addend is the step
constexpr int32_t kScrambleAddend = 6;
constexpr int64_t kScrambleStepLift = 250;        // added to a negative step
constexpr int64_t kScrambleOffsetLift = 16777216; // added to a negative offset (seed div divisor)
constexpr int32_t kScrambleModulus = 254;         // keeps the swapped pair within 1..255
constexpr int32_t kScrambleRounds = 10000;
// The fixed seed with which script source texts are stored.
constexpr int32_t kScriptScrambleSeed = 19937;

struct RScrambleTable {
    std::array<uint8_t, 256> forward; // F: plain byte -> stored byte
    std::array<uint8_t, 256> inverse; // G: stored byte -> plain byte
};

RScrambleTable scramble_table(int32_t seed);

// Both variants work in place on the bytes from start up to (not including) end; an end of 0
// or less means the end of the stream; indexes outside the stream are clipped.
// Position-dependent: byte b at absolute index i becomes (G[b] - i) mod 256.
void unscramble_positional(CStream& stream, int32_t seed, int64_t start, int64_t end);
// Plain: byte b becomes G[b].
void unscramble_plain(CStream& stream, int32_t seed, int64_t start, int64_t end);
// The writers' inverses of the two variants.
void scramble_positional(CStream& stream, int32_t seed, int64_t start, int64_t end);
void scramble_plain(CStream& stream, int32_t seed, int64_t start, int64_t end);
