// Arbitrary bytes as a saved game of the running game (its version and game id in front, so the
// reader gets past the first checks): a load either succeeds or is refused, and a refused load
// leaves the game state exactly as it was.
#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"
#include "runner/runtime/game_state.h"
#include "runner/runtime/runtime_state.h"
#include "runner/runtime/saved_games.h"
#include "runner/script/error_reporting.h"
#include "runner/script/script_state.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct Snapshot {
    double score, lives, health;
    int32_t room_index;
    size_t rooms;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
    const RGameState& g = game_state();
    return {double(g.score), double(g.lives), double(g.health), g.room_index, g.rooms.size()};
}

const std::string& save_file() {
    static const std::string name = "/tmp/fuzz-saved-game-" + std::to_string(getpid()) + ".sav";
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_state().reset();
    error_settings() = RErrorSettings{false, false, false}; // record errors, show no form
    game_state().score = 17;
    game_state().lives = 3;
    CStream file;
    file.write_int(kSaveVersion);
    file.write_int(game_info().game_id);
    file.write_bytes(data, size);
    write_file(save_file(), file.bytes());
    const Snapshot before = snapshot();
    if (!load_game(save_file()) && !(snapshot() == before)) std::abort();
    unlink(save_file().c_str());
    return 0;
}
