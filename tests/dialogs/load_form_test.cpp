/*
 * Tests the loading form: how its bar follows the image size, how progress is rounded, when the
 * bar and label show, where image and bar are drawn, how transparency and alpha let the window
 * through, how the pictures are taken from the settings, and what happens when pictures fail to
 * decode or an error form opens on top. Each test shows the form from an RLoadFormSetup, reports
 * progress, and checks the numbers of load_form_layout or the pixels drawn. The fixture resets the
 * dialogs state in TearDown, so no form stays shown into the next test.
 */
#include "forms_fixture.h"

#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/error_form.h"
#include "runner/dialogs/loading_form.h"
#include "runner/graphics/bitmap.h"
#include "runner/loading/settings.h"

using namespace forms_test;

namespace {

// A BMP file of one colour (0xBBGGRR), as the game data stores the form's pictures.
std::vector<uint8_t> bmp(int width, int height, int32_t colour) {
    // The form's pictures arrive as BMP file bytes, so each test colour is turned into a solid
    // bitmap and written out as a file.
    return CBitmap32::solid(width, height, colour).to_bmp_file();
}

// Colours are 0xBBGGRR, so kRed is 0x0000FF; the pixel checks read them back as Rgb {255, 0, 0}
// and so on.
constexpr int32_t kGreen = 0x00FF00, kRed = 0x0000FF, kWhite = 0xFFFFFF;

// Green image with a white back bar and a red front bar, each bar picture 8 by 16 pixels.
RLoadFormSetup coloured_form(int width, int height) {
    RLoadFormSetup setup;
    setup.image = bmp(width, height, kGreen);
    setup.bar_back = bmp(8, 16, kWhite);
    setup.bar_front = bmp(8, 16, kRed);
    return setup;
}

struct dialogs_load_form : dialogs_forms {
    void TearDown() override {
        dialogs_state().reset();
        dialogs_forms::TearDown();
    }
};

} // namespace

// The bar keeps 24 pixels from each side and sits 32 above the bottom. Fill is percent of 10
// pixels rounded half to even: 25 gives 2.5 and then 2, 35 gives 3.5 and then 4, 45 gives 4.5 and
// then 4.
TEST_F(dialogs_load_form, BarFollowsTheImageAndProgressRoundsHalvesToEven) {
    // A 58-pixel image leaves a bar of 58 - 2 × 24 = 10 pixels, so quarters give halves.
    load_form_show(coloured_form(58, 40));
    const RLoadFormLayout& l = load_form_layout();
    EXPECT_EQ(l.width, 58);
    EXPECT_EQ(l.height, 40);
    EXPECT_EQ(l.bar_left, 24);
    EXPECT_EQ(l.bar_width, 10);
    EXPECT_EQ(l.bar_top, 40 - 32);
    EXPECT_EQ(l.label, "Loading");
    EXPECT_EQ(l.full_width, 0);
    const struct { int percent, width; } cases[] = {{25, 2}, {35, 4}, {45, 4}, {50, 5}, {100, 10}};
    for (auto c : cases) {
        load_form_progress(c.percent, "Loading sprites");
        EXPECT_EQ(l.full_width, c.width) << c.percent << "%";
    }
    EXPECT_EQ(l.label, "Loading sprites");
}

