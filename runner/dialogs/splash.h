#pragma once
// Splash screens: a video, an image or a rich-text file shown in a window of its own (modal
// with the interrupt setting, else beside the running game) or, with the main setting, over
// the game window, which waits meanwhile; with the settings of the splash_set_* functions.
#include "runner/platform/tool_window.h"

#include <cstdint>
#include <string>

struct RSplashSettings {
    std::string caption;
    bool full_screen = false; // covers the whole window without a border
    bool border = false;      // a title bar with the caption
    int width = 640, height = 480;
    bool adapt = false; // the panel takes the size of the picture
    bool top = false;   // the splash window stays above other windows
    int32_t color = 0;  // 0xBBGGRR
    bool main = false;  // shown over the game window instead of in a window of its own
    double scale = -1;  // of pictures; 0 or less fits them into the panel
    bool cursor = false;
    bool interrupt = false; // the game waits for the splash window (always over the game window)
    bool stop_key = false, stop_mouse = false;
};

// How a splash ended.
enum class SplashEnd {
    finished,   // the video ended or the delay passed
    key,        // Escape, with the stop key set
    mouse,      // a click, with stop mouse set
    closed,     // the panel's close button or the game window's
    unanswered, // nobody could end it (a headless window without input, or no window)
    failed,     // the file could not be shown (the error was reported)
    running,    // it goes on in its window beside the game, which did not wait
};

struct RPictureRect {
    float x = 0, y = 0, width = 0, height = 0;
};
// Where a picture goes in a panel: scaled by `scale`, or with a scale of 0 or less by the
// largest factor that fits it in keeping its aspect ratio; the size rounded; centred.
RPictureRect splash_picture_rect(float panel_width, float panel_height, int picture_width,
                                 int picture_height, double scale);

// The panel's place over the game window of the given size (where the splash shows over it), for a
// picture of the given size (0 when there is none): the whole display when full screen or main;
// else the set size reduced to the display, or with adapt the picture's scaled size, centred.
struct RSplashPanel {
    float x = 0, y = 0, width = 0, height = 0;
    bool decorated = false; // a title bar with the caption above the panel
};
RSplashPanel splash_panel(const RSplashSettings& settings, float display_width,
                          float display_height, int picture_width, int picture_height);

// The splash window (when not shown over the game window): the whole screen without a
// border when full screen, else the set size (with adapt, the picture's scaled size) centred
// on the screen, with the border and stay-on-top settings; its sides at most
// kMaxSplashWindowSide.
constexpr int kMaxSplashWindowSide = 8192;
platform::ToolWindowOptions splash_window_options(const RSplashSettings& settings,
                                                  int picture_width, int picture_height);

// Names of 127 characters or more are refused with the not-found error.
constexpr size_t kMaxVideoNameLength = 126;

// Each reports a file that cannot be shown through the error routine (not fatal). A delay of
// 0 or less keeps the splash until the player ends it.
SplashEnd splash_show_video(const std::string& file, bool loop);
SplashEnd splash_show_image(const std::string& file, int delay_ms);
SplashEnd splash_show_text(const std::string& file, int delay_ms);
