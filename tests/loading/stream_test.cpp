/*
 * Tests CStream, the little-endian byte stream the loader reads from: 32-bit ints and bools,
 * 8-byte reals, length-prefixed strings, plain and zlib-compressed blocks, bitmaps, hex text and
 * in-place writes, together with the byte scramble tables and the positional and plain scramble
 * functions. The helpers below build the expected bytes by hand, so each encoding is checked
 * against a raw layout and not only by a round trip. Reads that run past the end are expected to
 * throw StreamError, while a bad version or a record the reader refuses returns false.
 */
#include "runner/loading/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The cast to unsigned makes the shifts well defined for negative values; for example, -1 gives FF
// FF FF FF.
std::vector<uint8_t> le32(int32_t v) {
    const auto u = uint32_t(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The raw characters, without a length prefix or a terminator.
std::vector<uint8_t> text_bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(loading_stream, IntAndBoolEncodings) {
    struct Case {
        int32_t stored;
        bool as_bool;
    };
    // A stored int reads as true only when it is above zero: 1, 2 and the maximum are true, while
    // 0, -1 and the minimum are false, and a bool always takes four bytes.
    const Case cases[] = {{0, false},
                          {1, true},
                          {2, true},
                          {-1, false},
                          {std::numeric_limits<int32_t>::min(), false},
                          {std::numeric_limits<int32_t>::max(), true}};
    for (const Case& c : cases) {
        CStream s(le32(c.stored));
        EXPECT_EQ(s.read_int(), c.stored);
        s.seek(0);
        EXPECT_EQ(s.read_bool(), c.as_bool) << c.stored;
        EXPECT_EQ(s.position(), 4u);
    }
}

TEST(loading_stream, WritesLittleEndianAndBoolsAsOneOrZero) {
    CStream s;
    s.write_int(0x01020304);
    s.write_bool(true);
    s.write_bool(false);
    // Bools are written as full 32-bit words holding 1 or 0.
    EXPECT_EQ(s.bytes(), cat({{4, 3, 2, 1}, le32(1), le32(0)}));
}

TEST(loading_stream, RealRoundTripKeepsEveryBit) {
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -1e300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity()};
    for (double v : values) {
        CStream s;
        s.write_real(v);
        ASSERT_EQ(s.size(), 8u);
        s.seek(0);
        const double back = s.read_real();
        // The sign bit is checked separately because -0.0 compares equal to 0.0.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
        EXPECT_EQ(back, v);
    }
    CStream one;
    one.write_real(1.0); // 0x3FF0000000000000 little-endian
    EXPECT_EQ(one.bytes(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(loading_stream, StringLengths) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string expected;
        size_t end_position;
    };
    // A length of zero or less yields an empty string and consumes only the length word.
    const Case cases[] = {
        {cat({le32(3), text_bytes("abcdef")}), "abc", 7},
        {cat({le32(0), text_bytes("abc")}), "", 4},  // only the length word is consumed
        {cat({le32(-5), text_bytes("abc")}), "", 4}, // negative: the same
        {cat({le32(2), {0, 0xFF}}), std::string("\0\xFF", 2), 6}, // bytes kept as they are
    };
    for (const Case& c : cases) {
        CStream s(c.bytes);
        EXPECT_EQ(s.read_string(), c.expected);
        EXPECT_EQ(s.position(), c.end_position);
    }
}

TEST(loading_stream, ReadsPastTheEndThrow) {
    using Read = void (*)(CStream&);
    // Each buffer is too short for its read; unlike a string, a block with length -1 throws, and a
    // length of 0x7FFFFFFF with two bytes after it must throw rather than succeed.
    const std::pair<std::vector<uint8_t>, Read> cases[] = {
        {{1, 2, 3}, [](CStream& s) { s.read_int(); }},
        {le32(1), [](CStream& s) { s.read_real(); }},
        {cat({le32(5), text_bytes("abcd")}), [](CStream& s) { s.read_string(); }},
        {cat({le32(0x7FFFFFFF), text_bytes("ab")}), [](CStream& s) { s.read_string(); }},
        {cat({le32(5), text_bytes("abcd")}), [](CStream& s) { s.read_block(); }},
        {le32(-1), [](CStream& s) { s.read_block(); }},
        {le32(-1), [](CStream& s) { s.read_compressed(); }},
        {cat({le32(9), text_bytes("abc")}), [](CStream& s) { s.read_compressed(); }},
        {{}, [](CStream& s) { s.skip(1); }},
    };
    for (const auto& [bytes, read] : cases) {
        CStream s(bytes);
        EXPECT_THROW(read(s), StreamError);
    }
    CStream far(le32(7));
    far.seek(1000); // a position beyond the end is allowed; reading there is not
    EXPECT_THROW(far.read_int(), StreamError);
    // Past the end, remaining() reports 0 instead of wrapping around.
    EXPECT_EQ(far.remaining(), 0u);
}

TEST(loading_stream, BlockIsACopyAtPositionZero) {
    // The block's bytes are copied into a new stream at position 0, and the source moves past the
    // length word and the data: 4 + 3 = 7, leaving byte 10 unread.
    CStream s(cat({le32(3), {7, 8, 9, 10}}));
    CStream block = s.read_block();
    EXPECT_EQ(block.bytes(), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(block.position(), 0u);
    EXPECT_EQ(s.position(), 7u);
}

TEST(loading_stream, CompressedBlocks) {
    // Larger than two inflate chunks, so the chunked path is taken.
    std::vector<uint8_t> data(100000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + i / 300);
    CStream s;
    s.write_compressed(data);
    s.write_compressed({}); // the zlib stream of no data
    s.write_int(42);
    s.seek(0);
    CStream first = s.read_compressed();
    EXPECT_EQ(first.bytes(), data);
    EXPECT_EQ(first.position(), 0u);
    EXPECT_EQ(s.read_compressed().size(), 0u);
    EXPECT_EQ(s.read_int(), 42);
}

TEST(loading_stream, DamagedCompressedBlocksThrow) {
    std::vector<uint8_t> data(70000, 'x');
    for (size_t i = 0; i < data.size(); i += 13)
        data[i] = uint8_t(i);
    // Every damaged variant below is derived from this valid stream.
    const std::vector<uint8_t> good = deflate_bytes(data);
    std::vector<std::vector<uint8_t>> bad = {
        {},                                             // no zlib header at all
        {good.begin(), good.begin() + 2},               // header only
        {good.begin(), good.end() - 4},                 // Adler-32 missing
        {good.begin(), good.begin() + good.size() / 2}, // cut in the middle
        text_bytes("not a zlib stream"),
    };
    std::vector<uint8_t> flipped = good;
    // Flips one byte in the middle of the stream.
    flipped[good.size() / 2] ^= 0x55;
    bad.push_back(flipped);
    std::vector<uint8_t> wrong_sum = good;
    // Changes only the final checksum byte, so the data itself inflates but the check must fail.
    wrong_sum.back() ^= 1;
    bad.push_back(wrong_sum);
    for (const auto& b : bad)
        EXPECT_THROW(inflate_bytes(b), StreamError) << b.size();
}

TEST(loading_stream, Bitmaps) {
    const std::vector<uint8_t> bmp = cat({text_bytes("BM"), std::vector<uint8_t>(60, 1)});
    CStream s;
    s.write_bitmap(bmp);
    s.write_bitmap({});
    // The hand-written presence flag and compressed block store something that is present but is
    // not a BMP.
    s.write_bool(true);
    s.write_compressed(text_bytes("GIF89a, not a bitmap"));
    s.write_int(5);
    s.seek(0);
    EXPECT_EQ(s.read_bitmap(), bmp);
    EXPECT_TRUE(s.read_bitmap().empty()); // absent
    EXPECT_TRUE(s.read_bitmap().empty()); // present but not a BMP file: reads as absent
    EXPECT_EQ(s.read_int(), 5);           // and reading goes on after it
}

TEST(loading_stream, WritingOverwritesAndGrows) {
    CStream s;
    s.write_int(1);
    s.write_int(2);
    // Writing at position 2 overwrites bytes 2 to 5 in place, and the size stays 8.
    s.seek(2);
    s.write_bytes("\xAA\xBB\xCC\xDD", 4);
    EXPECT_EQ(s.bytes(), (std::vector<uint8_t>{1, 0, 0xAA, 0xBB, 0xCC, 0xDD, 0, 0}));
    // Writing past the end grows the stream and fills the gap with zeros: byte 9 is 0 and the size
    // becomes 11.
    s.seek(10);
    s.write_bytes("\x01", 1);
    EXPECT_EQ(s.size(), 11u);
    EXPECT_EQ(s.bytes()[9], 0);
}

TEST(loading_stream, Hex) {
    CStream s(std::vector<uint8_t>{0x00, 0x1F, 0xA0, 0xFF});
    // Hex output uses upper-case digits, and an empty stream gives an empty string.
    EXPECT_EQ(s.to_hex(), "001FA0FF");
    EXPECT_EQ(CStream().to_hex(), "");

    struct Case {
        std::string text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"aB0f", {0xAB, 0x0F}}, // either case
        {"abc", {0xAB}},        // single trailing character ignored
        {"", {}},
        {"7", {}},
    };
    for (const Case& c : cases) {
        // from_hex replaces the contents and rewinds the stream, whatever the earlier position.
        CStream t(std::vector<uint8_t>{9, 9, 9}); // old contents are replaced
        t.seek(2);
        t.from_hex(c.text);
        EXPECT_EQ(t.bytes(), c.bytes) << c.text;
        EXPECT_EQ(t.position(), 0u);
    }
    // Non-hex characters, including a space and a sign, throw.
    for (const char* bad : {"zz", "0g", "12 4", "-1"}) {
        CStream t;
        EXPECT_THROW(t.from_hex(bad), StreamError) << bad;
    }
}

// Seeds include zero, values near 250 on both sides, negatives and both int32 limits.
TEST(loading_scramble, TablesArePermutationsWithZeroFixed) {
    const int32_t seeds[] = {0,
                             1,
                             249,
                             250,
                             12345,
                             -1,
                             -250,
                             -251,
                             std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max()};
    for (int32_t seed : seeds) {
        const RScrambleTable t = scramble_table(seed);
        EXPECT_EQ(t.forward[0], 0);
        EXPECT_EQ(t.inverse[0], 0);
        // inverse undoing forward for all 256 values means forward never sends two bytes to the
        // same value, so it is a permutation.
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(t.inverse[t.forward[size_t(i)]], i) << seed;
    }
    // Different seeds give different permutations (otherwise the seed would be pointless).
    EXPECT_NE(scramble_table(1).forward, scramble_table(2).forward);
}

TEST(loading_scramble, RoundTripsForManySeeds) {
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31 + 7);
    for (int32_t seed = -3000; seed < 3000; seed += 37) {
        CStream a(data);
        // The bytes before start index 5 must stay unchanged, and something after them must
        // change.
        scramble_positional(a, seed, 5, 0);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + 5, a.bytes().begin()));
        EXPECT_NE(a.bytes(), data);
        unscramble_positional(a, seed, 5, 0);
        EXPECT_EQ(a.bytes(), data) << seed;

        CStream b(data);
        // A plain scramble over 0 to 600 leaves bytes 600 and above untouched.
        scramble_plain(b, seed, 0, 600);
        EXPECT_TRUE(std::equal(data.begin() + 600, data.end(), b.bytes().begin() + 600));
        unscramble_plain(b, seed, 0, 600);
        EXPECT_EQ(b.bytes(), data) << seed;
    }
}

