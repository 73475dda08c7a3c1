#pragma once
// The loading form: the game's loading image with a progress bar (a back picture and a front
// picture whose width shows the progress) and, in debug mode, a label naming the current
// step. It is drawn centred in the game window while the game loads, on black: the window has
// shown nothing yet. It is not modal: each progress call processes the window's messages and
// repaints it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RSettings;

// What the form is shown with. The pictures are image files as stored in the game data; an
// empty one keeps the form's built-in picture.
struct RLoadFormSetup {
    std::vector<uint8_t> image, bar_back, bar_front;
    bool transparent = false; // the colour of the image's bottom-left pixel is see-through
    int alpha = 255;          // translucency of the whole form, 255 opaque
    bool show_bar = true;
    bool stretch_front = true; // the front picture is stretched to the bar, else clipped
    bool debug_mode = false;   // the label shows the current step (only with the bar)
};

// Takes the three pictures over from the settings, which no longer hold them afterwards.
RLoadFormSetup load_form_setup(RSettings& settings, bool debug_mode);

// The form's controls as laid out, in form (client) coordinates.
struct RLoadFormLayout {
    int left = 0, top = 0;     // the form, centred in the window
    int width = 0, height = 0; // client size: that of the loading image
    int bar_left = 24, bar_top = 0, bar_width = 0, bar_height = 16;
    int full_width = 0; // width of the front picture: the progress
    int label_left = 32;
    bool bar_visible = false, label_visible = false;
    std::string label;
};

// Shows the form and reports progress 0 with "Loading".
void load_form_show(RLoadFormSetup setup);
// Front picture width := percent × bar width / 100 rounded (halves to even); the label shows
// text; the window's messages are processed and the form repaints. Works without a shown
// form too (nothing is drawn), so loading code may always call it.
void load_form_progress(int percent, std::string_view text);
// Hides the form and frees its pictures.
void load_form_hide();
bool load_form_visible();
const RLoadFormLayout& load_form_layout();
