// The look settings of the message boxes, set through the game's built-in functions and drawn
// headless: background picture, translucency, button sprite (the mouse over one button), the
// three fonts, caption, position, size and input colours, compared with a golden image.
#include "forms_fixture.h"
#include "tests/builtin_call.h"
#include "tests/golden_image.h"

#include "runner/dialogs/builtins_dialogs.h"
#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/message_box.h"

using namespace forms_test;

namespace {

// Background 0: a diagonal blend from dark teal to orange inside a white frame; the frame has
// the lower-left pixel's colour, so it turns transparent and the game shows through it.
bool test_background(int index, CBitmap32* image) {
    if (index != 0) return false;
    constexpr int kSize = 32;
    *image = CBitmap32(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int t = (x + y) * 255 / (2 * kSize - 2);
            const bool frame = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
            image->pixel(x, y) = frame ? 0xFFFFFFFFu
                                       : 0xFF000000u | uint32_t(40 + t * 200 / 255) << 16 |
                                             uint32_t(90 + t / 3) << 8 | uint32_t(100 - t / 3);
        }
    return true;
}

// Sprite 0: a button face for normal, mouse over and pressed, each a rounded bar of its own
// colour on magenta corners (the corner colour is made transparent).
bool test_button_sprite(int index, std::vector<CBitmap32>* images) {
    if (index != 0) return false;
    constexpr int kWidthPx = 72, kHeightPx = 22;
    for (uint32_t colour : {0xFF3060C0u, 0xFF40A040u, 0xFFC03030u}) {
        CBitmap32 face(kWidthPx, kHeightPx);
        for (int y = 0; y < kHeightPx; ++y)
            for (int x = 0; x < kWidthPx; ++x) {
                const bool corner = (x < 2 || x >= kWidthPx - 2) && (y < 2 || y >= kHeightPx - 2);
                face.pixel(x, y) = corner ? 0xFFFF00FFu : colour;
            }
        images->push_back(std::move(face));
    }
    return true;
}

struct message_look : dialogs_state_forms {
    void SetUp() override {
        dialogs_state_forms::SetUp();
        static const bool registered = (register_dialog_functions(), true);
        (void)registered;
        RDialogHooks hooks;
        hooks.background_image = test_background;
        hooks.sprite_images = test_button_sprite;
        set_dialog_hooks(hooks);
    }
    void TearDown() override {
        set_dialog_hooks(RDialogHooks{});
        dialogs_state_forms::TearDown();
    }

    // The form frame as a picture, opaque, top row first.
    CBitmap32 frame_picture() const {
        CBitmap32 image(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb c = pixel(x, y);
                image.pixel(x, y) =
                    0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
            }
        return image;
    }
};

} // namespace

TEST_F(message_look, EveryLookSettingShowsOnTheBox) {
    call_builtin("message_background", {0});
    call_builtin("message_button", {0});
    call_builtin("message_alpha", {0.85});
    call_builtin("message_text_font", {"Serif", 16, 0x00FFFF, 1});  // yellow, bold
    call_builtin("message_button_font", {"Sans", 11, 0xFFFFFF, 0}); // white
    call_builtin("message_input_font", {"Mono", 12, 0x00FF00, 0});  // green
    call_builtin("message_input_color", {0x402000});                // dark blue
    call_builtin("message_mouse_color", {0x0080FF});                // orange
    call_builtin("message_position", {30, 40});
    call_builtin("message_size", {320, 200});
    call_builtin("message_caption", {1, "Look settings"});

    // A grey game picture, which the translucent box lets through.
    show_game_picture(0.2f, 0.2f, 0.2f);
    RMessageBox box;
    box.text = "The quick brown fox\njumps over the lazy dog.";
    box.buttons = {"&OK", "", "&Cancel"};
    box.input = true;
    box.typed = "typed text";
    CBitmap32 shown;
    frames = 0;
    on_frame = [&](int frame) {
        if (frame == 2) {
            const platform::forms::ItemRect cancel = item("&Cancel");
            move_mouse(int(cancel.x + cancel.width / 2), int(cancel.y + cancel.height / 2));
        }
        if (frame == 4) {
            shown = frame_picture();
            press(kEscape);
        }
    };
    message_form_show(box);
    expect_golden_image(shown, TEST_SOURCE_DIR "/tests/dialogs/golden/message_look.png");
}
