#pragma once
// Where the high-score tables are kept between runs: one list of ten per game id, each entry
// in its stored text form (high_scores.h) under the value names "Rank1" .. "Rank10". The
// program's settings store takes this over once it exists; until then the tables live in a
// small file per game, or in memory for tests.
#include "runner/dialogs/high_scores.h"

#include <memory>
#include <string>

class HighScoreStore {
  public:
    virtual ~HighScoreStore() = default;
    // Fills the entries found; ranks that are missing or damaged keep what list held.
    virtual void load(int32_t game_id, RHighScoreList& list) = 0;
    // False when the list could not be written (the error is in *error).
    virtual bool save(int32_t game_id, const RHighScoreList& list, std::string* error) = 0;
};

// Tables in folder/scores-<game id>.txt, one "RankN=<stored text>" line per rank. An empty
// folder means $XDG_DATA_HOME/tamberlo (or ~/.local/share/tamberlo).
std::unique_ptr<HighScoreStore> make_file_high_score_store(std::string folder = {});
std::unique_ptr<HighScoreStore> make_memory_high_score_store();
