// Splash screens: where pictures and panels go, and a splash of each kind shown over a headless
// window, ended by key, by mouse, by its end or by closing, with the files it cannot show.
#include "forms_fixture.h"
#include "tiny_video.h"

#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/splash.h"
#include "runner/graphics/bitmap.h"
#include "runner/platform/audio.h"
#include "runner/platform/clock.h"
#include "runner/script/error_reporting.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

using namespace forms_test;

namespace {

TEST(splash_picture_rect, scales_and_centres_pictures) {
    const struct {
        const char* what;
        float panel_w, panel_h;
        int w, h;
        double scale;
        RPictureRect want;
    } cases[] = {
        {"fits a wide picture keeping its aspect", 640, 480, 320, 120, -1, {0, 120, 640, 240}},
        {"fits a tall picture", 640, 480, 100, 200, 0, {200, 0, 240, 480}},
        {"scale 1 keeps the size, centred", 640, 480, 100, 50, 1, {270, 215, 100, 50}},
        {"a larger scale may overflow the panel", 100, 100, 80, 80, 2, {-30, -30, 160, 160}},
        {"sizes are rounded", 100, 100, 3, 3, 1.5, {47, 47, 5, 5}}, // 4.5 rounds away from 0
        {"no picture", 100, 100, 0, 0, -1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const RPictureRect r = splash_picture_rect(c.panel_w, c.panel_h, c.w, c.h, c.scale);
        EXPECT_EQ(r.x, c.want.x) << c.what;
        EXPECT_EQ(r.y, c.want.y) << c.what;
        EXPECT_EQ(r.width, c.want.width) << c.what;
        EXPECT_EQ(r.height, c.want.height) << c.what;
    }
}

TEST(splash_panel, covers_the_window_or_takes_its_size_centred) {
    RSplashSettings s;
    s.width = 200;
    s.height = 100;
    s.border = true;
    RSplashPanel p = splash_panel(s, 400, 300, 0, 0);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(p.width, 200);
    EXPECT_TRUE(p.decorated);

    s.adapt = true;
    s.scale = 1;
    p = splash_panel(s, 400, 300, 50, 40); // the panel takes the picture's size
    EXPECT_EQ(p.width, 50);
    EXPECT_EQ(p.height, 40);
    EXPECT_EQ(p.x, 175);

    s.width = 1000; // reduced to the window
    s.adapt = false;
    EXPECT_EQ(splash_panel(s, 400, 300, 0, 0).width, 400);

    for (bool full : {true, false}) {
        RSplashSettings whole = s;
        whole.full_screen = full;
        whole.main = !full;
        whole.adapt = true;
        p = splash_panel(whole, 400, 300, 50, 40);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.width, 400);
        EXPECT_EQ(p.height, 300);
        EXPECT_FALSE(p.decorated); // full screen and main have no border
    }
}

struct splash : dialogs_forms {
    std::filesystem::path folder;

