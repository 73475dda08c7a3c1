#pragma once
// The dialogs as plain functions, for the built-in functions and for the actions of the
// action library. Every one is modal and clears the game's keyboard and mouse state when it
// closes, since the window's input went to the dialog meanwhile. Texts are the game's own:
// "#" breaks a line and "\#" shows a "#".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A box with one button "OK" in the middle.
void show_message(std::string_view text);
// Buttons "Yes" (left) and "No" (right): true for Yes (or Return), false otherwise.
bool show_question(std::string_view text);
// Up to three buttons (an empty text hides one): the number 1, 2 or 3 of the button pressed,
// 1 for Return, 0 for Escape.
int show_message_ext(std::string_view text, const std::array<std::string, 3>& buttons);
// An input box preset to def (all selected) with an "OK" button: the text in the box when it
// closed, whichever way it closed.
std::string get_string(std::string_view text, std::string_view def);
// The same with def as text; the text read as a whole number, def when it is none.
int32_t get_integer(std::string_view text, int32_t def);
// A pop-up menu (items separated by "|", "-" a separator) at the mouse or at (x, y): the
// number of the item chosen, def when dismissed.
int show_menu(std::string_view items, int def, bool at_mouse, int x, int y);
// When the current score is at least the score at rank 10, asks for the player's name
// (default "player") and inserts the score with it.
void high_score_add_current();
