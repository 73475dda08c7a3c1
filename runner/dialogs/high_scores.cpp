/*
 * Keeps a ten-entry list ordered from the highest score down, and turns each entry into a
 * letters-only text and back. Insertion places a score above the first strictly smaller one and
 * drops the last entry. Encoding writes sixteen score bytes and then the name, adds to each byte
 * an amount that depends on its position and the game id, and spells each byte as two letters.
 * Decoding subtracts the same amount, so a text decodes to the original entry only with the game
 * id it was encoded with.
 */
#include "runner/dialogs/high_scores.h"

#include <vector>

namespace {

// The score's bytes before the name.
constexpr size_t kScoreBytes = 16;

// What is added to the byte at position i: changes along the buffer and between games.
uint8_t mix(size_t i, int32_t game_id) {
    // The sum wraps modulo 256. A negative game id is converted to unsigned first and wraps too.
    return uint8_t((i * 7 + 13 + uint32_t(game_id)) & 0xFF);
}

} // namespace

void high_score_fill(RHighScoreList& list, std::string_view name) {
    for (RHighScoreEntry& entry : list)
        entry = {std::string(name), 0};
}

int high_score_rank_for(const RHighScoreList& list, int32_t score) {
    for (int rank = 0; rank < kHighScoreRanks; ++rank)
        if (list[size_t(rank)].score < score) return rank;
    return -1;
}

int high_score_insert(RHighScoreList& list, std::string name, int32_t score) {
    const int rank = high_score_rank_for(list, score);
    if (rank < 0) return -1;
    // Entries are moved from the bottom up, so each one moves before it is overwritten; the entry
    // at rank 9 is lost.
    for (int i = kHighScoreRanks - 1; i > rank; --i)
        list[size_t(i)] = std::move(list[size_t(i - 1)]);
    list[size_t(rank)] = {std::move(name), score};
    return rank;
}

std::string high_score_encode(const RHighScoreEntry& entry, int32_t game_id) {
    std::vector<uint8_t> buffer(kScoreBytes);
    const int64_t score = entry.score; // sign-extended over all 16 bytes
    for (size_t i = 0; i < kScoreBytes; ++i)
        buffer[i] = uint8_t((i < 8 ? uint64_t(score) >> (8 * i) : (score < 0 ? 0xFF : 0)) & 0xFF);
    buffer.insert(buffer.end(), entry.name.begin(), entry.name.end());
    std::string text;
    text.reserve(buffer.size() * 2);
    for (size_t i = 0; i < buffer.size(); ++i) {
        // The addition wraps within a byte.
        const uint8_t b = uint8_t(buffer[i] + mix(i, game_id));
        // Each nibble becomes a letter from 'A' to 'P'. For example, the byte 0x3A becomes "DK".
        text += char('A' + (b >> 4));
        text += char('A' + (b & 0xF));
    }
    return text;
}

bool high_score_decode(std::string_view text, int32_t game_id, RHighScoreEntry* entry) {
    // Sixteen score bytes need at least 32 letters.
    if (text.size() % 2 != 0 || text.size() < 2 * kScoreBytes) return false;
    std::string bytes(text.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = text[2 * i] - 'A', low = text[2 * i + 1] - 'A';
        if (high < 0 || high > 15 || low < 0 || low > 15) return false;
        // The subtraction wraps modulo 256 and undoes the addition made in encode.
        bytes[i] = char(uint8_t((high << 4 | low) - mix(i, game_id)));
    }
    // The low four bytes hold every score a game can reach; the rest only carry the sign.
    uint32_t score = 0;
    // Bytes 4 to 15 are read neither for the score nor for the sign.
    for (size_t i = 0; i < 4; ++i)
        score |= uint32_t(uint8_t(bytes[i])) << (8 * i);
    // The unsigned-to-signed conversion brings negative scores back, so 0xFFFFFFFF becomes -1.
    entry->score = int32_t(score);
    // The name is every byte after the sixteenth, and may be empty.
    entry->name = bytes.substr(kScoreBytes);
    return true;
}