    void SetUp() override {
        dialogs_forms::SetUp();
        dialogs_state().reset();
        // Most tests look at the splash over the game window; those of the splash window
        // turn this off.
        dialogs_state().splash.main = true;
        error_settings().show_errors = false;
        error_last().clear();
        folder =
            std::filesystem::temp_directory_path() / ("splash_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        dialogs_state().reset();
        error_settings() = RErrorSettings{};
        dialogs_forms::TearDown();
    }

    std::string file(const std::string& name) const { return (folder / name).string(); }

    std::string image(int32_t bgr) const {
        const std::string path = file("image.bmp");
        EXPECT_TRUE(CBitmap32::solid(40, 30, bgr).save_bmp(path));
        return path;
    }

    std::string video(const std::vector<uint32_t>& colours) const {
        const std::string path = file("video.avi");
        std::string error;
        EXPECT_TRUE(write_tiny_video(path, 32, 32, 25, colours, &error)) << error;
        return path;
    }

    // Runs answer at the given frame of the next splash.
    void at_frame(int when, std::function<void()> answer) {
        frames = 0;
        on_frame = [when, answer](int frame) {
            if (frame == when) answer();
        };
    }

    RSplashSettings& settings() { return dialogs_state().splash; }
};

} // namespace

TEST_F(splash, an_image_shows_over_the_game_window_until_the_player_ends_it) {
    settings().stop_key = true;
    settings().stop_mouse = true;
    settings().color = 0x00FF00; // green around the picture
    settings().scale = 1;
    const std::string path = image(0x0000FF); // red, 40 x 30, centred at its own size
    Rgb inside, around;
    at_frame(3, [&] {
        inside = pixel(200, 150);
        around = pixel(170, 150);
        press(kEscape);
    });
    EXPECT_EQ(splash_show_image(path, 0), SplashEnd::key);
    EXPECT_EQ(inside, (Rgb{255, 0, 0}));
    EXPECT_EQ(around, (Rgb{0, 255, 0}));

    at_frame(3, [&] { click("Splash"); });
    EXPECT_EQ(splash_show_image(path, 0), SplashEnd::mouse);
}

TEST_F(splash, escape_and_clicks_end_it_only_when_their_setting_is_on) {
    const std::string path = image(0xFF0000);
    // Without a delay nothing else ends it: the headless window stops waiting in the end.
    at_frame(3, [&] {
        press(kEscape);
        click("Splash");
    });
    EXPECT_EQ(splash_show_image(path, 0), SplashEnd::unanswered);
    EXPECT_GT(frames, 10);

    at_frame(3, [] { close_window(); });
    EXPECT_EQ(splash_show_image(path, 0), SplashEnd::closed);
}

TEST_F(splash, a_delay_ends_an_image_or_a_text_after_its_time) {
    const std::string text = file("text.rtf");
    std::ofstream(text) << R"({\rtf1\qc\b Hello\par})";
    at_frame(0, [] {});
    EXPECT_EQ(splash_show_image(image(0xFF0000), 100), SplashEnd::finished);
    EXPECT_GE(frames, 5); // 100 ms at a frame of 1/60 s
    EXPECT_LE(frames, 8);
    EXPECT_EQ(splash_show_text(text, 100), SplashEnd::finished);
}

TEST_F(splash, a_text_is_drawn_on_the_splash_colour) {
    const std::string text = file("text.rtf");
    std::ofstream(text) << R"({\rtf1{\colortbl ;\red255\green0\blue0;}\cf1\fs72 WWWW\par})";
    settings().full_screen = true;
    settings().color = 0xFF0000; // blue
    settings().stop_key = true;
    int red = 0;
    Rgb corner;
    at_frame(3, [&] {
        corner = pixel(kWidth - 2, kHeight - 2);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 200; ++x)
                red += pixel(x, y).r > 150 && pixel(x, y).b < 100;
        press(kEscape);
    });
    EXPECT_EQ(splash_show_text(text, 0), SplashEnd::key);
    EXPECT_EQ(corner, (Rgb{0, 0, 255}));
    EXPECT_GT(red, 100);
}

TEST_F(splash, a_video_plays_its_pictures_in_time_and_ends_or_loops) {
    const std::string path = video({0xFF0000, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF});
    std::vector<Rgb> seen;
    frames = 0;
    on_frame = [&](int) { seen.push_back(pixel(kWidth / 2, kHeight / 2)); };
    EXPECT_EQ(splash_show_video(path, false), SplashEnd::finished);
    // Six pictures at 25 a second: about 0.24 s of frames at 1/60 s.
    EXPECT_GE(seen.size(), 12u);
    EXPECT_LE(seen.size(), 18u);
    auto reddish = [](Rgb c) { return c.r > 200 && c.b < 60; };
    auto bluish = [](Rgb c) { return c.b > 200 && c.r < 60; };
    EXPECT_TRUE(reddish(seen.front()));
    EXPECT_TRUE(bluish(seen.back()));

    // Looping, it never ends by itself: the headless window stops waiting for the player.
    at_frame(0, [] {});
    EXPECT_EQ(splash_show_video(path, true), SplashEnd::unanswered);
    EXPECT_GT(frames, 30);
    settings().stop_key = true;
    at_frame(4, [] { press(kEscape); });
    EXPECT_EQ(splash_show_video(path, true), SplashEnd::key);
}

namespace {

// The audio service of the sound tests: a loopback device the frames render from.
platform::Audio* g_loopback = nullptr;

// What each frame of a video splash showed and sounded, and whether anything sounded after it.
struct HeardVideo {
    SplashEnd end = SplashEnd::failed;
    std::vector<bool> blue, loud;
    bool sound_after_the_end = false;

