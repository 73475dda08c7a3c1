// Fuzz target of the game-data reader. The first byte picks what the rest of the input is:
//   0: the game data as it stands behind the runner image (header, settings, blocks);
//   1: the resource data from its reserved word on, wrapped here in a valid header and
//      scrambled and compressed like a real game, so the list readers see the bytes directly;
//   2: a settings record.
// Every input must end in a result or a StreamError: never a crash or a read outside a buffer.
// The resource kinds' readers are installed, so their records are fuzzed too.
#include "runner/loading/game_data.h"
#include "runner/builtins.h"
#include "runner/loading/settings.h"
#include "runner/loading/stream.h"
#include "runner/platform/ui.h"
#include "runner/resources/resource_kinds.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class SilentUI final : public platform::UI {
  public:
    void message(std::string_view) override {}
    platform::ErrorChoice error_form(std::string_view, bool) override {
        return platform::ErrorChoice::abort;
    }
};

CStream wrap_resources(const uint8_t* data, size_t size) {
    constexpr int32_t seed = 4242;
    CStream resources;
    resources.write_int(0); // no filler before the seed
    resources.write_int(0); // nor after it
    resources.write_int(seed);
    const size_t first_plain = resources.position();
    resources.write_bytes(data, size);
    scramble_positional(resources, seed, int64_t(first_plain) + 1, 0);

    CStream game;
    game.write_int(kGameMagic);
    game.write_int(kGameVersion);
    game.write_bool(false);
    write_settings(game, RSettings{});
    game.write_string("D3DX8.dll");
    game.write_compressed({});
    game.write_compressed(resources.bytes());
    game.seek(0);
    return game;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform::set_ui(std::make_unique<SilentUI>());
        register_builtins(); // actions resolve their function names
        install_resource_loaders();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    try {
        if (mode == 0) {
            CStream game(std::vector<uint8_t>(data, data + size));
            read_game_data(game);
        } else if (mode == 1) {
            CStream game = wrap_resources(data, size);
            read_game_data(game);
        } else {
            CStream record(std::vector<uint8_t>(data, data + size));
            RSettings settings;
            read_settings(record, settings);
        }
    } catch (const StreamError&) {
        // A damaged file: the runner reports it as corrupted.
    }
    return 0;
}
