// Font resources of a project: a system font description is rasterised by tamberlo into the
// game data, the running game draws with it by name, and dump gives back the made sheet so
// that building again gives the same bytes.
#include "runner/graphics/bitmap.h"
#include "runner/loading/whole_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// TEST_BINARY_DIR is a macro from the build that gives the folder where the tamberlo tool was
// built.
const std::string kTamberlo = TEST_BINARY_DIR "/tools/tamberlo/tamberlo";

class tamberlo_font : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is named by process id, so parallel test processes do not share it; TearDown
        // removes it after each test.
        m_dir = fs::temp_directory_path() / ("tamberlo-font-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs tamberlo through the shell from inside m_dir, so relative names in arguments refer to
    // that folder. Standard output and standard error both go to output.txt, which is kept in
    // m_output for failure messages. timeout stops a hung run after 120 seconds, and a run ended
    // by a signal gives -1.
    int tamberlo(const std::string& arguments) {
        const std::string out = (m_dir / "output.txt").string();
        const int raw = std::system(("cd '" + m_dir.string() + "' && timeout 120 " + kTamberlo +
                                     " " + arguments + " >'" + out + "' 2>&1")
                                        .c_str());
        const auto text = read_file(out);
        m_output = text ? std::string(text->begin(), text->end()) : "";
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    void write(const std::string& file, const std::string& text) {
        fs::create_directories((m_dir / file).parent_path());
        std::ofstream(m_dir / file) << text;
    }

    // One room with one object that draws the score in the font fnt_score (14 points, bold).
    std::string score_project(const std::string& font_json) {
        write("p/game.json", R"({"room_order": [0]})");
        write("p/fonts/fnt_score.json", font_json);
        write(
            "p/rooms/rm_main.json",
            R"({"width": 160, "height": 60, "colour": 0, "instances": [{"object": "obj_score", "x": 0, "y": 0}]})");
        // The create event logs the measured width of "Score: 120", then a space and the font's
        // name, which the test reads from the log. The draw event draws the same text in white at
        // (8, 8).
        write("p/objects/obj_score.json", R"({"events": [
            {"kind": "create", "actions": [{"code": "score = 120; draw_set_font(fnt_score); show_debug_message(string(string_width(\"Score: 120\")) + \" \" + font_get_fontname(fnt_score));"}]},
            {"kind": "draw", "actions": [{"code": "draw_set_color(c_white); draw_text(8, 8, \"Score: \" + string(score));"}]}]})");
        return (m_dir / "p").string();
    }

    fs::path m_dir;
    std::string m_output;
};

} // namespace

TEST_F(tamberlo_font, ADescribedFontIsRasterisedAndDrawnByTheGame) {
    const std::string project = score_project(R"({"font": "Arial", "size": 14, "bold": true})");
    const std::string shot = (m_dir / "shot.png").string(), log = (m_dir / "game.log").string();
    ASSERT_EQ(tamberlo("run '" + project + "' --headless --frames 3 --screenshot '" + shot +
                       "' --log '" + log + "'"),
              0)
        << m_output;
    const auto text = read_file(log);
    ASSERT_TRUE(text);
    const std::string logged(text->begin(), text->end());
    // "Score: 120" in Arial 14 bold is about 90 pixels wide.
    const int width = std::atoi(logged.c_str());
    EXPECT_GT(width, 70) << logged;
    EXPECT_LT(width, 130) << logged;
    EXPECT_NE(logged.find(" Arial"), std::string::npos) << logged;

    // The text lies at (8, 8) and is as wide as measured.
    const CBitmap32 image = CBitmap32::from_file(shot, false, false, true);
    ASSERT_TRUE(image.exists());
    // The starting values mean no lit pixel has been found yet; each pixel whose low byte exceeds
    // 128 widens the box. The room is drawn in colour 0, so only the white text passes.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFF) > 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // The ranges leave room for the glyphs' side bearing and for the space above the letters
    // within the line.
    EXPECT_GE(left, 8);
    EXPECT_LE(left, 10);
    EXPECT_GE(top, 8);
    EXPECT_LE(top, 14);
    // The rightmost lit pixel minus the start at 8 should match the logged width within 3 pixels.
    EXPECT_NEAR(right - 8, width, 3);
    EXPECT_LT(bottom, 8 + 25);
}

TEST_F(tamberlo_font, DumpGivesBackTheMadeSheetAndRebuildsTheSameBytes) {
    const std::string project = score_project(
        R"({"font": "Times New Roman", "size": 10, "italic": true, "first": 48, "last": 57})");
    // The build uses a fixed seed, so the rebuild from the dump can be compared byte for byte.
    ASSERT_EQ(tamberlo("build '" + project + "' -o first.game --seed 3"), 0) << m_output;
    ASSERT_EQ(tamberlo("dump first.game dumped"), 0) << m_output;
    std::ifstream in(m_dir / "dumped/fonts/fnt_score.json");
    const nlohmann::json font = nlohmann::json::parse(in);
    EXPECT_EQ(font["font"], "Times New Roman");
    EXPECT_EQ(font["italic"], true);
    ASSERT_TRUE(font.contains("glyphs"));
    // Glyphs are indexed by character code: '5' is 53, inside 48..57, and 'A' is 65, outside it.
    EXPECT_GT(font["glyphs"]['5'][4].get<int>(), 0); // the advance of '5'
    EXPECT_EQ(font["glyphs"]['A'][4].get<int>(), 0); // outside the range
    EXPECT_EQ(font["sheet"], "fnt_score.png");
    EXPECT_TRUE(fs::exists(m_dir / "dumped/fonts/fnt_score.png"));
    ASSERT_EQ(tamberlo("build dumped -o second.game --seed 3"), 0) << m_output;
    // Identical files show that dump gives back everything the build used, the made sheet
    // included.
    EXPECT_TRUE(read_file((m_dir / "first.game").string()) ==
                read_file((m_dir / "second.game").string()));
}
