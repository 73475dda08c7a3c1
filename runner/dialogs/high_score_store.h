#pragma once
// Where the high-score tables are kept between runs: one list of ten per game id, each entry
// in its stored text form (high_scores.h) on a line "RankN=<stored text>", in the registry
// database (or in memory for tests).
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

// Tables in the registry database at path (empty: the user's default database), one text
// value "Table" per game under the key Software\Tamberlo\HighScores\<game id>.
std::unique_ptr<HighScoreStore> make_registry_high_score_store(std::string path = {});
std::unique_ptr<HighScoreStore> make_memory_high_score_store();
