#pragma once
// The game data behind the runner image: where it starts, its header, and the resource lists
// in their fixed load order. Each resource kind installs the reader of its own step; a step
// without one accepts only an empty list, so older and newer builds fail cleanly instead of
// misreading records they do not know.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CStream;

// File offset of the game data in a game executable. tamberlo pads the runner image up to it;
// a post-build check makes the build fail when the stripped runner no longer fits below it.
constexpr int64_t kGameDataOffset = 16777216;
constexpr int32_t kGameMagic = 2062365;   // 0x001F781D
constexpr int32_t kGameVersion = 7019169; // 0x006B1AA1
// Length of the game identifier that finds multiplayer sessions of the same game.
constexpr size_t kGameIdentifierSize = 16;

// What the header and the resource data say about the game as a whole.
struct RGameInfo {
    bool debug_mode = false;
    std::string d3dx_name; // the graphics library image is written under this name
    int32_t game_id = 0;
    std::array<uint8_t, kGameIdentifierSize> identifier{};
};
RGameInfo& game_info();

// The load steps in the order in which they are stored and read.
enum class LoadStep {
    extensions,
    sounds,
    sprites,
    backgrounds,
    paths,
    scripts,
    fonts,
    time_lines,
    objects,
    rooms,
    included_files,
    help,
    library_init,
    room_order,
};
constexpr int kLoadStepCount = int(LoadStep::room_order) + 1;

struct RLoadStep {
    int percent;      // progress shown when the step starts
    const char* text; // and its text
    int32_t version;  // the version word the step's data begins with
};
const RLoadStep& load_step(LoadStep step);

// Reads one step's data from its version word on; false fails the load.
using StepReader = bool (*)(CStream& stream);
// Installs the reader of a step; nullptr restores the reader for an empty step.
void set_step_reader(LoadStep step, StepReader reader);

// Shows the progress of loading (installed by the loading form; nothing is shown without one).
using ProgressHandler = void (*)(int percent, std::string_view text);
void set_progress_handler(ProgressHandler handler);
void progress(int percent, std::string_view text);
// Called once the settings have been read, before anything else of the game: the runner opens
// its window and shows the loading form there. False fails the load (it showed its reason).
using SettingsHandler = bool (*)();
void set_settings_handler(SettingsHandler handler);

// The list framing shared by the resource kinds: version, count, then per slot an exists flag
// and, for a resource that exists, its name and its record. record is called for each resource
// with its slot index and name; empty slots keep their index and are skipped. A wrong version
// or a failing record fails the list. Without a record reader any resource fails the list.
using RecordReader = std::function<bool(CStream& stream, int32_t index, std::string name)>;
bool read_resource_list(CStream& stream, int32_t version, const RecordReader& record);

// Reads the game data from the stream positioned at its start: header, settings, the graphics
// library image (written into the temp folder, never loaded), then the resource data. Shows the
// message of a failure and returns false; a read past the end or a block that does not inflate
// throws StreamError, which the caller reports as a corrupted file.
bool read_game_data(CStream& stream);
// Reads the resource lists in load order from the unscrambled resource data.
bool load_resources(CStream& stream);

// The room order: the room the game starts in first.
const std::vector<int32_t>& room_order();
int32_t first_room();
int32_t last_room();
// The room after / before room in the order, -1 when there is none.
int32_t next_in_order(int32_t room);
int32_t previous_in_order(int32_t room);
