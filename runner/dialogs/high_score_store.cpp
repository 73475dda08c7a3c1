#include "runner/dialogs/high_score_store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr const char* kRankPrefix = "Rank";

std::string default_folder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/tamberlo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/tamberlo";
}

// "RankN" for ranks 1 .. 10, 0 for any other name.
int rank_of(std::string_view name) {
    if (name.substr(0, 4) != kRankPrefix) return 0;
    const std::string digits(name.substr(4));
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
        const int rank = rank_of(std::string_view(line).substr(0, equals));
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

class FileHighScoreStore final : public HighScoreStore {
  public:
    explicit FileHighScoreStore(std::string folder)
        : m_folder(folder.empty() ? default_folder() : std::move(folder)) {}

    void load(int32_t game_id, RHighScoreList& list) override {
        std::ifstream in(path(game_id));
        if (in) read_values(in, game_id, list);
    }

    // Written to a temporary file first and renamed over the old one, so that a run that
    // stops half-way through leaves the previous table whole.
    bool save(int32_t game_id, const RHighScoreList& list, std::string* error) override {
        std::error_code code;
        std::filesystem::create_directories(m_folder, code);
        const std::string target = path(game_id), temporary = target + ".new";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << write_values(game_id, list);
            if (!out.flush()) {
                *error = "Cannot write the high-score table to " + temporary;
                return false;
            }
        }
        std::filesystem::rename(temporary, target, code);
        if (code) *error = "Cannot write the high-score table to " + target + ": " + code.message();
        return !code;
    }

  private:
    std::string path(int32_t game_id) const {
        return m_folder + "/scores-" + std::to_string(game_id) + ".txt";
    }
    std::string m_folder;
};

class MemoryHighScoreStore final : public HighScoreStore {
  public:
    void load(int32_t game_id, RHighScoreList& list) override {
        std::istringstream in(m_tables[game_id]);
        read_values(in, game_id, list);
    }
    bool save(int32_t game_id, const RHighScoreList& list, std::string*) override {
        m_tables[game_id] = write_values(game_id, list);
        return true;
    }

  private:
    std::map<int32_t, std::string> m_tables;
};

} // namespace

std::unique_ptr<HighScoreStore> make_file_high_score_store(std::string folder) {
    return std::make_unique<FileHighScoreStore>(std::move(folder));
}

std::unique_ptr<HighScoreStore> make_memory_high_score_store() {
    return std::make_unique<MemoryHighScoreStore>();
}
