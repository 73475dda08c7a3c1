#include "runner/loading/program.h"

#include "runner/loading/game_data.h"
#include "runner/loading/settings.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/paths.h"
#include "runner/platform/process.h"
#include "runner/platform/temp_folder.h"
#include "runner/platform/ui.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

// A copy of the program with exactly this file name holds no game and is told which to run.
constexpr std::string_view kBareRunnerName = "runner";

struct RStartup {
    std::vector<std::string> parameters;
    RRunOptions options;
    GamePlayer player = nullptr;
};

// Filled once from the command line and kept for the whole run: not loading state.
RStartup& startup() {
    static RStartup s;
    return s;
}

bool parse_frames(std::string_view text, int64_t& frames) {
    if (text.empty() || text.size() > 12) return false;
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    frames = n;
    return true;
}

// Splits argv into the runner's own options and what the game sees. False (after a message)
// when an option lacks its value.
bool parse_command_line(int argc, char** argv) {
    RStartup& s = startup();
    const GamePlayer player = s.player;
    s = RStartup{};
    s.player = player;
    RRunOptions& o = s.options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string* value = nullptr;
        if (arg == "--headless" || arg == "--verbose" || arg == "--frame-times") {
            (arg == "--headless"  ? o.headless
             : arg == "--verbose" ? o.verbose
                                  : o.frame_times) = true;
            continue;
        }
        if (arg == "--input")
            value = &o.input;
        else if (arg == "--screenshot")
            value = &o.screenshot;
        else if (arg == "--log")
            value = &o.log;
        else if (arg != "--frames") {
            s.parameters.emplace_back(arg);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "runner: %s needs a value\n", argv[i]);
            return false;
        }
        ++i;
        if (value)
            *value = argv[i];
        else if (!parse_frames(argv[i], o.frames)) {
            std::fprintf(stderr, "runner: --frames needs a whole number of steps, not '%s'\n",
                         argv[i]);
            return false;
        }
    }
    return true;
}

void choose_ui() {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (startup().options.headless || !display) {
        startup().options.headless = true;
        // Unattended runs go on after a non-fatal error, as a player pressing Ignore would:
        // the report still reaches standard error and the log.
        platform::set_ui(platform::make_headless_ui(platform::ErrorChoice::ignore));
    } else {
        platform::set_ui(platform::make_desktop_ui());
    }
}

std::string hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// What was read, printed at the start of a headless run so its output identifies the game.
void report_loaded_game() {
    const RGameInfo& info = game_info();
    const RSettings& set = settings();
    std::printf("game id: %d\n", info.game_id);
    std::printf("game identifier: %s\n",
                hex(info.identifier.data(), info.identifier.size()).c_str());
    std::printf("debug mode: %s\n", info.debug_mode ? "on" : "off");
    std::printf("settings: full screen %d, scale %d, colour 0x%06X, priority %d, loading bar %d\n",
                int(set.full_screen), set.scale, unsigned(set.outside_colour), set.priority,
                int(set.show_loading_bar));
    std::printf("constants: %zu\n", set.constant_names.size());
    for (size_t i = 0; i < set.constant_names.size(); ++i)
        std::printf("  %s = %s\n", set.constant_names[i].c_str(), set.constant_values[i].c_str());
    std::printf("first room: %d\n", first_room());
    std::fflush(stdout);
}

int play_game(const std::string& path) {
    if (!open_game_file(path)) return kExitNotStarted;
    try {
        platform::set_priority(settings().priority);
        if (startup().options.verbose || !startup().player) report_loaded_game();
        return startup().player ? startup().player() : kExitNormal;
    } catch (...) {
        platform::ui().message("Unexpected error occured when running the game.");
        return kExitFatalError;
    }
}

constexpr const char* kUsage =
    "usage: runner GAME [--headless] [--frames N] [--input FILE] [--screenshot FILE]\n"
    "              [--log FILE] [--verbose] [--frame-times] [PARAMETER...]\n"
    "Runs the game written behind a copy of this program.\n";

enum class GameFileChoice { chosen, help, missing };

// The game file: the program's own image, or for the bare runner its first parameter. Only
// the bare runner answers --help: a game's own copy passes every word on to the game.
GameFileChoice choose_game_file(std::string& path) {
    const std::string self = platform::program_path();
    if (std::filesystem::path(self).filename() != kBareRunnerName) {
        path = self;
        return GameFileChoice::chosen;
    }
    auto& parameters = startup().parameters;
    if (parameters.empty()) {
        std::fputs(kUsage, stderr);
        return GameFileChoice::missing;
    }
    if (parameters.front() == "--help" || parameters.front() == "-h") {
        std::fputs(kUsage, stdout);
        return GameFileChoice::help;
    }
    path = parameters.front();
    parameters.erase(parameters.begin());
    return GameFileChoice::chosen;
}

} // namespace

const std::vector<std::string>& game_parameters() {
    return startup().parameters;
}

bool headless() {
    return startup().options.headless;
}

const RRunOptions& run_options() {
    return startup().options;
}

void set_game_player(GamePlayer player) {
    startup().player = player;
}

bool open_game_file(const std::string& path) {
    try {
        if (is_folder(path)) {
            platform::ui().message("Error: " + path + " is a directory, not a game file.");
            return false;
        }
        // Only the game data is read, in one go: the program image before it is already in
        // memory as the running program.
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        auto bytes = error ? std::nullopt : read_file_from(path, uint64_t(kGameDataOffset));
        if (!bytes) {
            platform::ui().message("Error: Cannot read the game file.");
            return false;
        }
        if (size < uintmax_t(kGameDataOffset)) {
            platform::ui().message("Error: Not a valid game file.");
            return false;
        }
        CStream stream(std::move(*bytes));
        return read_game_data(stream);
    } catch (...) {
        platform::ui().message("Failed to load the game data. File seems corrupted.");
        return false;
    }
}

int runner_main(int argc, char** argv) {
    if (!parse_command_line(argc, argv)) return kExitNotStarted;
    choose_ui();
    if (!platform::make_temp_folder())
        platform::ui().message(
            "Failed to create temp dir. This can cause serious problems with sounds, etc.");
    std::string path;
    const GameFileChoice choice = choose_game_file(path);
    int status = choice == GameFileChoice::help ? kExitNormal : kExitNotStarted;
    if (choice == GameFileChoice::chosen) {
        startup().parameters.insert(startup().parameters.begin(), path);
        status = play_game(path);
    }
    platform::remove_temp_folder();
    return status;
}
