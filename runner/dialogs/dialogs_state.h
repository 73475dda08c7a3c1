#pragma once
// What the dialogs keep between calls, in one record with one reset: the loading form while it
// is shown (its pictures on the form service and its layout), the look of message boxes, the
// high-score table with its look, the game information, the splash settings and the forms
// running beside the game. The other forms are modal and keep nothing once they close.
#include "runner/dialogs/game_information.h"
#include "runner/dialogs/high_scores.h"
#include "runner/dialogs/loading_form.h"
#include "runner/dialogs/message_box.h"
#include "runner/dialogs/separate_form.h"
#include "runner/dialogs/splash.h"
#include "runner/platform/ui_imgui.h"

struct RFormPicture {
    ImTextureID texture = nullptr;
    int width = 0, height = 0;
};

struct RLoadingFormState {
    bool shown = false;
    bool stretch_front = true;
    int alpha = 255;
    RFormPicture image, back, front;
    RLoadFormLayout layout;
};

// How the high-score form looks until the game changes it. Colours are 0xBBGGRR.
struct RHighScoreLook {
    int32_t back_color = 0xF0FBFF; // cream
    int32_t new_color = 255;       // red
    int32_t other_color = 0;
    std::string font_name = "Times New Roman";
    int font_size = 12;
    int font_style = 0;  // 0 normal, 1 bold, 2 italic, 3 bold italic
    int background = -1; // a background resource, stretched over the form; -1 none
    bool border = true;
    std::string caption = "Top Ten Players", nobody = "<nobody>",
                escape = "press <Escape> to close";
};

struct RHighScoreState {
    bool loaded = false; // the list was read from the store for this run's game
    RHighScoreList list;
    RHighScoreLook look;
};

// The forms running beside the game (separate_form.h), with the clock time of their last
// frame.
struct RFormBesideGame {
    SeparateFormKind kind;
    std::unique_ptr<SeparateForm> form;
};
struct RFormsBesideGame {
    std::vector<RFormBesideGame> forms;
    int64_t last_frame = 0;
};

struct DialogsState {
    RLoadingFormState loading_form;
    RMessageLook message_look;
    RHighScoreState high_scores;
    RGameInformation game_information;
    RSplashSettings splash;
    RFormsBesideGame beside_game;

    // Hides the loading form (freeing its pictures) and puts every field back to its value at
    // start-up.
    void reset();
};

DialogsState& dialogs_state();