// The bar shows only with show_bar, and the label only when both show_bar and debug mode are set.
TEST_F(dialogs_load_form, BarAndLabelShowAsTheSettingsSay) {
    struct Case {
        bool show_bar, debug, bar, label;
    };
    for (Case c : {Case{true, false, true, false}, Case{true, true, true, true},
                   Case{false, true, false, false}, Case{false, false, false, false}}) {
        RLoadFormSetup setup = coloured_form(200, 80);
        setup.show_bar = c.show_bar;
        setup.debug_mode = c.debug;
        load_form_show(std::move(setup));
        load_form_progress(50, "Compiling scripts");
        const RLoadFormLayout& l = load_form_layout();
        EXPECT_EQ(l.bar_visible, c.bar);
        EXPECT_EQ(l.label_visible, c.label);
        platform::forms::ItemRect r;
        // item_rect tells whether the empty part of the bar was drawn in this frame.
        EXPECT_EQ(platform::forms::item_rect("LoadEmptyShape", &r), c.bar);
        // The label is black text on the bar: dark pixels appear on it only with the label.
        int dark = 0;
        // Counts pure black pixels over the bar's 16 rows; the bar pictures are red and white, so
        // black can only come from the label text.
        for (int y = l.top + l.bar_top; y < l.top + l.bar_top + 16; ++y)
            for (int x = l.left + l.bar_left; x < l.left + l.bar_left + l.bar_width; ++x)
                dark += pixel(x, y) == Rgb{0, 0, 0};
        EXPECT_EQ(dark > 0, c.label) << "show bar " << c.show_bar << ", debug " << c.debug;
    }
}

// A 200-pixel form gives a bar of 200 - 48 = 152 pixels, so 50% fills 76; the checks sit 2 pixels
// on each side of that edge and of the bar's right end.
TEST_F(dialogs_load_form, DrawsImageAndBarCentredInTheWindow) {
    show_game_picture(0, 0, 1);
    load_form_show(coloured_form(200, 80));
    load_form_progress(50, "Loading sounds");
    const RLoadFormLayout& l = load_form_layout();
    EXPECT_EQ(l.left, (kWidth - 200) / 2);
    EXPECT_EQ(l.top, (kHeight - 80) / 2);
    const int bar_y = l.top + l.bar_top + 8;
    // The window has shown nothing of the game yet: black around the form.
    EXPECT_EQ(pixel(3, 3), (Rgb{0, 0, 0})) << "the window around the form";
    EXPECT_EQ(pixel(l.left + 5, l.top + 5), (Rgb{0, 255, 0})) << "the loading image";
    EXPECT_EQ(pixel(l.left + 24 + 2, bar_y), (Rgb{255, 0, 0})) << "the done part of the bar";
    EXPECT_EQ(pixel(l.left + 24 + 76 - 2, bar_y), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(l.left + 24 + 76 + 2, bar_y), (Rgb{255, 255, 255})) << "the rest of the bar";
    EXPECT_EQ(pixel(l.left + 200 - 24 - 2, bar_y), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(l.left + 200 - 24 + 2, bar_y), (Rgb{0, 255, 0}));

    // An unstretched front picture keeps its width: 8 pixels of it, then the back shows.
    RLoadFormSetup unstretched = coloured_form(200, 80);
    // Without stretching, the 8-pixel front picture is drawn once: at 6 pixels into the bar it is
    // red, at 10 the white back shows.
    unstretched.stretch_front = false;
    load_form_show(std::move(unstretched));
    load_form_progress(50, "Loading sounds");
    EXPECT_EQ(pixel(l.left + 24 + 6, bar_y), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(l.left + 24 + 10, bar_y), (Rgb{255, 255, 255}));
}

TEST_F(dialogs_load_form, TransparentColourAndAlphaLetTheBlackWindowShowThrough) {
    show_game_picture(0, 0, 1);
    // Green image whose bottom-left corner (and a block at the top left) is magenta.
    CBitmap32 image = CBitmap32::solid(200, 80, kGreen);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Colours here are 0xAARRGGBB, so this is opaque magenta; blocks of 10 by 10 are
            // painted in the top-left and bottom-left corners.
            image.pixel(x, y) = 0xFFFF00FF;
            image.pixel(x, 79 - y) = 0xFFFF00FF;
        }
    RLoadFormSetup setup = coloured_form(200, 80);
    setup.image = image.to_bmp_file();
    setup.transparent = true;
    load_form_show(std::move(setup));
    const RLoadFormLayout& l = load_form_layout();
    // With transparency on, the magenta block at the top left shows the black window, while the
    // green part of the image stays green.
    EXPECT_EQ(pixel(l.left + 5, l.top + 5), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(l.left + 50, l.top + 5), (Rgb{0, 255, 0}));

    setup = coloured_form(200, 80);
    // Alpha 128 over black halves the green, about 255 × 128 / 255 = 128, and blue stays 0.
    setup.alpha = 128;
    load_form_show(std::move(setup));
    Rgb half = pixel(l.left + 50, l.top + 5);
    EXPECT_NEAR(half.g, 128, 2);
    EXPECT_EQ(half.b, 0);
}

