/*
 * Implements the modal dialogs on the message-box and pop-up-menu forms. Every box goes through
 * show_box, which clears the game's input after the form closes. get_integer is built on
 * get_string. high_score_add_current takes the score from the dialog hooks and uses get_string to
 * ask for the player's name.
 */
#include "runner/dialogs/dialog_functions.h"

#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/high_score_table.h"
#include "runner/dialogs/message_box.h"
#include "runner/dialogs/popup_menu.h"
#include "runner/platform/ui.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr const char* kAskName =
    "You reached a place in the highscore table.\rPlease provide your name.";
constexpr const char* kDefaultName = "player";

// Shows the box and clears the game's input before returning the answer, so keys and clicks meant
// for the box do not reach the game.
int show_box(RMessageBox& box) {
    const int answer = message_form_show(box);
    dialog_clear_input();
    return answer;
}

// The text as a whole number (blanks around it allowed); false when it is none or out of range.
bool parse_integer(const std::string& text, int32_t* value) {
    const char* start = text.c_str();
    char* end = nullptr;
    // Reset first so a leftover ERANGE from earlier code cannot be taken for an overflow here.
    errno = 0;
    const long long n = std::strtoll(start, &end, 10);
    // strtoll skips leading blanks, and values outside int32 are refused: "3000000000" fails here.
    if (end == start || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything but trailing blanks fails: " 42 " gives 42, and "42x" gives false.
    if (*end != '\0') return false;
    *value = int32_t(n);
    return true;
}

} // namespace

void show_message(std::string_view text) {
    // Through the UI service, so that unattended runs log the box.
    platform::ui().message(message_text(text));
    dialog_clear_input();
}

bool show_question(std::string_view text) {
    RMessageBox box;
    box.text = message_text(text);
    // Slot 1 is empty, so its button is hidden; Yes is answer 1.
    box.buttons = {"Yes", "", "No"};
    return show_box(box) == 1;
}

int show_message_ext(std::string_view text, const std::array<std::string, 3>& buttons) {
    RMessageBox box;
    box.text = message_text(text);
    box.buttons = buttons;
    return show_box(box);
}

std::string get_string(std::string_view text, std::string_view def) {
    RMessageBox box;
    box.text = message_text(text);
    // Only the middle button exists.
    box.buttons[1] = "OK";
    box.input = true;
    box.typed.assign(def);
    // The answer is ignored; the typed text is returned however the box closed.
    show_box(box);
    return box.typed;
}

int32_t get_integer(std::string_view text, int32_t def) {
    int32_t value = def;
    // The default is shown as text, and def is kept whenever the typed text does not parse.
    return parse_integer(get_string(text, std::to_string(def)), &value) ? value : def;
}

int show_menu(std::string_view items, int def, bool at_mouse, int x, int y) {
    const int chosen = popup_menu_show(items, def, at_mouse, x, y);
    dialog_clear_input();
    return chosen;
}

void high_score_add_current() {
    // With no score hook the score is 0.
    const int32_t score = dialog_hooks().score ? dialog_hooks().score() : 0;
    // Only a score below the last rank's returns without asking; a tie with the last rank still
    // qualifies.
    if (score < high_score_list()[kHighScoreRanks - 1].score) return;
    high_score_add(get_string(kAskName, kDefaultName), score);
}