    long first(const std::vector<bool>& frames) const {
        return std::find(frames.begin(), frames.end(), true) - frames.begin();
    }
    // The number (from 1) of the last frame that sounded, 0 when none did.
    long last_loud() const {
        return long(loud.rend() - std::find(loud.rbegin(), loud.rend(), true));
    }
};

struct splash_sound : splash {
    // Plays the video over the game window with a loopback device whose sound each frame
    // renders: a sixtieth of a second, as a real device would play meanwhile.
    HeardVideo play(const std::string& path, bool loop = false, int frames_to_play = 0) {
        auto audio = platform::open_audio(platform::AudioOutput::loopback);
        EXPECT_TRUE(audio->active());
        g_loopback = audio.get();
        const RDialogHooks saved = dialog_hooks();
        RDialogHooks hooks = saved;
        hooks.audio = [] { return g_loopback; };
        set_dialog_hooks(hooks);
        std::vector<float> sound(size_t(audio->sample_rate() / 60) * 2);
        auto render = [&] {
            audio->render(sound.data(), int(sound.size() / 2));
            float peak = 0;
            for (float v : sound)
                peak = std::max(peak, std::abs(v));
            return peak > 0.1f;
        };
        HeardVideo heard;
        frames = 0;
        on_frame = [&](int frame) {
            const Rgb c = pixel(kWidth / 2, kHeight / 2);
            heard.blue.push_back(c.b > 200 && c.r < 60);
            heard.loud.push_back(render());
            if (frame == frames_to_play) press(kEscape);
        };
        heard.end = splash_show_video(path, loop);
        set_dialog_hooks(saved);
        on_frame = nullptr;
        // The stream ended with the splash: nothing more comes out.
        heard.sound_after_the_end = render();
        g_loopback = nullptr;
        return heard;
    }

    // A video of red pictures and then blue ones at 25 a second, with a tone under the blue
    // ones (and under as many pictures' times again after the last one).
    std::string red_then_blue(int red, int blue, int tone_after) const {
        std::vector<uint32_t> colours(size_t(red), 0xFF0000);
        colours.resize(size_t(red + blue), 0x0000FF);
        std::vector<double> tones(size_t(red), 0);
        tones.resize(size_t(red + blue + tone_after), 441);
        const std::string path = file("sound.avi");
        std::string error;
        EXPECT_TRUE(write_tiny_video(path, 32, 32, 25, colours, &error, tones)) << error;
        return path;
    }
};

} // namespace

TEST_F(splash_sound, a_video_plays_its_sound_in_step_with_its_pictures) {
    const HeardVideo heard = play(red_then_blue(4, 4, 0));
    EXPECT_EQ(heard.end, SplashEnd::finished);
    const long first_blue = heard.first(heard.blue), first_loud = heard.first(heard.loud);
    ASSERT_LT(first_blue, long(heard.blue.size()));
    ASSERT_LT(first_loud, long(heard.loud.size()));
    // 0.16 s of silence: about ten frames, and the tone starts when the blue pictures do.
    EXPECT_GE(first_blue, 8);
    EXPECT_LE(std::abs(first_loud - first_blue), 1);
    EXPECT_GE(std::count(heard.loud.begin(), heard.loud.end(), true), 6);
    EXPECT_FALSE(heard.sound_after_the_end);
}

TEST_F(splash_sound, sound_that_outlasts_the_pictures_plays_to_its_end_over_the_last_picture) {
    // Pictures for 0.16 s, the tone from 0.08 s to 0.32 s.
    const HeardVideo heard = play(red_then_blue(2, 2, 4));
    EXPECT_EQ(heard.end, SplashEnd::finished);
    const long first_blue = heard.first(heard.blue);
    ASSERT_LT(first_blue, long(heard.blue.size()));
    // The last picture stays until the splash ends.
    EXPECT_TRUE(
        std::all_of(heard.blue.begin() + first_blue, heard.blue.end(), [](bool b) { return b; }));
    // The tone is heard to its end at 0.32 s (frame 20), ten frames after the last picture's
    // time ran out, and the splash ends as soon as it has been played.
    EXPECT_GE(heard.last_loud(), 19);
    EXPECT_LE(long(heard.loud.size()), heard.last_loud() + 2);
    EXPECT_FALSE(heard.sound_after_the_end);

    // Looping, it starts again when the sound has ended: red again from 0.32 s (frame 20).
    settings().stop_key = true;
    const HeardVideo looped = play(file("sound.avi"), true, 30);
    EXPECT_EQ(looped.end, SplashEnd::key);
    const long red_again =
        std::find(looped.blue.begin() + first_blue, looped.blue.end(), false) - looped.blue.begin();
    EXPECT_GE(red_again, 19);
    EXPECT_LE(red_again, 21);
    settings().stop_key = false;

    // Without a device to play it, the video lasts as long all the same.
    frames = 0;
    EXPECT_EQ(splash_show_video(file("sound.avi"), false), SplashEnd::finished);
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 22);
}

