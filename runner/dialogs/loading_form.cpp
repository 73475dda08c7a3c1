/*
 * Shows a loading form while the game loads: a main picture, an empty bar picture, and a front
 * picture drawn up to the share done, with an optional label. Every part is drawn at one alpha.
 * load_form_show decodes the game's pictures, falling back to built-in bitmaps, optionally keys
 * out a transparent colour, lays out the form and uploads the textures. Each load_form_progress
 * call sets the bar width and label, and when textures exist it draws one frame centred on the
 * display. load_form_hide frees the textures and draws one empty frame. The layout and shown flag
 * live in the dialogs state, so they are readable even without a window.
 */
#include "runner/dialogs/loading_form.h"

#include "runner/dialogs/dialogs_state.h"
#include "runner/graphics/bitmap.h"
#include "runner/loading/settings.h"
#include "runner/platform/ui_imgui.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Built-in pictures, used when the game brings none: a dark panel, a light grey bar and a
// blue front.
constexpr int kDefaultWidth = 360, kDefaultHeight = 100;
constexpr int32_t kDefaultImageTop = 0x503C30, kDefaultImageBottom = 0x201812; // 0xBBGGRR
constexpr int32_t kDefaultBackColour = 0xC8C8C8, kDefaultFrontColour = 0xD07020;
constexpr int kBarLeft = 24, kBarHeight = 16, kBarFromBottom = 32, kLabelLeft = 32;
constexpr ImU32 kLabelColour = IM_COL32(0, 0, 0, 255);

RLoadingFormState& form() {
    return dialogs_state().loading_form;
}

// An empty file, or one that does not decode, gives the fallback bitmap.
CBitmap32 decode(const std::vector<uint8_t>& file, CBitmap32 fallback) {
    CBitmap32 bitmap =
        file.empty() ? CBitmap32() : CBitmap32::from_image(file, false, false, false);
    return bitmap.exists() ? bitmap : fallback;
}

// The form's transparent colour applies to everything drawn on it, the bar included.
void key_out(CBitmap32& bitmap, uint32_t key) {
    // Pixels are matched on their low 24 bits, and a matching pixel is cleared to 0.
    uint32_t* pixel = bitmap.pixels();
    for (size_t i = 0, n = size_t(bitmap.width()) * size_t(bitmap.height()); i < n; ++i)
        if ((pixel[i] & 0xFFFFFF) == key) pixel[i] = 0;
}

RFormPicture upload(const CBitmap32& bitmap) {
    return {platform::forms::create_texture(bitmap.width(), bitmap.height(), bitmap.pixels()),
            bitmap.width(), bitmap.height()};
}

void free_picture(RFormPicture& picture) {
    platform::forms::free_texture(picture.texture);
    picture = {};
}

int rounded_half_even(double value) {
    // nearbyint follows the current rounding mode, which is round-half-even by default, so 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

void draw_form() {
    const RLoadingFormState& f = form();
    const RLoadFormLayout& l = f.layout;
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    // The form's alpha tints every picture.
    const ImU32 tint = IM_COL32(255, 255, 255, f.alpha);
    const ImVec2 origin(float(l.left), float(l.top));
    auto at = [&](int x, int y) { return ImVec2(origin.x + float(x), origin.y + float(y)); };

    draw->AddImage(f.image.texture, at(0, 0), at(l.width, l.height), ImVec2(0, 0), ImVec2(1, 1),
                   tint);
    platform::forms::record_item("LoadImage", at(0, 0), at(l.width, l.height));
    if (l.bar_visible) {
        draw->AddImage(f.back.texture, at(l.bar_left, l.bar_top),
                       at(l.bar_left + l.bar_width, l.bar_top + l.bar_height), ImVec2(0, 0),
                       ImVec2(1, 1), tint);
        platform::forms::record_item("LoadEmptyShape", at(l.bar_left, l.bar_top),
                                     at(l.bar_left + l.bar_width, l.bar_top + l.bar_height));
        // Unstretched, the front picture keeps its size and the shape shows what fits of it.
        int w = l.full_width, h = l.bar_height;
        ImVec2 uv(1, 1);
        // Stretched, the whole front texture fills full_width by bar_height. Unstretched, the
        // drawn area is capped at the texture's size and only that share of the texture is shown.
        // For example, full_width 156 with a front 400 wide draws 156 pixels with u up to 0.39.
        if (!f.stretch_front && f.front.width > 0) {
            w = std::min(w, f.front.width);
            h = std::min(h, f.front.height);
            uv = ImVec2(float(w) / float(f.front.width), float(h) / float(f.front.height));
        }
        // At zero progress no front is drawn.
        if (w > 0) {
            draw->AddImage(f.front.texture, at(l.bar_left, l.bar_top),
                           at(l.bar_left + w, l.bar_top + h), ImVec2(0, 0), uv, tint);
            platform::forms::record_item("LoadFullShape", at(l.bar_left, l.bar_top),
                                         at(l.bar_left + w, l.bar_top + h));
        }
    }
    if (l.label_visible) {
        const float text_height = ImGui::GetFontSize();
        const ImVec2 label = at(l.label_left, l.bar_top);
        // The label is centred vertically on the bar, and its alpha is replaced by the form's
        // alpha.
        draw->AddText(ImVec2(label.x, label.y + (float(l.bar_height) - text_height) * 0.5f),
                      (kLabelColour & ~IM_COL32_A_MASK) | (ImU32(f.alpha) << IM_COL32_A_SHIFT),
                      l.label.c_str());
    }
}

} // namespace

