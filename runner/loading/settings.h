#pragma once
// The game settings: the author's choices about the window, display mode, function keys,
// loading screen, error handling and the game's constants. One global record, read once
// right after the game data header and consulted by the parts of the program that act on it.
#include <cstdint>
#include <string>
#include <vector>

class CStream;

// The settings record must begin with this version; any other fails the read.
constexpr int32_t kSettingsVersion = 702;

struct RSettings {
    bool full_screen = false;
    bool interpolate = false;
    bool no_border = false;
    bool show_cursor = true;
    int32_t scale = 100; // percent; 0 fills the window, negative keeps the aspect ratio
    bool sizeable = false;
    bool stay_on_top = false;
    int32_t outside_colour = 0x00FFFFFF; // 0x00BBGGRR
    bool set_resolution = false;
    int32_t colour_depth = 0; // 0 no change, 1 16 bits, 2 32 bits
    int32_t resolution = 0;   // 0 no change, 1 320x240 ... 6 1600x1200
    int32_t frequency = 0;    // 0 no change, 1 60 Hz ... 5 120 Hz
    bool no_buttons = false;
    bool synchronization = false;
    bool key_f4_full_screen = true;
    bool key_f1_information = true;
    bool key_escape_ends = true;
    bool key_f5_f6_save_load = true;
    bool key_f9_screenshot = true;
    bool close_as_escape = true;
    int32_t priority = 0; // 0 normal, 1 above normal, 2 high
    bool freeze_when_inactive = false;
    bool show_loading_bar = true;
    // The three pictures of the loading form as BMP files, empty when absent. The loading
    // form takes them over and they are freed then.
    std::vector<uint8_t> bar_back_image;
    std::vector<uint8_t> bar_front_image;
    std::vector<uint8_t> loading_image;
    bool loading_transparent = false;
    int32_t loading_alpha = 255; // 0..255, 255 opaque
    bool scale_bar_image = true;
    bool show_errors = true;
    bool log_errors = false;
    bool abort_on_all_errors = false;
    bool uninitialised_are_zero = false;
    // The game's constants in stored order, as two parallel lists.
    std::vector<std::string> constant_names;
    std::vector<std::string> constant_values;

    bool operator==(const RSettings&) const = default;
};

// The one settings record of the running game.
RSettings& settings();

// Resets the record to its defaults, then reads every field in stored order. Returns false
// only for a wrong version; a read past the end throws StreamError.
bool read_settings(CStream& stream, RSettings& into);
// The writer's side of the same record, for the tools that write game data.
void write_settings(CStream& stream, const RSettings& from);
