#pragma once
// The message box: a picture filling the box, word-wrapped text at the top, an optional
// one-line input box and up to three buttons along the bottom (left, centre, right), laid out
// again every time a box is shown from the look the game chose (message_* functions). The box
// is drawn over the game window and is modal.
#include "runner/graphics/bitmap.h"

#include <array>
#include <cstdint>
#include <string>

// A font of the box: an empty name, a negative size or a negative colour keeps the current one
// when set. Colours are 0xBBGGRR. The forms draw with one built-in face, so the name is kept
// for the game to read back; size, colour, bold and italic show as `form_text.h` draws them
// (the input line, an ImGui text box, shows the colour and italic only).
struct RMessageFont {
    std::string name = "MS Sans Serif";
    int size = 11;
    int32_t color = 0xFFFFFF;
    int style = 0; // 0 normal, 1 bold, 2 italic, 3 bold italic
};

// How boxes look until the game changes it.
struct RMessageLook {
    CBitmap32 background;             // fills the box, stretched; empty: the built-in picture
    std::array<CBitmap32, 3> buttons; // normal, mouse over, pressed; empty: built-in faces
    RMessageFont text_font, button_font{"MS Sans Serif", 11, 0xFFFFFF, 1}, input_font;
    int alpha = 255;                // translucency of the whole box, 255 opaque
    int32_t mouse_color = 0xFFD2A0; // text of the button under the mouse (light blue)
    int32_t input_color = 3947580;  // background of the input line (dark grey)
    int left = -1, top = -1;        // -1 centres in that direction
    int width = -1, height = -1;    // -1 or less: automatic
    bool show_caption = false;      // a single-line border with the caption
    std::string caption;
};

struct RMessageBox {
    std::string text; // as shown: '#' already turned into line breaks
    // Captions of buttons 1 (left), 2 (centre) and 3 (right); an empty caption hides it. The
    // character after the last "&" of a caption is its shortcut.
    std::array<std::string, 3> buttons;
    bool input = false; // show the input line, preset to `typed` (all selected)
    std::string typed;  // the input line's text, read back after the box closed
};

// Client size of the box when the size is automatic and the built-in picture is used.
constexpr int kMessageBoxWidth = 348;
constexpr int kMessageButtonWidth = 96, kMessageButtonHeight = 24;

// A game's text as boxes show it: every "#" becomes a line break and "\#" a literal "#"; a
// carriage return breaks the line as well.
std::string message_text(std::string_view text);

// Shows the box modally with the current look and returns the number (1, 2, 3) of the button
// pressed, 1 for Return (and for the space bar without an input line), 0 for Escape or when
// the window is closed. Without a window, or when nobody answers a headless window, the answer
// is that of Return. The text typed into the input line is left in box.typed.
int message_form_show(RMessageBox& box);
