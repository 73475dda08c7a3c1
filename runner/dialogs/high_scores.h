#pragma once
// The table of the ten best scores of a game: its entries, how a new score finds its rank,
// and the scrambled text form in which each entry is stored (so that a player cannot raise
// a score by editing the stored value by hand without knowing the scheme).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kHighScoreRanks = 10;

struct RHighScoreEntry {
    std::string name;
    int32_t score = 0;
    bool operator==(const RHighScoreEntry&) const = default;
};

using RHighScoreList = std::array<RHighScoreEntry, kHighScoreRanks>;

// Every entry := (name, 0).
void high_score_fill(RHighScoreList& list, std::string_view name);
// The first rank (0-based) whose score is strictly smaller than score; -1 when there is none.
// An equal score therefore goes below the existing one.
int high_score_rank_for(const RHighScoreList& list, int32_t score);
// Inserts at that rank, moving the entries below down (the last one is lost); the rank, or -1
// when the score found none and nothing changed.
int high_score_insert(RHighScoreList& list, std::string name, int32_t score);

// The stored text of an entry: 16 bytes holding the score in base 256, least significant
// first (two's complement when negative), then the name's bytes; each byte mixed with its
// position and the game id, then written as two letters "A" + high four bits, "A" + low.
std::string high_score_encode(const RHighScoreEntry& entry, int32_t game_id);
// Reverses the encoding; false (entry untouched) for a text that no encoding makes: an odd
// length, a letter outside "A" .. "P", or fewer than 16 bytes.
bool high_score_decode(std::string_view text, int32_t game_id, RHighScoreEntry* entry);
