#pragma once
// The message box in its built-in look: a picture filling the box, word-wrapped
// white text at the top and up to three buttons along the bottom (left, centre, right), laid
// out again every time a box is shown. The box is drawn over the game window and is modal.
#include <array>
#include <string>

struct RMessageBox {
    std::string text;
    // Captions of buttons 1 (left), 2 (centre) and 3 (right); an empty caption hides it. The
    // character after the last "&" of a caption is its shortcut.
    std::array<std::string, 3> buttons;
};

// Client size of the box when the size is automatic: the built-in picture's width; the
// height follows the text.
constexpr int kMessageBoxWidth = 348;
constexpr int kMessageButtonWidth = 96, kMessageButtonHeight = 24;

// Shows the box modally and returns the number (1, 2, 3) of the button pressed, 1 for Return
// (and for the space bar), 0 for Escape or when the window is closed. Without a window, or
// when nobody answers a headless window, the answer is that of Return.
int message_form_show(const RMessageBox& box);
