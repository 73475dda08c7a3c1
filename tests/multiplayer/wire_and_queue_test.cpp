// The record body and our packet header byte for byte, what a reader refuses, and the rules of
// the message queue.
#include "runner/multiplayer/message_queue.h"
#include "runner/multiplayer/wire_format.h"

#include <gtest/gtest.h>

namespace {

// The identifier written into each header and expected back by the reader; changing one of its
// bytes makes a packet belong to another game.
const GameIdentifier kGame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

RValue text(std::string s) {
    RValue v;
    v.set_string(std::move(s));
    return v;
}

TEST(WireFormat, BodyOfARealIsKindIdFlagAndDouble) {
    PacketWriter w(kGame, PacketType::payload, 7);
    RValue v;
    v.set_real(1.5);
    w.body(kKindMessage, 0x01020304, v);
    // The header takes the first kPacketHeaderSize bytes, so everything after it is the record
    // body.
    const std::vector<uint8_t> body(w.bytes().begin() + kPacketHeaderSize, w.bytes().end());
    // Kind 1, then the id 0x01020304 least significant byte first as 4, 3, 2, 1, then the string
    // flag 0, then the eight bytes of the double 1.5, least significant first.
    const std::vector<uint8_t> expected = {1, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    EXPECT_EQ(body, expected);
}

TEST(WireFormat, BodyOfAStringCarriesItsLengthAndIsCutAt32000Bytes) {
    PacketWriter w(kGame, PacketType::payload, 7);
    w.body(kKindSharedData, 9, text("ab"));
    const std::vector<uint8_t> body(w.bytes().begin() + kPacketHeaderSize, w.bytes().end());
    // Kind 0, the id 9 as four bytes, string flag 1, the length 2 as four bytes, then the
    // characters with no terminator.
    EXPECT_EQ(body, (std::vector<uint8_t>{0, 9, 0, 0, 0, 1, 2, 0, 0, 0, 'a', 'b'}));

    PacketWriter big(kGame, PacketType::payload, 7);
    big.body(kKindMessage, 1, text(std::string(40000, 'x')));
    PacketReader r(big.bytes().data(), big.bytes().size());
    RPacketHeader h;
    // Start values that a successful read has to overwrite.
    uint8_t kind = 9;
    int32_t id = 0;
    RValue v;
    ASSERT_TRUE(r.header(kGame, h));
    ASSERT_TRUE(r.body(kind, id, v));
    // at_end confirms that the cut text left no bytes behind.
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(v.str(), std::string(32000, 'x'));
}

TEST(WireFormat, ReaderRefusesWhatDoesNotParse) {
    PacketWriter good(kGame, PacketType::payload, 3);
    good.body(kKindMessage, 1, text("hello"));
    const std::vector<uint8_t> g = good.bytes();
    // Copies the good packet with one byte replaced, so each case differs from a valid packet in
    // one place only.
    const auto changed = [&](size_t at, uint8_t byte) {
        std::vector<uint8_t> b = g;
        b[at] = byte;
        return b;
    };
    // Within the body the kind sits at +0, the id at +1 to +4, the string flag at +5 and the
    // length at +6 to +9, least significant first; "hello" has length 5.
    const size_t body = kPacketHeaderSize;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated header", std::vector<uint8_t>(g.begin(), g.begin() + 10)},
        {"truncated text", std::vector<uint8_t>(g.begin(), g.end() - 1)},
        {"wrong magic", changed(0, 'X')},
        {"other version", changed(4, 99)},
        {"other game", changed(5, 0xEE)},
        {"unknown type", changed(kPacketHeaderSize - 1, 77)},
        {"unknown kind", changed(body, 5)},
        {"bad string flag", changed(body + 5, 2)},
        {"length beyond the packet", changed(body + 6, 200)},
        {"negative length", changed(body + 9, 0x80)},
        {"length over 32000", changed(body + 7, 0x7D)}, // 0x7D05 = 32005
    };
    for (const Case& c : cases) {
        PacketReader r(c.bytes.data(), c.bytes.size());
        RPacketHeader h;
        uint8_t kind = 0;
        int32_t id = 0;
        RValue v;
        // The reads short-circuit, so a case may fail in the header, in the body or by leaving
        // bytes unread; any of the three counts as refused.
        EXPECT_FALSE(r.header(kGame, h) && r.body(kind, id, v) && r.at_end()) << c.what;
    }
}

RMessageRecord from(int32_t player, int32_t id) {
    RMessageRecord r;
    r.from = player;
    r.id = id;
    return r;
}

TEST(MessageQueue, TakesInArrivalOrderPerSenderAndCounts) {
    MessageQueue q;
    // Sender 5 sends ids 1 and 3, sender 7 sends id 2.
    q.add(from(5, 1));
    q.add(from(7, 2));
    q.add(from(5, 3));
    RMessageRecord got;
    // Taking from sender 7 passes over sender 5's older message.
    ASSERT_TRUE(q.take(7, got));
    EXPECT_EQ(got.id, 2);
    // Sender 0 means any sender: the oldest left, id 1.
    ASSERT_TRUE(q.take(0, got));
    EXPECT_EQ(got.id, 1);
    // Only id 3 remains, and counting for sender 7 finds nothing.
    EXPECT_EQ(q.count(0), 1);
    EXPECT_EQ(q.count(7), 0);
    q.clear(5);
    // Clearing sender 5 removes id 3, the last record.
    EXPECT_FALSE(q.take(0, got));
}

TEST(MessageQueue, FullQueueCompactsTakenRecordsThenDropsNewcomers) {
    MessageQueue q;
    for (int i = 0; i < 4000; ++i)
        ASSERT_TRUE(q.add(from(5 + i % 2, i)));
    // The 4001st record is refused and counted as dropped.
    EXPECT_FALSE(q.add(from(5, 4000)));
    EXPECT_EQ(q.dropped(), 1u);
    // Taking from the second sender leaves taken records behind the read position; a full
    // queue makes room by dropping them and keeps the order of the rest.
    RMessageRecord got;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(q.take(6, got));
    EXPECT_TRUE(q.add(from(6, 4001)));
    // 4000 minus the three taken plus the one added gives 3998.
    EXPECT_EQ(q.count(0), 3998);
    ASSERT_TRUE(q.take(0, got));
    // Sender 5's id 0 is still the oldest after compaction.
    EXPECT_EQ(got.id, 0);
}

} // namespace