TEST_F(dialogs_load_form, TakesThePicturesFromTheSettingsAndKeepsNoneAfterHiding) {
    show_game_picture(0, 0, 1);
    RSettings settings;
    settings.loading_image = bmp(100, 60, kGreen);
    settings.bar_back_image = bmp(8, 16, kWhite);
    settings.show_loading_bar = false;
    settings.loading_alpha = 200;
    // load_form_setup moves the pictures out of the settings, leaving them empty, copies show_bar
    // and alpha, and takes debug mode from its second argument.
    RLoadFormSetup setup = load_form_setup(settings, true);
    EXPECT_TRUE(settings.loading_image.empty());
    EXPECT_TRUE(settings.bar_back_image.empty());
    EXPECT_FALSE(setup.image.empty());
    EXPECT_FALSE(setup.show_bar);
    EXPECT_EQ(setup.alpha, 200);
    EXPECT_TRUE(setup.debug_mode);

    load_form_show(std::move(setup));
    EXPECT_TRUE(load_form_visible());
    EXPECT_EQ(load_form_layout().width, 100);
    load_form_hide();
    EXPECT_FALSE(load_form_visible());
    EXPECT_EQ(window_pixel(kWidth / 2, kHeight / 2), (Rgb{0, 0, 0}))
        << "the window no longer shows the form";
    // A hidden form draws no frame, so the frame count does not change when progress is reported.
    int drawn = frames;
    load_form_progress(90, "Preparing graphics");
    EXPECT_EQ(frames, drawn) << "a hidden form is not drawn";
}

TEST_F(dialogs_load_form, PicturesThatDoNotDecodeFallBackToTheBuiltInOnes) {
    RLoadFormSetup setup;
    // An image that starts with "BM" but stops after three bytes, and a one-byte front picture;
    // neither can decode.
    setup.image = {'B', 'M', 1, 2, 3};
    setup.bar_front = {0xFF};
    load_form_show(std::move(setup));
    load_form_progress(100, "Ready");
    const RLoadFormLayout& l = load_form_layout();
    // The built-in image is wider than the two 24-pixel bar margins, and 100% fills the bar
    // completely.
    EXPECT_GT(l.width, 2 * 24);
    EXPECT_EQ(l.full_width, l.bar_width);
    EXPECT_GT(detail(item("LoadImage"), 0), 0);
}

// The error form runs its own modal loop over the loading form; Return on frame 2 closes it.
TEST_F(dialogs_load_form, ErrorFormOpensOverTheLoadingForm) {
    load_form_show(coloured_form(200, 80));
    load_form_progress(58, "Compiling scripts");
    const RLoadFormLayout& l = load_form_layout();
    ErrorForm form;
    on_frame = [&](int frame) {
        if (frame == 2) press(kReturn);
    };
    form.show_modal("COMPILATION ERROR in Script: scr_a", true);
    // The closed error form leaves the loading form on the window.
    EXPECT_EQ(window_pixel(l.left + 5, l.top + 5), (Rgb{0, 255, 0}));
    // With the callback cleared, the next progress report draws without pressing any keys.
    on_frame = nullptr;
    load_form_progress(70, "Compiling time line actions");
    EXPECT_EQ(pixel(l.left + 5, l.top + 5), (Rgb{0, 255, 0}));
}
