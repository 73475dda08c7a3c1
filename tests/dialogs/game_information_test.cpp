// The game information: its record in the game data, where its window goes, the window shown
// over a headless window and closed by Escape, and load_info.
#include "forms_fixture.h"

#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/game_information.h"
#include "runner/dialogs/separate_form.h"
#include "runner/loading/stream.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace forms_test;

namespace {

// Writes a game information record field by field in the order the reader is tested to read it.
// The version comes first, and the stream is rewound so it can be read.
CStream record(int32_t version, const std::string& text) {
    CStream s;
    s.write_int(version);
    s.write_int(0x00FF00); // background
    s.write_bool(true);    // in the game window
    s.write_string("Help me");
    // Left, top, width and height; top -1 is the centring value.
    s.write_int(10);
    s.write_int(-1);
    s.write_int(300);
    s.write_int(200);
    s.write_bool(false); // border
    s.write_bool(true);  // sizeable
    s.write_bool(true);  // on top
    s.write_bool(false); // pause
    // The text is stored compressed at the end of the record.
    s.write_compressed(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    s.seek(0);
    return s;
}

TEST(game_information, reads_its_record_from_the_game_data) {
    CStream s = record(600, R"({\rtf1 Hi})");
    RGameInformation info;
    ASSERT_TRUE(read_game_information(s, &info));
    EXPECT_EQ(info.background, 0x00FF00);
    EXPECT_TRUE(info.in_game_window);
    EXPECT_EQ(info.caption, "Help me");
    EXPECT_EQ(info.left, 10);
    EXPECT_EQ(info.top, -1);
    EXPECT_EQ(info.width, 300);
    EXPECT_EQ(info.height, 200);
    EXPECT_FALSE(info.border);
    EXPECT_TRUE(info.sizeable);
    EXPECT_TRUE(info.on_top);
    EXPECT_FALSE(info.pause);
    EXPECT_EQ(info.text, R"({\rtf1 Hi})");
    // Nothing is left over, so the reader consumed exactly one record.
    EXPECT_EQ(s.remaining(), 0u);

    // Version 601 is refused, and the record given stays at its defaults.
    CStream wrong = record(601, "x");
    RGameInformation kept;
    EXPECT_FALSE(read_game_information(wrong, &kept));
    EXPECT_EQ(kept.caption, "Game Information"); // untouched
}

TEST(game_information, its_window_is_centred_at_minus_one_and_reduced_to_the_display) {
    RGameInformation info;
    // On a 400×300 display a 200×100 window centred at -1 goes to x = (400 − 200) / 2 = 100 and y
    // = (300 − 100) / 2 = 100. A 900×700 window is cut to 400×300 at 0, 0.
    const struct {
        const char* what;
        int left, top, width, height;
        bool in_game;
        RFormRect want;
    } cases[] = {
        {"centred both ways", -1, -1, 200, 100, false, {100, 100, 200, 100}},
        {"left -1 centres horizontally only", -1, 5, 200, 100, false, {100, 5, 200, 100}},
        {"placed", 7, 9, 200, 100, false, {7, 9, 200, 100}},
        {"reduced to the display", -1, -1, 900, 700, false, {0, 0, 400, 300}},
        {"in the game window it covers it", 7, 9, 200, 100, true, {0, 0, 400, 300}},
    };
    for (const auto& c : cases) {
        info.left = c.left;
        info.top = c.top;
        info.width = c.width;
        info.height = c.height;
        info.in_game_window = c.in_game;
        const RFormRect r = game_information_rect(info, 400, 300);
        EXPECT_EQ(r.x, c.want.x) << c.what;
        EXPECT_EQ(r.y, c.want.y) << c.what;
        EXPECT_EQ(r.width, c.want.width) << c.what;
        EXPECT_EQ(r.height, c.want.height) << c.what;
    }
}

using game_information_window = dialogs_state_forms;

} // namespace

TEST_F(game_information_window, in_the_game_window_shows_the_text_on_its_colour_until_escape) {
    RGameInformation& info = dialogs_state().game_information;
    // Colours here are 0xBBGGRR, so 0xFF0000 is read back as rgb(0, 0, 255).
    info.background = 0xFF0000; // blue
    info.in_game_window = true;
    // The RTF text is large red letters from its colour table. Red pixels are counted in the top
    // left 150×60 area to show the text was drawn.
    info.text = R"({\rtf1{\colortbl ;\red255\green0\blue0;}\cf1\fs48 HHHH\par})";
    Rgb corner;
    int red = 0, closed_at = 0;
    frames = 0;
    on_frame = [&](int frame) {
        if (frame == 3) {
            corner = pixel(kWidth - 2, kHeight - 2);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 150; ++x)
                    red += pixel(x, y).r > 150 && pixel(x, y).b < 100;
            press(kEscape);
        }
        // Records the last frame that ran, so the check below can tell the call ended soon after
        // Escape.
        closed_at = frame;
    };
    show_game_picture(0, 1, 0);
    game_information_show();
    EXPECT_EQ(corner, (Rgb{0, 0, 255}));
    EXPECT_GT(red, 50);
    EXPECT_LE(closed_at, 5); // Escape closed it, not the headless wait
}

