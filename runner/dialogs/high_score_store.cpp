/*
 * Keeps each game's high-score list as text lines "RankN=<stored entry>". write_values emits the
 * ten lines in rank order, and read_values parses them back into their slots, skipping lines
 * without '=' or with a name that rank_of rejects. The registry store keeps that text as a single
 * value per game and opens its database on the first load or save. The memory store keeps the same
 * text in a map keyed by game id, so both stores read and write one text form.
 */
#include "runner/dialogs/high_score_store.h"

#include "runner/platform/registry_store.h"

#include <map>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kRankPrefix = "Rank";

// "RankN" for ranks 1 .. 10, 0 for any other name.
int rank_of(std::string_view name) {
    // A name shorter than four characters yields a shorter view here, so it simply fails the
    // compare.
    if (name.substr(0, 4) != kRankPrefix) return 0;
    const std::string digits(name.substr(4));
    // Allowing at most two digits keeps stoi within range. "Rank07" passes and reads as 7, while
    // "Rank11" reads as 11 and is rejected below.
    if (digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int rank = std::stoi(digits);
    return rank >= 1 && rank <= kHighScoreRanks ? rank : 0;
}

void read_values(std::istream& in, int32_t game_id, RHighScoreList& list) {
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Only the text before the first '=' is the name; the rest of the line is the value.
        const int rank = rank_of(std::string_view(line).substr(0, equals));
        // A later line for the same rank overwrites an earlier one. A value that fails to decode
        // leaves the slot as it was.
        if (rank) high_score_decode(line.substr(equals + 1), game_id, &list[size_t(rank - 1)]);
    }
}

std::string write_values(int32_t game_id, const RHighScoreList& list) {
    std::ostringstream out;
    for (int rank = 1; rank <= kHighScoreRanks; ++rank)
        out << kRankPrefix << rank << '=' << high_score_encode(list[size_t(rank - 1)], game_id)
            << '\n';
    return out.str();
}

// Each game's table is one text value of the registry database (the RankN lines together), so
// that saving the ten ranks is one transaction: a run that stops half-way leaves the previous
// table whole, and two games saving at once both succeed.
class RegistryHighScoreStore final : public HighScoreStore {
  public:
    // An empty path selects the platform's default database path.
    explicit RegistryHighScoreStore(std::string path)
        : m_path(path.empty() ? platform::default_registry_path() : std::move(path)) {}

    void load(int32_t game_id, RHighScoreList& list) override {
        // When the database cannot be opened, the list is left as the caller filled it.
        if (!open(nullptr)) return;
        std::optional<platform::RegistryValue> value =
            m_store->get(platform::RegistryRoot::current_user, key(game_id), kTableValue);
        // A missing value or one of another kind leaves the list unchanged.
        if (!value || value->kind != platform::RegistryKind::text) return;
        std::istringstream in(value->text);
        read_values(in, game_id, list);
    }

    bool save(int32_t game_id, const RHighScoreList& list, std::string* error) override {
        if (!open(error)) return false;
        platform::RegistryValue value{platform::RegistryKind::text, write_values(game_id, list)};
        if (m_store->set(platform::RegistryRoot::current_user, key(game_id), kTableValue, value))
            return true;
        *error = "Cannot write the high-score table to " + m_path;
        return false;
    }

  private:
    static constexpr const char* kTableValue = "Table";

    // The game id in decimal is the last key component, so game id 42 gives a key ending in "\42".
    static std::string key(int32_t game_id) {
        return "Software\\Tamberlo\\HighScores\\" + std::to_string(game_id);
    }
    // Opened on first use, so that a game that never shows the table never touches the file.
    bool open(std::string* error) {
        // A failed open leaves m_store null, so the next load or save tries to open again.
        if (!m_store) m_store = platform::RegistryStore::open(m_path, error);
        return m_store != nullptr;
    }

    std::string m_path;
    std::unique_ptr<platform::RegistryStore> m_store;
};

class MemoryHighScoreStore final : public HighScoreStore {
  public:
    void load(int32_t game_id, RHighScoreList& list) override {
        // operator[] inserts an empty text for a game never saved, so that load reads no lines and
        // changes nothing.
        std::istringstream in(m_tables[game_id]);
        read_values(in, game_id, list);
    }
    bool save(int32_t game_id, const RHighScoreList& list, std::string*) override {
        // The whole table text is replaced at once.
        m_tables[game_id] = write_values(game_id, list);
        return true;
    }

  private:
    std::map<int32_t, std::string> m_tables;
};

} // namespace

std::unique_ptr<HighScoreStore> make_registry_high_score_store(std::string path) {
    return std::make_unique<RegistryHighScoreStore>(std::move(path));
}

std::unique_ptr<HighScoreStore> make_memory_high_score_store() {
    return std::make_unique<MemoryHighScoreStore>();
}
