#include "runner/action_hooks.h"

#include "runner/dialogs/dialog_functions.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/high_score_table.h"
#include "runner/particles/particle_effects.h"
#include "runner/runtime/action_library.h"
#include "runner/runtime/runtime_state.h"
#include "runner/script/builtin_args.h"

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

} // namespace

void install_action_hooks() {
    ActionHooks& hooks = action_hooks();
    hooks.message = [](HANDLER_PARAMETERS) { show_message(args[0].str()); };
    hooks.if_question = [](HANDLER_PARAMETERS) { set_bool(result, show_question(args[0].str())); };
    hooks.highscore_show = show_high_scores;
    hooks.highscore_clear = [](HANDLER_PARAMETERS) { high_score_clear(); };
    // Below the instances when where is below 0.5.
    hooks.effect = [](HANDLER_PARAMETERS) {
        effect_create(real_arg(args, 5) >= 0.5, int_arg(args, 0), real_arg(args, 1),
                      real_arg(args, 2), int_arg(args, 3), int_arg(args, 4));
    };
}