TEST_F(splash, files_it_cannot_show_are_reported) {
    const std::string junk = file("junk.bin");
    std::ofstream(junk) << "not a picture, not a video";
    const std::string long_name = file(std::string(200, 'v') + ".avi").substr(0, 127);
    const struct {
        const char* what;
        std::function<SplashEnd()> show;
        std::string message;
    } cases[] = {
        {"missing video", [&] { return splash_show_video(file("none.avi"), false); },
         "Video file not found (or name too long)."},
        {"video name of 127 characters", [&] { return splash_show_video(long_name, false); },
         "Video file not found (or name too long)."},
        {"missing image", [&] { return splash_show_image(file("none.png"), 0); },
         "Image file not found."},
        {"missing text", [&] { return splash_show_text(file("none.rtf"), 0); },
         "Text file not found."},
        {"a folder is no text", [&] { return splash_show_text(folder.string(), 0); },
         "Text file not found."},
        {"junk as a video", [&] { return splash_show_video(junk, false); },
         "Cannot play the video: "},
        {"junk as an image", [&] { return splash_show_image(junk, 0); }, "Cannot show the image: "},
    };
    for (const auto& c : cases) {
        error_last().clear();
        EXPECT_EQ(c.show(), SplashEnd::failed) << c.what;
        EXPECT_TRUE(error_last().starts_with(c.message)) << c.what << ": " << error_last();
    }
    std::ofstream(long_name) << "x"; // the name alone refuses it, the file exists
    EXPECT_EQ(long_name.size(), 127u);
    EXPECT_EQ(splash_show_video(long_name, false), SplashEnd::failed);
}

TEST(splash_window_options, follow_the_settings) {
    RSplashSettings s;
    s.caption = "Intro";
    s.width = 300;
    s.height = 200;
    s.border = true;
    s.top = true;
    platform::ToolWindowOptions o = splash_window_options(s, 0, 0);
    EXPECT_EQ(o.caption, "Intro");
    EXPECT_EQ(o.width, 300);
    EXPECT_EQ(o.height, 200);
    EXPECT_TRUE(o.bordered);
    EXPECT_TRUE(o.always_on_top);
    EXPECT_FALSE(o.fullscreen);
    EXPECT_FALSE(o.resizable);
    EXPECT_TRUE(o.share_textures); // the pictures are made on the forms service

    s.adapt = true;
    s.scale = 2; // the window takes the picture's scaled size
    o = splash_window_options(s, 40, 30);
    EXPECT_EQ(o.width, 80);
    EXPECT_EQ(o.height, 60);

    s.full_screen = true; // the whole screen, without a border, whatever adapt says
    o = splash_window_options(s, 40, 30);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.bordered);

    RSplashSettings odd;
    odd.width = -5;
    odd.height = 1 << 30;
    o = splash_window_options(odd, 0, 0);
    EXPECT_EQ(o.width, 1);
    EXPECT_EQ(o.height, kMaxSplashWindowSide);
}

namespace {

// The splash in its own window, beside a game whose steps the test plays: each step lets a
// thirtieth of a second pass on the virtual clock and processes the window messages.
struct splash_window : splash {
    void SetUp() override {
        splash::SetUp();
        settings().main = false;
        platform::set_clock_backend(platform::make_virtual_clock());
    }
    void TearDown() override {
        dialogs_state().reset();
        platform::set_message_pump(nullptr);
        platform::set_clock_backend(platform::make_real_clock());
        splash::TearDown();
    }

    static bool running() { return !dialogs_state().beside_game.forms.empty(); }

    // Plays steps until the splash ended or `most` steps passed; the steps played.
    static int steps_until_closed(int most) {
        int steps = 0;
        for (; steps < most && running(); ++steps) {
            platform::clock_backend().sleep(1000000 / 30);
            platform::process_messages();
        }
        return steps;
    }

