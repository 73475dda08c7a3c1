#include "tools/tamberlo/game_writer.h"

#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"
#include "tools/tamberlo/project_kinds.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

// Counts of filler words around the seed are drawn from 1..kMaxFiller.
constexpr int32_t kMaxFiller = 12;
// Instance and tile ids of a game without rooms start above these counters.
constexpr int32_t kFirstInstanceId = 100000;
constexpr int32_t kFirstTileId = 10000000;

int32_t version_of(LoadStep step) {
    return load_step(step).version;
}

// The game information record: the look the tool gives every game, and the project's text.
void write_help(CStream& s, const std::string& text) {
    s.write_int(version_of(LoadStep::help));
    s.write_int(0x00E1FFFF); // background colour: light yellow
    s.write_bool(false);     // in the game window
    s.write_string("Game Information");
    s.write_int(-1); // left: centred
    s.write_int(-1); // top: centred
    s.write_int(600);
    s.write_int(400);
    s.write_bool(true);  // border
    s.write_bool(true);  // sizeable
    s.write_bool(false); // stay on top
    s.write_bool(true);  // pause the game
    s.write_compressed(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A kind that tamberlo knows writes its own global list; the others are written empty.
void write_step(CStream& s, LoadStep step, const RGameProject& project) {
    if (const RProjectKind* kind = project_kind(step)) {
        kind->write(s);
        return;
    }
    switch (step) {
    case LoadStep::rooms:
        s.write_int(version_of(step));
        s.write_int(0);
        s.write_int(kFirstInstanceId);
        s.write_int(kFirstTileId);
        break;
    case LoadStep::help:
        write_help(s, project.game_information);
        break;
    case LoadStep::room_order:
        s.write_int(version_of(step));
        s.write_int(int32_t(project.room_order.size()));
        for (int32_t room : project.room_order)
            s.write_int(room);
        break;
    default: // every other step: its version and a count of 0
        s.write_int(version_of(step));
        s.write_int(0);
        break;
    }
}

} // namespace

void write_resources(CStream& data, const RGameProject& project) {
    data.write_int(0); // reserved
    data.write_int(project.game_id);
    data.write_bytes(project.identifier.data(), project.identifier.size());
    for (int i = 0; i < kLoadStepCount; ++i)
        write_step(data, LoadStep(i), project);
}

CStream write_game_data(const RGameProject& project, uint32_t random_seed) {
    CStream resources;
    write_resources(resources, project);
    return write_game_data(project, resources, random_seed);
}

CStream write_game_data(const RGameProject& project, const CStream& resources,
                        uint32_t random_seed) {
    std::mt19937 random(random_seed);
    CStream data;
    const auto filler_count = int32_t(std::uniform_int_distribution<int>(1, kMaxFiller)(random));
    const auto after_count = int32_t(std::uniform_int_distribution<int>(1, kMaxFiller)(random));
    const auto seed = int32_t(random() & 0x7FFFFFFF);
    data.write_int(filler_count);
    data.write_int(after_count);
    for (int32_t i = 0; i < filler_count; ++i)
        data.write_int(int32_t(random()));
    data.write_int(seed);
    for (int32_t i = 0; i < after_count; ++i)
        data.write_int(int32_t(random()));
    const size_t first_plain = data.position();
    data.write_bytes(resources.bytes().data(), resources.size());
    // The first byte after the filler stays plain; the reader unscrambles from the next one.
    scramble_positional(data, seed, int64_t(first_plain) + 1, 0);

    CStream game;
    game.write_int(kGameMagic);
    game.write_int(kGameVersion);
    game.write_bool(project.debug_mode);
    write_settings(game, project.settings);
    game.write_string(project.d3dx_name);
    game.write_compressed({}); // the graphics library is built into the runner
    game.write_compressed(data.bytes());
    game.seek(0);
    return game;
}

bool is_program_image(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kElfMagic[] = {0x7F, 'E', 'L', 'F'};
    return bytes.size() >= sizeof kElfMagic && std::equal(kElfMagic, kElfMagic + 4, bytes.begin());
}

bool is_game_file(const std::string& path) {
    auto bytes = read_file(path);
    if (!bytes || !is_program_image(*bytes) ||
        bytes->size() < size_t(kGameDataOffset) + sizeof(int32_t))
        return false;
    CStream stream(std::move(*bytes));
    stream.seek(size_t(kGameDataOffset));
    return stream.read_int() == kGameMagic;
}

bool write_game(const std::string& runner_image, const std::string& output,
                const RGameProject& project, uint32_t random_seed, std::string& error) {
    auto image = read_file(runner_image);
    if (!image) {
        error = "cannot read the runner image " + runner_image + ": it " +
                unreadable_reason(runner_image);
        return false;
    }
    // Anything else written before the game data would be started by the shell as a script.
    if (!is_program_image(*image)) {
        error = "the runner image " + runner_image + " is not a program";
        return false;
    }
    if (int64_t(image->size()) > kGameDataOffset) {
        error = "the runner image " + runner_image + " is larger than the game data offset (" +
                std::to_string(kGameDataOffset) + " bytes)";
        return false;
    }
    image->resize(size_t(kGameDataOffset), 0);
    const CStream data = write_game_data(project, random_seed);
    image->insert(image->end(), data.bytes().begin(), data.bytes().end());
    if (!write_file_atomically(output, *image)) {
        error = "cannot write " + output;
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(output, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    return true;
}