RLoadFormSetup load_form_setup(RSettings& settings, bool debug_mode) {
    RLoadFormSetup setup;
    // exchange moves the image bytes out, leaving the settings' copies empty.
    setup.image = std::exchange(settings.loading_image, {});
    setup.bar_back = std::exchange(settings.bar_back_image, {});
    setup.bar_front = std::exchange(settings.bar_front_image, {});
    setup.transparent = settings.loading_transparent;
    setup.alpha = settings.loading_alpha;
    setup.show_bar = settings.show_loading_bar;
    setup.stretch_front = settings.scale_bar_image;
    setup.debug_mode = debug_mode;
    return setup;
}

void load_form_show(RLoadFormSetup setup) {
    // A form still shown is hidden first, so its textures are freed before new ones are made.
    load_form_hide();
    RLoadingFormState& f = form();
    CBitmap32 image =
        decode(setup.image, CBitmap32::gradient(kDefaultWidth, kDefaultHeight, kDefaultImageTop,
                                                kDefaultImageBottom, 1));
    // The fallback bars are 8 pixels wide and as tall as the bar.
    CBitmap32 back = decode(setup.bar_back, CBitmap32::solid(8, kBarHeight, kDefaultBackColour));
    CBitmap32 front = decode(setup.bar_front, CBitmap32::solid(8, kBarHeight, kDefaultFrontColour));
    if (setup.transparent) {
        // The key is the bottom-left pixel of the main picture, or of the fallback picture, and it
        // is applied to all three pictures.
        uint32_t key = image.pixel(0, image.height() - 1) & 0xFFFFFF;
        key_out(image, key);
        key_out(back, key);
        key_out(front, key);
    }
    // The pictures are freed on hiding, whether or not a window could show them.
    setup.image.clear();
    setup.bar_back.clear();
    setup.bar_front.clear();

    // Alpha is clamped, so 300 becomes 255.
    f.alpha = std::clamp(setup.alpha, 0, 255);
    f.stretch_front = setup.stretch_front;
    RLoadFormLayout& l = f.layout;
    l = RLoadFormLayout{};
    l.width = image.width();
    l.height = image.height();
    l.bar_visible = setup.show_bar;
    // The label appears only with the bar and in debug mode.
    l.label_visible = setup.show_bar && setup.debug_mode;
    l.bar_left = kBarLeft;
    l.bar_height = kBarHeight;
    l.label_left = kLabelLeft;
    // For the default 360 by 100 picture, the bar top is at 68 and the bar width is 360 - 48 =
    // 312.
    l.bar_top = l.height - kBarFromBottom;
    l.bar_width = l.width - 2 * l.bar_left;

    f.shown = true;
    // Without a forms window no textures exist, so progress updates the layout but draws nothing.
    if (platform::forms::available()) {
        f.image = upload(image);
        f.back = upload(back);
        f.front = upload(front);
        platform::forms::set_wait_cursor(true);
    }
    // The first frame shows 0% with the label "Loading".
    load_form_progress(0, "Loading");
}

void load_form_progress(int percent, std::string_view text) {
    RLoadingFormState& f = form();
    RLoadFormLayout& l = f.layout;
    // For example, 50% of 312 gives 156, and 1% gives 3.12, which rounds to 3.
    l.full_width = rounded_half_even(double(percent) * double(l.bar_width) / 100.0);
    l.label.assign(text);
    if (f.shown && f.image.texture) {
        platform::forms::frame([] {
            // Centred in the window, which may have changed size since the last frame.
            RLoadFormLayout& layout = form().layout;
            const ImVec2 display = ImGui::GetIO().DisplaySize;
            // Integer division centres the form, so a 1024-wide display and a 360-wide form give
            // left 332.
            layout.left = (int(display.x) - layout.width) / 2;
            layout.top = (int(display.y) - layout.height) / 2;
            draw_form();
        });
    }
}

void load_form_hide() {
    RLoadingFormState& f = form();
    // Hiding a form that is not shown does nothing.
    if (!f.shown) return;
    if (f.image.texture) {
        platform::forms::set_wait_cursor(false);
        platform::forms::frame([] {}); // the window no longer shows the form
    }
    free_picture(f.image);
    free_picture(f.back);
    free_picture(f.front);
    f.shown = false;
}

bool load_form_visible() {
    return form().shown;
}

const RLoadFormLayout& load_form_layout() {
    return form().layout;
}