    static platform::Event key_event(platform::EventKind kind, int vk) {
        platform::Event e = event(kind);
        e.key = vk;
        return e;
    }
};

} // namespace

TEST_F(splash_window, beside_the_game_it_closes_after_its_delay_while_the_game_goes_on) {
    settings().width = 200;
    settings().height = 100;
    settings().scale = 1;
    settings().color = 0x00FF00;
    EXPECT_EQ(splash_show_image(image(0xFF0000), 300), SplashEnd::running);
    ASSERT_TRUE(running());
    // The picture (made on the forms service) shows in the window, on the splash colour.
    int steps = steps_until_closed(2);
    platform::ToolWindow& window = dialogs_state().beside_game.forms[0].form->window();
    int width = 0, height = 0;
    window.get_size(&width, &height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    EXPECT_EQ(window.presented_pixel(100, 50), 0x0000FFu);
    EXPECT_EQ(window.presented_pixel(5, 5), 0x00FF00u);
    // 300 ms at 30 steps a second.
    steps += steps_until_closed(100);
    EXPECT_GE(steps, 9);
    EXPECT_LE(steps, 11);
    EXPECT_FALSE(running());
}

TEST_F(splash_window, beside_the_game_it_takes_scripted_keys_and_clicks_when_its_settings_say) {
    settings().stop_key = true;
    const std::string path = image(0xFF0000);
    EXPECT_EQ(splash_show_image(path, 0), SplashEnd::running);
    steps_until_closed(3);
    ASSERT_TRUE(running());
    EXPECT_TRUE(separate_forms_take_input(key_event(platform::EventKind::key_down, kEscape)));
    EXPECT_TRUE(separate_forms_take_input(key_event(platform::EventKind::key_up, kEscape)));
    EXPECT_LE(steps_until_closed(10), 2);
    EXPECT_FALSE(running());
    // With no splash open, the game takes its input.
    EXPECT_FALSE(separate_forms_take_input(key_event(platform::EventKind::key_down, kEscape)));

    // Without stop mouse a click does nothing; with it the splash closes.
    for (bool stop_mouse : {false, true}) {
        SCOPED_TRACE(stop_mouse);
        settings().stop_mouse = stop_mouse;
        EXPECT_EQ(splash_show_image(path, 0), SplashEnd::running);
        steps_until_closed(2);
        for (auto kind : {platform::EventKind::mouse_move, platform::EventKind::mouse_down,
                          platform::EventKind::mouse_up}) {
            platform::Event e = event(kind);
            e.x = 100;
            e.y = 100;
            e.button = platform::mouse_left;
            separate_forms_take_input(e);
        }
        EXPECT_EQ(steps_until_closed(10) < 10, stop_mouse);
    }
}

TEST_F(splash_window, a_new_splash_replaces_the_one_beside_the_game_and_a_video_ends_by_itself) {
    EXPECT_EQ(splash_show_image(image(0xFF0000), 0), SplashEnd::running);
    EXPECT_EQ(splash_show_video(video({0xFF0000, 0x00FF00, 0x0000FF}), false), SplashEnd::running);
    EXPECT_EQ(dialogs_state().beside_game.forms.size(), 1u);
    // Three pictures at 25 a second: about four steps.
    EXPECT_LE(steps_until_closed(30), 6);
    EXPECT_FALSE(running());
}

TEST_F(splash_window, with_interrupt_the_game_waits_for_its_window) {
    settings().interrupt = true;
    settings().stop_key = true;
    settings().full_screen = true;
    settings().top = true;
    show_game_picture(0, 0, 1);
    at_frame(3, [] { press(kEscape); });
    EXPECT_EQ(splash_show_image(image(0xFF0000), 0), SplashEnd::key);
    EXPECT_FALSE(running());
    // The game window went on showing the game's picture, not the splash.
    EXPECT_EQ(window_pixel(200, 150), (Rgb{0, 0, 255}));

    at_frame(0, [] {});
    EXPECT_EQ(splash_show_image(image(0xFF0000), 100), SplashEnd::finished);
    EXPECT_LE(frames, 8);
    at_frame(3, [] { close_window(); });
    EXPECT_EQ(splash_show_image(image(0xFF0000), 0), SplashEnd::closed);
}
