/*
 * Registers the script functions for splash screens and the game information. The splash_set_*
 * setters write fields of the shared splash settings, and splash_show_video, splash_show_image and
 * splash_show_text read those fields when they show. show_video, show_image and show_text combine
 * both steps: they first set where the splash appears, then show it. show_info and load_info
 * forward to the game-information code.
 */
#include "runner/dialogs/builtins_splash.h"

#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/game_information.h"
#include "runner/dialogs/splash.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"

namespace {

// The splash settings in the shared dialogs state; they persist across splashes until the dialogs
// state is reset.
RSplashSettings& splash() {
    return dialogs_state().splash;
}

// The splash functions' booleans: rounded, any non-zero value is true.
bool flag(const RValue* args, int i) {
    // For example, 2 and -1 are both true, and 0 is false.
    return int_arg(args, i) != 0;
}

// show_video, show_image and show_text: full screen in the splash's own panel, or inside the
// game window.
void set_full(const RValue* args, int i) {
    // The two fields are set as opposites, so after any of the three combined functions exactly
    // one of full_screen and main holds. splash_set_fullscreen alone leaves main unchanged.
    splash().full_screen = flag(args, i);
    splash().main = !splash().full_screen;
}

// Name, handler and argument count of each splash built-in.
const RFunctionEntry kSplashFunctions[] = {
    {"splash_set_caption", [](HANDLER_PARAMETERS) { splash().caption = string_arg(args, 0); }, 1},
    {"splash_set_fullscreen", [](HANDLER_PARAMETERS) { splash().full_screen = flag(args, 0); }, 1},
    {"splash_set_border", [](HANDLER_PARAMETERS) { splash().border = flag(args, 0); }, 1},
    {"splash_set_size",
     [](HANDLER_PARAMETERS) {
         splash().width = int_arg(args, 0);
         splash().height = int_arg(args, 1);
     },
     2},
    {"splash_set_adapt", [](HANDLER_PARAMETERS) { splash().adapt = flag(args, 0); }, 1},
    {"splash_set_top", [](HANDLER_PARAMETERS) { splash().top = flag(args, 0); }, 1},
    {"splash_set_color", [](HANDLER_PARAMETERS) { splash().color = int_arg(args, 0); }, 1},
    {"splash_set_main", [](HANDLER_PARAMETERS) { splash().main = flag(args, 0); }, 1},
    {"splash_set_scale", [](HANDLER_PARAMETERS) { splash().scale = real_arg(args, 0); }, 1},
    {"splash_set_cursor", [](HANDLER_PARAMETERS) { splash().cursor = flag(args, 0); }, 1},
    {"splash_set_interrupt", [](HANDLER_PARAMETERS) { splash().interrupt = flag(args, 0); }, 1},
    {"splash_set_stop_key", [](HANDLER_PARAMETERS) { splash().stop_key = flag(args, 0); }, 1},
    {"splash_set_stop_mouse", [](HANDLER_PARAMETERS) { splash().stop_mouse = flag(args, 0); }, 1},
    {"splash_show_video",
     [](HANDLER_PARAMETERS) { splash_show_video(file_arg(args, 0), flag(args, 1)); }, 2},
    {"splash_show_image",
     [](HANDLER_PARAMETERS) { splash_show_image(file_arg(args, 0), int_arg(args, 1)); }, 2},
    {"splash_show_text",
     [](HANDLER_PARAMETERS) { splash_show_text(file_arg(args, 0), int_arg(args, 1)); }, 2},
    {"show_video",
     [](HANDLER_PARAMETERS) {
         // The placement is written before showing so the show reads the new setting; it then
         // stays in effect for later splash calls.
         set_full(args, 1);
         splash_show_video(file_arg(args, 0), flag(args, 2));
     },
     3},
    {"show_image",
     [](HANDLER_PARAMETERS) {
         set_full(args, 1);
         splash_show_image(file_arg(args, 0), int_arg(args, 2));
     },
     3},
    {"show_text",
     [](HANDLER_PARAMETERS) {
         set_full(args, 1);
         // The text's background colour is stored in the shared settings, so it also applies to
         // later splash_show_text calls.
         splash().color = int_arg(args, 2);
         splash_show_text(file_arg(args, 0), int_arg(args, 3));
     },
     4},
    {"show_info", [](HANDLER_PARAMETERS) { game_information_show(); }, 0},
    {"load_info",
     [](HANDLER_PARAMETERS) { set_bool(result, game_information_load(file_arg(args, 0))); }, 1},
};

} // namespace

// Adds the splash table to the function registry.
void register_splash_functions() {
    register_functions(kSplashFunctions);
}
