#include "runner/loading/game_data.h"

#include "runner/loading/loading_state.h"
#include "runner/loading/settings.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/temp_folder.h"
#include "runner/platform/ui.h"

#include <algorithm>

namespace {

const char* const kResourceDataError = "Error: Error in resource data.";

// The fixed load order with the progress of each step and the version its data begins with.
const RLoadStep kSteps[kLoadStepCount] = {
    {0, "Loading extension packages", 700},
    {5, "Loading sounds", 400},
    {10, "Loading sprites", 400},
    {23, "Loading backgrounds", 400},
    {30, "Loading paths", 420},
    {32, "Loading scripts", 400},
    {34, "Loading fonts", 540},
    {36, "Loading time lines", 500},
    {38, "Loading objects", 400},
    {40, "Loading rooms", 420},
    {43, "Loading included files", 620},
    {45, "Loading help", 600},
    {47, "Loading library init code", 500},
    {49, "Loading room order", 700},
};

int32_t version_of(LoadStep step) {
    return kSteps[int(step)].version;
}

// --- readers of the steps whose kind has not installed its own ---

template <LoadStep step> bool read_empty_list(CStream& s) {
    return read_resource_list(s, version_of(step), nullptr);
}

// The room list is followed by the last instance id and the last tile id.
bool read_empty_rooms(CStream& s) {
    if (!read_resource_list(s, version_of(LoadStep::rooms), nullptr)) return false;
    s.read_int();
    s.read_int();
    return true;
}

// Extension packages and included files are plain counted lists without per-slot flags.
template <LoadStep step> bool read_empty_counted(CStream& s) {
    return s.read_int() == version_of(step) && s.read_int() <= 0;
}

// The game information record has no empty form: it is read through and not kept.
bool skip_help(CStream& s) {
    if (s.read_int() != version_of(LoadStep::help)) return false;
    s.read_int();    // background colour
    s.read_bool();   // in the game window
    s.read_string(); // caption
    for (int i = 0; i < 4; ++i)
        s.read_int(); // left, top, width, height
    for (int i = 0; i < 4; ++i)
        s.read_bool();   // border, sizeable, on top, pause
    s.read_compressed(); // rich text
    return true;
}

bool skip_library_init(CStream& s) {
    if (s.read_int() != version_of(LoadStep::library_init)) return false;
    const int32_t count = s.read_int();
    for (int32_t i = 0; i < count; ++i)
        s.read_string();
    return true;
}

std::vector<int32_t>& order() {
    return loading_state().room_order;
}

bool read_room_order(CStream& s) {
    order().clear();
    if (s.read_int() != version_of(LoadStep::room_order)) return false;
    const int32_t count = s.read_int();
    if (count <= 0) return false;
    // Each entry is four bytes: a count larger than the rest of the stream is damage.
    if (size_t(count) > s.remaining() / 4) throw StreamError("room order longer than the data");
    for (int32_t i = 0; i < count; ++i)
        order().push_back(s.read_int());
    return true;
}

StepReader default_reader(LoadStep step) {
    switch (step) {
    case LoadStep::extensions:
        return read_empty_counted<LoadStep::extensions>;
    case LoadStep::sounds:
        return read_empty_list<LoadStep::sounds>;
    case LoadStep::sprites:
        return read_empty_list<LoadStep::sprites>;
    case LoadStep::backgrounds:
        return read_empty_list<LoadStep::backgrounds>;
    case LoadStep::paths:
        return read_empty_list<LoadStep::paths>;
    case LoadStep::scripts:
        return read_empty_list<LoadStep::scripts>;
    case LoadStep::fonts:
        return read_empty_list<LoadStep::fonts>;
    case LoadStep::time_lines:
        return read_empty_list<LoadStep::time_lines>;
    case LoadStep::objects:
        return read_empty_list<LoadStep::objects>;
    case LoadStep::rooms:
        return read_empty_rooms;
    case LoadStep::included_files:
        return read_empty_counted<LoadStep::included_files>;
    case LoadStep::help:
        return skip_help;
    case LoadStep::library_init:
        return skip_library_init;
    case LoadStep::room_order:
        return read_room_order;
    }
    return nullptr;
}

// The step readers and the two handlers are wiring installed at start-up, not loading state.
StepReader& reader(LoadStep step) {
    static StepReader readers[kLoadStepCount] = {};
    return readers[int(step)];
}

SettingsHandler& settings_handler() {
    static SettingsHandler handler = nullptr;
    return handler;
}

ProgressHandler& progress_handler() {
    static ProgressHandler handler = nullptr;
    return handler;
}

// The graphics library image is kept under its stored name in the temp folder, as games written
// for Windows expect; the matrix functions it would provide are built in, so it is
// never loaded. Only the file-name part of the stored name is used, so a name cannot place the
// file outside the temp folder.
void write_d3dx_image(const std::string& stored_name, const CStream& image) {
    std::string name = stored_name;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (platform::temp_folder().empty() || name.empty() || name == "." || name == "..") return;
    write_file(platform::temp_folder() + "/" + name, image.bytes());
}

// Fields of the unscrambled resource data before the lists.
void read_resource_header(CStream& data) {
    const int32_t before = data.read_int();
    const int32_t after = data.read_int();
    data.skip(size_t(std::max(before, 0)) * 4);
    const int32_t seed = data.read_int();
    data.skip(size_t(std::max(after, 0)) * 4);
    // The byte right after the filler stays as stored; everything behind it is scrambled.
    unscramble_positional(data, seed, int64_t(data.position()) + 1, 0);
    data.read_int(); // reserved
    RGameInfo& info = game_info();
    info.game_id = data.read_int();
    data.read_bytes(info.identifier.data(), info.identifier.size());
}

} // namespace

