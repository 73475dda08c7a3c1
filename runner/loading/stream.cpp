/*
 * Implements the stream's little-endian primitives over a byte vector whose position may sit past
 * the end, plus zlib inflate and deflate and the seeded byte permutation used to scramble ranges
 * of a stream. Every read checks its length through require before touching the buffer and then
 * advances the position, and writes grow the vector as needed. Length-prefixed blocks nest:
 * read_block and read_compressed hand back a fresh stream at position 0, and read_bitmap adds an
 * absent-flag and a BMP signature check on top of read_compressed. Each scramble function builds
 * its table from the seed, clips the range and rewrites bytes in place.
 */
#include "runner/loading/stream.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

static_assert(sizeof(double) == 8, "reals are stored as IEEE 754 doubles");

namespace {

// Inflation works in chunks of this size, in and out, so a huge block never needs a second
// copy of its input.
constexpr size_t kInflateChunk = 32768;

// Stores v little-endian whatever the host order is.
template <typename T> void put_le(uint8_t* out, T v) {
    // Negative values are sign-extended to 64 bits first, but only the low sizeof(T) bytes are
    // kept: -1 as int32_t becomes FF FF FF FF.
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = uint8_t(uint64_t(v) >> (8 * i));
}

// Bytes 01 02 00 00 give 513; for int32_t the final narrowing wraps, so FF FF FF FF gives -1.
template <typename T> T get_le(const uint8_t* in) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= uint64_t(in[i]) << (8 * i);
    return T(v);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The index range [first, last) of the bytes a scramble call works on.
struct ByteRange {
    size_t first;
    size_t last;
};

// With a size of 10, start 4 and end 0 give [4,10); start 12 and end 5 clamp start to 10 and then
// down to 5, an empty range.
ByteRange clip_range(const CStream& stream, int64_t start, int64_t end) {
    const int64_t size = int64_t(stream.size());
    if (end <= 0 || end > size) end = size;
    start = std::clamp<int64_t>(start, 0, size);
    if (start > end) start = end;
    return {size_t(start), size_t(end)};
}

} // namespace

void CStream::clear() {
    m_bytes.clear();
    m_position = 0;
}

// remaining() is 0 once the position is past the end, so the check never adds count to the
// position and cannot overflow.
void CStream::require(size_t count) const {
    if (count > remaining()) throw StreamError("read past the end of the stream");
}

void CStream::read_bytes(void* destination, size_t count) {
    require(count);
    if (count) std::memcpy(destination, m_bytes.data() + m_position, count);
    m_position += count;
}

void CStream::skip(size_t count) {
    require(count);
    m_position += count;
}

int32_t CStream::read_int() {
    uint8_t raw[4];
    read_bytes(raw, 4);
    return get_le<int32_t>(raw);
}

bool CStream::read_bool() {
    return read_int() > 0;
}

double CStream::read_real() {
    uint8_t raw[8];
    read_bytes(raw, 8);
    const uint64_t bits = get_le<uint64_t>(raw);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

std::string CStream::read_string() {
    const int32_t length = read_int();
    if (length <= 0) return {};
    require(size_t(length));
    std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_position), size_t(length));
    m_position += size_t(length);
    return text;
}

// The sign is checked before the size_t conversion, which would otherwise turn a negative length
// into a huge count.
CStream CStream::read_block() {
    const int32_t length = read_int();
    if (length < 0) throw StreamError("negative block length");
    require(size_t(length));
    const auto first = m_bytes.begin() + std::ptrdiff_t(m_position);
    CStream block(std::vector<uint8_t>(first, first + length));
    m_position += size_t(length);
    return block;
}

CStream CStream::read_compressed() {
    const int32_t length = read_int();
    if (length < 0) throw StreamError("negative block length");
    require(size_t(length));
    // The stored bytes are inflated straight from the buffer through a span, without copying them
    // out first.
    CStream block(inflate_bytes({m_bytes.data() + m_position, size_t(length)}));
    m_position += size_t(length);
    return block;
}