TEST(loading_scramble, PositionDependentUsesTheAbsoluteIndex) {
    CStream s(std::vector<uint8_t>(700, 0x5A));
    unscramble_positional(s, 777, 100, 0); // the start index does not shift the positions
    const auto& b = s.bytes();
    EXPECT_EQ(b[99], 0x5A); // before the start: untouched
    // Results differ by the distance between positions, mod 256: positions 300 and 556 are 256
    // apart and equal, 301 is one lower than 300, and 100 is 200 higher than 300.
    EXPECT_EQ(b[300], b[556]);
    EXPECT_EQ(uint8_t(b[300] - b[301]), 1);
    EXPECT_EQ(uint8_t(b[100] - b[300]), 200);

    CStream p(std::vector<uint8_t>(10, 0x5A));
    // With an end of 0, all ten bytes are changed, and each becomes the table inverse of 0x5A with
    // no positional part.
    unscramble_plain(p, 777, 0, 0);
    for (uint8_t v : p.bytes())
        EXPECT_EQ(v, scramble_table(777).inverse[0x5A]);
}

TEST(loading_scramble, RangesOutsideTheStreamAreClipped) {
    CStream s(std::vector<uint8_t>(10, 1));
    // Ranges beyond the stream change nothing; the plain unscramble over the clipped range and the
    // scramble after it cancel out.
    unscramble_positional(s, 3, 20, 40);
    unscramble_plain(s, 3, -5, 1000);
    scramble_plain(s, 3, -5, 0);
    EXPECT_EQ(s.bytes(), std::vector<uint8_t>(10, 1));
    CStream empty;
    // An empty stream stays empty.
    unscramble_positional(empty, 3, 1, 0);
    EXPECT_EQ(empty.size(), 0u);
}

} // namespace