RGameInfo& game_info() {
    return loading_state().game_info;
}

const RLoadStep& load_step(LoadStep step) {
    return kSteps[int(step)];
}

void set_step_reader(LoadStep step, StepReader step_reader) {
    reader(step) = step_reader;
}

void set_progress_handler(ProgressHandler handler) {
    progress_handler() = handler;
}

void set_settings_handler(SettingsHandler handler) {
    settings_handler() = handler;
}

void progress(int percent, std::string_view text) {
    if (progress_handler()) progress_handler()(percent, text);
}

bool read_resource_list(CStream& s, int32_t version, const RecordReader& record) {
    if (s.read_int() != version) return false;
    const int32_t count = s.read_int();
    for (int32_t index = 0; index < count; ++index) {
        if (!s.read_bool()) continue;
        std::string name = s.read_string();
        if (!record || !record(s, index, std::move(name))) return false;
    }
    return true;
}

bool load_resources(CStream& s) {
    for (int i = 0; i < kLoadStepCount; ++i) {
        const auto step = LoadStep(i);
        progress(kSteps[i].percent, kSteps[i].text);
        const StepReader read = reader(step) ? reader(step) : default_reader(step);
        if (read(s)) continue;
        if (step == LoadStep::extensions)
            platform::ui().message("Error in loading extension packages.");
        platform::ui().message(kResourceDataError);
        return false;
    }
    return true;
}

bool read_game_data(CStream& s) {
    RGameInfo& info = game_info();
    info = RGameInfo{};
    if (s.read_int() != kGameMagic) {
        platform::ui().message("Error: Not a valid game file.");
        return false;
    }
    if (s.read_int() != kGameVersion) {
        platform::ui().message("Error: Wrong version number.");
        return false;
    }
    info.debug_mode = s.read_bool();
    if (!read_settings(s, settings())) {
        platform::ui().message(kResourceDataError);
        return false;
    }
    if (settings_handler() && !settings_handler()()) return false;
    progress(1, "Reading data");
    info.d3dx_name = s.read_string();
    write_d3dx_image(info.d3dx_name, s.read_compressed());

    CStream data = s.read_compressed();
    read_resource_header(data);
    return load_resources(data);
}

const std::vector<int32_t>& room_order() {
    return order();
}

int32_t first_room() {
    return order().empty() ? -1 : order().front();
}

int32_t last_room() {
    return order().empty() ? -1 : order().back();
}

int32_t next_in_order(int32_t room) {
    const auto& rooms = order();
    for (size_t i = rooms.size(); i-- > 1;)
        if (rooms[i - 1] == room) return rooms[i];
    return -1;
}

int32_t previous_in_order(int32_t room) {
    const auto& rooms = order();
    for (size_t i = 1; i < rooms.size(); ++i)
        if (rooms[i] == room) return rooms[i - 1];
    return -1;
}