std::vector<uint8_t> CStream::read_bitmap() {
    if (!read_bool()) return {};
    // When the flag is set the compressed block is consumed even if its content is then rejected,
    // so the fields after it stay aligned.
    std::vector<uint8_t> file = read_compressed().bytes();
    // A BMP file starts with "BM" and a 14-byte file header; anything else cannot be a picture.
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') return {};
    return file;
}

void CStream::write_bytes(const void* source, size_t count) {
    // Writing past the end grows the vector, and resize zero-fills any gap left by an earlier
    // seek.
    if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
    if (count) std::memcpy(m_bytes.data() + m_position, source, count);
    m_position += count;
}

void CStream::write_int(int32_t value) {
    uint8_t raw[4];
    put_le(raw, value);
    write_bytes(raw, 4);
}

// The stored int is the boolean's byte value with its top bit cleared: true is 1, false 0.
void CStream::write_bool(bool value) {
    write_int(int32_t(uint8_t(value) & 0x7F));
}

void CStream::write_real(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    uint8_t raw[8];
    put_le(raw, bits);
    write_bytes(raw, 8);
}

void CStream::write_string(std::string_view text) {
    write_int(int32_t(text.size()));
    write_bytes(text.data(), text.size());
}

void CStream::write_block(std::span<const uint8_t> data) {
    write_int(int32_t(data.size()));
    write_bytes(data.data(), data.size());
}

void CStream::write_compressed(std::span<const uint8_t> data) {
    write_block(deflate_bytes(data));
}

void CStream::write_bitmap(std::span<const uint8_t> bmp_file) {
    write_bool(!bmp_file.empty());
    if (!bmp_file.empty()) write_compressed(bmp_file);
}

std::string CStream::to_hex() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(m_bytes.size() * 2, '0');
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        text[2 * i] = digits[m_bytes[i] >> 4];
        text[2 * i + 1] = digits[m_bytes[i] & 15];
    }
    return text;
}

void CStream::from_hex(std::string_view text) {
    clear();
    m_bytes.reserve(text.size() / 2);
    // The loop stops when no full pair is left: "0aF" yields the single byte 0x0A.
    for (size_t i = 0; 2 * i + 1 < text.size(); ++i) {
        const int high = hex_value(text[2 * i]);
        const int low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            // On a bad pair the bytes decoded before it stay in the stream, with the position
            // reset to 0.
            m_position = 0;
            throw StreamError("not a hexadecimal number: " + std::string(text.substr(2 * i, 2)));
        }
        m_bytes.push_back(uint8_t(high * 16 + low));
    }
    m_position = 0;
}

std::vector<uint8_t> inflate_bytes(std::span<const uint8_t> data) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw StreamError("cannot start the inflater");
    std::vector<uint8_t> result;
    uint8_t out[kInflateChunk];
    size_t offset = 0;
    bool finished = false;
    try {
        // Each input chunk is inflated until its input is used up; the last one is finished
        // until the inflater reports the end of the zlib stream.
        do {
            // Empty input makes one pass with a zero-length last chunk; Z_FINISH then cannot
            // finish, the output buffer stays unused and the block is reported as ending early.
            const size_t chunk = std::min(kInflateChunk, data.size() - offset);
            zs.next_in = const_cast<Bytef*>(data.data() + offset);
            zs.avail_in = uInt(chunk);
            offset += chunk;
            const bool last = offset == data.size();
            for (;;) {
                zs.next_out = out;
                zs.avail_out = uInt(kInflateChunk);
                const int status = inflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
                // Z_BUF_ERROR only means no progress was possible with the buffers given; the
                // avail_out test below decides whether that is an error.
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                    throw StreamError("damaged compressed block");
                result.insert(result.end(), out, out + (kInflateChunk - zs.avail_out));
                if (status == Z_STREAM_END) {
                    finished = true;
                    break;
                }
                if (zs.avail_out != 0) {
                    // No room was missing, so the input ran out: fine mid-way, fatal at the end.
                    if (last) throw StreamError("compressed block ends early");
                    break;
                }
            }
        } while (!finished && offset < data.size());
    } catch (...) {
        // The inflater's state is released on every failure, including an allocation failure in
        // insert, before the exception goes on.
        inflateEnd(&zs);
        throw;
    }
    inflateEnd(&zs);
    return result;
}