TEST(game_information_window_options, follow_the_record) {
    RGameInformation info;
    info.caption = "Help";
    info.width = 300;
    info.height = 200;
    info.on_top = true;
    platform::ToolWindowOptions o = game_information_window_options(info);
    EXPECT_EQ(o.caption, "Help");
    EXPECT_EQ(o.width, 300);
    EXPECT_EQ(o.height, 200);
    EXPECT_TRUE(o.bordered);
    EXPECT_TRUE(o.resizable);
    EXPECT_TRUE(o.always_on_top);
    info.sizeable = false;
    EXPECT_FALSE(game_information_window_options(info).resizable);
    info.border = false; // no border at all: nothing to size it by either
    info.sizeable = true;
    o = game_information_window_options(info);
    EXPECT_FALSE(o.bordered);
    EXPECT_FALSE(o.resizable);
}

// With the reset state's pause setting, the call blocks in form frames until Escape.
TEST_F(game_information_window, in_its_own_window_the_game_waits_only_with_pause) {
    RGameInformation& info = dialogs_state().game_information;
    info.text = "plain text";
    // With pause the game waits until Escape (scripted input reaches the window).
    show_game_picture(0, 1, 0);
    frames = 0;
    on_frame = [](int frame) {
        if (frame == 3) press(kEscape);
    };
    game_information_show();
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 5);
    // The paused window leaves nothing open beside the game once closed.
    EXPECT_TRUE(dialogs_state().beside_game.forms.empty());
    EXPECT_EQ(window_pixel(200, 150), (Rgb{0, 255, 0})); // the game window kept its picture

    // Without pause it stays open beside the game until Escape reaches it.
    info.pause = false;
    frames = 0;
    game_information_show();
    // Without pause the call returns before any form frame and leaves one form beside the game.
    EXPECT_EQ(frames, 0);
    ASSERT_EQ(dialogs_state().beside_game.forms.size(), 1u);
    platform::Event escape{platform::EventKind::key_down};
    escape.key = kEscape;
    // The form beside the game takes the Escape, so it is not passed to the game.
    EXPECT_TRUE(separate_forms_take_input(escape));
    separate_forms_step(); // the real clock: the first frame comes once its time has come
    // Up to 20 steps 12 ms apart, about 240 ms, for the form to run its frame and close.
    for (int i = 0; i < 20 && !dialogs_state().beside_game.forms.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        separate_forms_step();
    }
    EXPECT_TRUE(dialogs_state().beside_game.forms.empty());
}

TEST_F(game_information_window, load_info_replaces_the_text_and_reports_failure) {
    const auto path = std::filesystem::temp_directory_path() / "game_information_test.rtf";
    std::ofstream(path) << R"({\rtf1 new text})";
    dialogs_state().game_information.text = "old";
    EXPECT_TRUE(game_information_load(path.string()));
    EXPECT_EQ(dialogs_state().game_information.text, R"({\rtf1 new text})");
    std::filesystem::remove(path);
    // A missing file and a directory both fail, and the text loaded before stays unchanged.
    EXPECT_FALSE(game_information_load(path.string()));
    EXPECT_FALSE(game_information_load(std::filesystem::temp_directory_path().string()));
    EXPECT_EQ(dialogs_state().game_information.text, R"({\rtf1 new text})");
}
