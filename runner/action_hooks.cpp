#include "runner/action_hooks.h"

#include "runner/dialogs/dialog_functions.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/game_information.h"
#include "runner/dialogs/high_score_table.h"
#include "runner/dialogs/splash.h"
#include "runner/particles/particle_effects.h"
#include "runner/platform/process.h"
#include "runner/runtime/action_library.h"
#include "runner/runtime/runtime_state.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/system/user_registry.h"

#include <cctype>
#include <sstream>

namespace {

// The font of the high-score action: "name,size,bold,italic" (missing fields keep the current
// setting).
void set_high_score_font(const std::string& description) {
    RHighScoreLook& look = dialogs_state().high_scores.look;
    std::istringstream in(description);
    std::string name, size, bold, italic;
    std::getline(in, name, ',');
    std::getline(in, size, ',');
    std::getline(in, bold, ',');
    std::getline(in, italic, ',');
    if (!name.empty()) look.font_name = name;
    if (!size.empty()) look.font_size = std::atoi(size.c_str());
    if (!bold.empty() || !italic.empty())
        look.font_style =
            (std::atoi(bold.c_str()) != 0 ? 1 : 0) | (std::atoi(italic.c_str()) != 0 ? 2 : 0);
}

void show_high_scores(HANDLER_PARAMETERS) {
    RHighScoreLook& look = dialogs_state().high_scores.look;
    look.background = int_arg(args, 0);
    look.border = int_arg(args, 1) == 1;
    look.new_color = int_arg(args, 2);
    look.other_color = int_arg(args, 3);
    set_high_score_font(string_arg(args, 4));
    high_score_show(game_state().score);
}

// action_show_video(file, full, loop): full screen in the splash's panel, else in the game window.
void show_video(HANDLER_PARAMETERS) {
    RSplashSettings& splash = dialogs_state().splash;
    splash.full_screen = int_arg(args, 1) != 0;
    splash.main = !splash.full_screen;
    splash_show_video(file_arg(args, 0), int_arg(args, 2) != 0);
}

void open_web_page(HANDLER_PARAMETERS) {
    const std::string address = string_arg(args, 0);
    if (refused_in_secure_mode(true, "In secure mode you cannot open webpages.")) return;
    if (!is_web_address(address) || !platform::shell_open(address, "", ""))
        action_error("Failed to open the webpage.", false);
}

} // namespace

bool is_web_address(std::string_view address) {
    std::string scheme;
    for (char c : address.substr(0, address.find(':')))
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
    if (address.find(':') == std::string_view::npos) return false;
    if (scheme != "http" && scheme != "https" && scheme != "file") return false;
    // Control characters have no place in an address; the opener must not see them.
    for (char c : address)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}

void install_action_hooks() {
    ActionHooks& hooks = action_hooks();
    hooks.message = [](HANDLER_PARAMETERS) { show_message(args[0].str()); };
    hooks.if_question = [](HANDLER_PARAMETERS) { set_bool(result, show_question(args[0].str())); };
    hooks.highscore_show = show_high_scores;
    hooks.highscore_clear = [](HANDLER_PARAMETERS) { high_score_clear(); };
    hooks.show_info = [](HANDLER_PARAMETERS) { game_information_show(); };
    hooks.show_video = show_video;
    hooks.webpage = open_web_page;
    // Below the instances when where is below 0.5.
    hooks.effect = [](HANDLER_PARAMETERS) {
        effect_create(real_arg(args, 5) >= 0.5, int_arg(args, 0), real_arg(args, 1),
                      real_arg(args, 2), int_arg(args, 3), int_arg(args, 4));
    };
}