std::vector<uint8_t> deflate_bytes(std::span<const uint8_t> data) {
    // compressBound gives the worst-case output size, so one compress2 call suffices and the
    // vector is then shrunk to the real length.
    uLongf length = compressBound(uLong(data.size()));
    std::vector<uint8_t> result(length);
    if (compress2(result.data(), &length, data.data(), uLong(data.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        throw StreamError("cannot compress block");
    result.resize(length);
    return result;
}

// Seed 0 gives step 6 and offset 0, so the first round swaps entries 7 and 8 of F. Index 0 is
// never swapped, so F[0] and G[0] stay 0, which is why the inverse loop can start at 1.
RScrambleTable scramble_table(int32_t seed) {
    RScrambleTable table;
    for (int i = 0; i < 256; ++i)
        table.forward[size_t(i)] = table.inverse[size_t(i)] = uint8_t(i);
    // 64-bit arithmetic and the lifts keep both parameters non-negative, so j stays within
    // 1..254 for every seed, also for seeds that come from a damaged file.
    int64_t step = int64_t(seed % kScrambleDivisor) + kScrambleAddend;
    int64_t offset = seed / kScrambleDivisor;
    // Seed -300 gives a remainder of -50, so step -44 is lifted to 206 and offset -1 to 16777215.
    if (step < 0) step += kScrambleStepLift;
    if (offset < 0) offset += kScrambleOffsetLift;
    for (int64_t k = 1; k <= kScrambleRounds; ++k) {
        // The remainder lies in 0..253, so j runs 1..254 and j + 1 never passes 255.
        const size_t j = size_t(1 + (k * step + offset) % kScrambleModulus);
        std::swap(table.forward[j], table.forward[j + 1]);
    }
    for (int i = 1; i < 256; ++i)
        table.inverse[table.forward[size_t(i)]] = uint8_t(i);
    return table;
}

void unscramble_positional(CStream& stream, int32_t seed, int64_t start, int64_t end) {
    const RScrambleTable table = scramble_table(seed);
    const ByteRange range = clip_range(stream, start, end);
    uint8_t* bytes = stream.bytes().data();
    for (size_t i = range.first; i < range.last; ++i)
        bytes[i] = uint8_t(table.inverse[bytes[i]] - uint8_t(i));
}

void unscramble_plain(CStream& stream, int32_t seed, int64_t start, int64_t end) {
    const RScrambleTable table = scramble_table(seed);
    const ByteRange range = clip_range(stream, start, end);
    uint8_t* bytes = stream.bytes().data();
    for (size_t i = range.first; i < range.last; ++i)
        bytes[i] = table.inverse[bytes[i]];
}

void scramble_positional(CStream& stream, int32_t seed, int64_t start, int64_t end) {
    const RScrambleTable table = scramble_table(seed);
    const ByteRange range = clip_range(stream, start, end);
    uint8_t* bytes = stream.bytes().data();
    // The index is added before F is applied, the reverse of the unscramble order, so G[F[b + i]]
    // - i gives b back.
    for (size_t i = range.first; i < range.last; ++i)
        bytes[i] = table.forward[uint8_t(bytes[i] + uint8_t(i))];
}

void scramble_plain(CStream& stream, int32_t seed, int64_t start, int64_t end) {
    const RScrambleTable table = scramble_table(seed);
    const ByteRange range = clip_range(stream, start, end);
    uint8_t* bytes = stream.bytes().data();
    for (size_t i = range.first; i < range.last; ++i)
        bytes[i] = table.forward[bytes[i]];
}
