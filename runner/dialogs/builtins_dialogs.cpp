/*
 * Registers the dialog functions that game scripts call. Each table entry pairs a name with a
 * handler and an argument count, and register_dialog_functions passes the whole table to the
 * registry. The setters write the message-box look and the high-score look in the shared dialogs
 * state, and later dialogs read that state until it is reset. The showing functions forward to
 * dialog_functions and high_score_table and put any answer into result. Background and sprite
 * pictures come only through the dialog hooks, so message_background and message_button report an
 * error while those hooks are unset.
 */
#include "runner/dialogs/builtins_dialogs.h"

#include "runner/dialogs/dialog_functions.h"
#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/high_score_table.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/text.h"
#include "runner/graphics/text_font.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <algorithm>
#include <cmath>

namespace {

// The message-box look in the shared dialogs state; every message_* setter writes here, and the
// values last until DialogsState::reset.
RMessageLook& look() {
    return dialogs_state().message_look;
}

// The high-score form's look in the shared dialogs state, written by highscore_show_ext and the
// highscore_set_* setters.
RHighScoreLook& score_look() {
    return dialogs_state().high_scores.look;
}

// message_text_font and its kin: an empty name, a negative size or colour keeps that part.
void set_font(RMessageFont& font, const RValue* args) {
    // The emptiness test uses the argument's text form, but the stored name comes from string_arg.
    if (!text_arg(args, 0).empty()) font.name = string_arg(args, 0);
    if (int_arg(args, 1) >= 0) font.size = int_arg(args, 1);
    if (int_arg(args, 2) >= 0) font.color = int_arg(args, 2);
    const int style = int_arg(args, 3);
    // Unlike the other parts, an out-of-range style does not keep the old one: 5 or -1 both become
    // 0.
    font.style = style >= 0 && style <= 3 ? style : 0;
}

// Asks the hook for the first image of background arg 0. When the hook is missing, reports no such
// background or gives an empty image, it raises a non-fatal error and leaves the current
// background in place.
void f_message_background(HANDLER_PARAMETERS) {
    CBitmap32 image;
    const auto get = dialog_hooks().background_image;
    if (!get || !get(int_arg(args, 0), &image) || !image.exists()) {
        error_routine("Trying to set a non-existing message background", false);
        return;
    }
    // Transparency is applied to this local copy before it moves into the look, so the look only
    // ever holds prepared pictures.
    image.make_transparent();
    look().background = std::move(image);
}

// Takes up to three sub-images of sprite arg 0 as the button pictures. The same non-fatal error
// covers a missing hook, a missing sprite or a sprite with no images, and the old buttons stay.
void f_message_button(HANDLER_PARAMETERS) {
    std::vector<CBitmap32> images;
    const auto get = dialog_hooks().sprite_images;
    if (!get || !get(int_arg(args, 0), &images) || images.empty()) {
        error_routine("Trying to set a non-existing message button", false);
        return;
    }
    // A missing second picture repeats the first, a missing third the second.
    for (size_t i = 0; i < 3; ++i) {
        // With two sub-images, i = 0, 1, 2 pick images 0, 1 and min(2, 1) = 1.
        CBitmap32 picture = images[std::min(i, images.size() - 1)];
        picture.make_transparent();
        look().buttons[i] = std::move(picture);
    }
}

// Arguments are x1, y1, x2, y2. The top-left corner is rounded, and each rank gets a tenth of the
// height as its row. For example, y1 = 0 and y2 = 200 give rows 20 high, with rank 3 at top 40.
void f_draw_highscore(HANDLER_PARAMETERS) {
    const int x1 = round_to_int(real_arg(args, 0)), y1 = round_to_int(real_arg(args, 1));
    const int row = round_to_int((real_arg(args, 3) - real_arg(args, 1)) / 10);
    // The right edge is x1 plus the rounded width, so it is measured from the rounded x1 rather
    // than rounded on its own.
    const int right = x1 + round_to_int(real_arg(args, 2) - real_arg(args, 0));
    RTextPaint paint;
    paint.c1 = paint.c2 = paint.c3 = paint.c4 = draw_get_color();
    paint.alpha = draw_get_alpha();
    // The score ends at the right edge whatever the alignment the game set.
    const int halign = text_get_halign();
    for (int rank = 1; rank <= kHighScoreRanks; ++rank) {
        const RHighScoreEntry entry = high_score_entry(rank);
        const double top = double(y1 + row * (rank - 1));
        // Forced to left so that the x given to text_draw is the text's left edge, for both the
        // name and the score.
        text_set_halign(kAlignLeft);
        text_draw(x1, top, entry.name, -1, -1, paint);
        const std::string score = std::to_string(entry.score);
        // The score's left edge is the right edge minus its width: right 300 and width 24 draw it
        // from 276.
        text_draw(right - text_width(score, -1), top, score, -1, -1, paint);
    }
    // Restores the saved alignment so the game's later text drawing is unaffected.
    text_set_halign(halign);
}

// Stores the look from arguments 1 to 6, then passes argument 0 to high_score_show. The look stays
// changed after the form closes, because it lives in the shared state.
void f_highscore_show_ext(HANDLER_PARAMETERS) {
    RHighScoreLook& l = score_look();
    l.background = int_arg(args, 1);
    l.border = bool_arg(args, 2);
    l.new_color = int_arg(args, 3);
    l.other_color = int_arg(args, 4);
    l.font_name = string_arg(args, 5);
    l.font_size = int_arg(args, 6);
    high_score_show(int_arg(args, 0));
}

// Name, handler and argument count of each built-in; handlers read their arguments from args and
// answer through result.
const RFunctionEntry kDialogFunctions[] = {
    {"show_message", [](HANDLER_PARAMETERS) { show_message(text_of_value(args[0])); }, 1},
    {"show_question",
     [](HANDLER_PARAMETERS) { set_bool(result, show_question(text_of_value(args[0]))); }, 1},
    {"show_message_ext",
     [](HANDLER_PARAMETERS) {
         // The button number that show_message_ext returns goes to the script as a real.
         result.set_real(
             show_message_ext(text_of_value(args[0]),
                              {string_arg(args, 1), string_arg(args, 2), string_arg(args, 3)}));
     },
     4},
    {"get_string",
     [](HANDLER_PARAMETERS) {
         // The typed text goes back to the script as a string value.
         result = RValue(get_string(text_of_value(args[0]), text_of_value(args[1])));
     },
     2},
    {"get_integer",
     [](HANDLER_PARAMETERS) {
         // get_integer falls back to the default argument, so the script always gets a number.
         result.set_real(get_integer(text_of_value(args[0]), int_arg(args, 1)));
     },
     2},
    {"show_error",
     [](HANDLER_PARAMETERS) { error_routine(text_of_value(args[0]), bool_arg(args, 1)); }, 2},
    {"message_background", f_message_background, 1},
    {"message_button", f_message_button, 1},
    {"message_text_font", [](HANDLER_PARAMETERS) { set_font(look().text_font, args); }, 4},
    {"message_button_font", [](HANDLER_PARAMETERS) { set_font(look().button_font, args); }, 4},
    {"message_input_font", [](HANDLER_PARAMETERS) { set_font(look().input_font, args); }, 4},
    {"message_alpha",
     [](HANDLER_PARAMETERS) {
         const double alpha = real_arg(args, 0);
         // A script alpha of 0 to 1 maps to 0 to 255: 0.4 gives 102, and 2 clamps to 255. NaN
         // would survive the clamp, so it is caught first and gives 255.
         look().alpha = std::isnan(alpha) ? 255 : std::clamp(round_to_int(alpha * 255), 0, 255);
     },
     1},
    {"message_mouse_color", [](HANDLER_PARAMETERS) { look().mouse_color = int_arg(args, 0); }, 1},
    {"message_input_color", [](HANDLER_PARAMETERS) { look().input_color = int_arg(args, 0); }, 1},
    {"message_position",
     [](HANDLER_PARAMETERS) {
         look().left = int_arg(args, 0);
         look().top = int_arg(args, 1);
     },
     2},
    {"message_size",
     [](HANDLER_PARAMETERS) {
         // Values below -1 are raised to -1: -5 stores -1, and 0 or more is stored as given.
         look().width = std::max(int_arg(args, 0), -1);
         look().height = std::max(int_arg(args, 1), -1);
     },
     2},
    {"message_caption",
     [](HANDLER_PARAMETERS) {
         look().show_caption = bool_arg(args, 0);
         look().caption = string_arg(args, 1);
     },
     2},
    {"show_menu",
     [](HANDLER_PARAMETERS) {
         // The position arguments are passed as 0 because the menu opens at the mouse.
         result.set_real(show_menu(text_of_value(args[0]), int_arg(args, 1), true, 0, 0));
     },
     2},
    {"show_menu_pos",
     [](HANDLER_PARAMETERS) {
         // The script's order is x, y, items, default; it is reordered here to match show_menu's
         // parameters.
         result.set_real(show_menu(text_of_value(args[2]), int_arg(args, 3), false,
                                   int_arg(args, 0), int_arg(args, 1)));
     },
     4},
    {"highscore_show", [](HANDLER_PARAMETERS) { high_score_show(int_arg(args, 0)); }, 1},
    {"highscore_show_ext", f_highscore_show_ext, 7},
    {"highscore_set_background",
     [](HANDLER_PARAMETERS) { score_look().background = int_arg(args, 0); }, 1},
    {"highscore_set_border", [](HANDLER_PARAMETERS) { score_look().border = bool_arg(args, 0); },
     1},
    {"highscore_set_font",
     [](HANDLER_PARAMETERS) {
         score_look().font_name = string_arg(args, 0);
         score_look().font_size = int_arg(args, 1);
         // Unlike set_font, a style outside 0 to 3 leaves the previous style in place instead of
         // resetting it.
         if (const int style = int_arg(args, 2); style >= 0 && style <= 3)
             score_look().font_style = style;
     },
     3},
    {"highscore_set_strings",
     [](HANDLER_PARAMETERS) {
         score_look().caption = string_arg(args, 0);
         score_look().nobody = string_arg(args, 1);
         score_look().escape = string_arg(args, 2);
     },
     3},
    {"highscore_set_colors",
     [](HANDLER_PARAMETERS) {
         score_look().back_color = int_arg(args, 0);
         score_look().new_color = int_arg(args, 1);
         score_look().other_color = int_arg(args, 2);
     },
     3},
    {"highscore_clear", [](HANDLER_PARAMETERS) { high_score_clear(); }, 0},
    {"highscore_add",
     [](HANDLER_PARAMETERS) { high_score_add(string_arg(args, 0), int_arg(args, 1)); }, 2},
    {"highscore_add_current", [](HANDLER_PARAMETERS) { high_score_add_current(); }, 0},
    {"highscore_value",
     [](HANDLER_PARAMETERS) { result.set_real(high_score_entry(int_arg(args, 0)).score); }, 1},
    {"highscore_name",
     [](HANDLER_PARAMETERS) { result = RValue(high_score_entry(int_arg(args, 0)).name); }, 1},
    {"draw_highscore", f_draw_highscore, 4},
};

} // namespace

// Must run before scripts look these names up, so the table is present in the registry.
void register_dialog_functions() {
    register_functions(kDialogFunctions);
}
