#pragma once
// What the dialogs keep between calls, in one record with one reset: the loading form while it
// is shown (its pictures on the form service and its layout). The other forms are modal and
// keep nothing once they close.
#include "runner/dialogs/loading_form.h"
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

struct DialogsState {
    RLoadingFormState loading_form;

    // Hides the loading form (freeing its pictures) and puts every field back to its value at
    // start-up.
    void reset();
};

DialogsState& dialogs_state();
