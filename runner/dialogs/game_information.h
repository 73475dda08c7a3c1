#pragma once
// The game information: the author's rich text with the look of its window, read from the game
// data (or replaced by load_info), shown by F1 and show_info in its own window or over the
// game window. Escape, the window's close button or closing the game window close it.
#include "runner/platform/tool_window.h"

#include <cstdint>
#include <string>

class CStream;

struct RGameInformation {
    int32_t background = 0xE1FFFF; // 0xBBGGRR of the text area
    bool in_game_window = false;   // the text covers the game window, without a border
    std::string caption = "Game Information";
    int left = -1, top = -1; // -1 centres in that direction
    int width = 600, height = 400;
    bool border = true, sizeable = true, on_top = false, pause = true;
    std::string text; // rich text, or plain text when it does not begin with "{\rtf"
};

// Reads the record of the game data from its version word on; false when the version is not
// the one this runner reads.
bool read_game_information(CStream& stream, RGameInformation* info);
// Makes the loader keep the record in the dialogs' state.
void install_game_information_reader();

// Where the window goes over a display of the given size: its size is reduced to the
// display, -1 centres, and in the game window it covers the whole display.
struct RFormRect {
    float x = 0, y = 0, width = 0, height = 0;
};
RFormRect game_information_rect(const RGameInformation& info, float display_width,
                                float display_height);

// Its own window (when not in the game window): the rectangle on the screen, the border
// (sizeable when set) and stay on top.
platform::ToolWindowOptions game_information_window_options(const RGameInformation& info);

// Shows the game information: over the game window when the in-game-window field is set, else
// in its own window; the game waits (and its input is cleared afterwards) unless it is in its
// own window without the pause field, when it runs beside the game.
void game_information_show();
// Replaces the text with a rich-text file's; false when it cannot be read.
bool game_information_load(const std::string& path);
