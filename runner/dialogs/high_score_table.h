#pragma once
// The running game's high-score table: read from the store on first use, written back after
// every change, and shown in its form, where a new score's player types a name straight into
// the table.
#include "runner/dialogs/high_score_store.h"

#include <memory>
#include <string>

// The store the tables are kept in (a file store in the user's data folder until one is set).
// Wiring, outside the dialogs' reset.
void set_high_score_store(std::unique_ptr<HighScoreStore> store);

// The list of the running game (its game id), read from the store on first use; ranks that
// were never stored read as the "nobody" string with score 0.
RHighScoreList& high_score_list();
void high_score_clear();
void high_score_add(std::string name, int32_t score);
// The entry at rank 1 .. 10; the "nobody" entry for any other rank.
RHighScoreEntry high_score_entry(int rank);

// The form's client size and where its rows sit.
constexpr int kHighScoreFormWidth = 360, kHighScoreFormHeight = 400;
constexpr int kHighScoreRowTop = 48, kHighScoreRowStep = 32, kHighScoreRowHeight = 25;

// Shows the table modally. When score finds a rank, the entries below move down and the player
// types the name at that rank (Escape or Enter ends it); the entry is stored with the name
// typed. Without a window, the entry is stored with an empty name.
void high_score_show(int32_t score);
