/*
 * Tests the CD audio calls by sending their MCI command strings through an interpreter that a test
 * can replace. With no interpreter set, the queries checked answer zero or false and commands have
 * no effect. With the fake drive, every command is recorded, and status queries are answered from
 * the fixture's mode and position fields. The tests check which play and seek commands the calls
 * send, how mci_number reads an answer, and that mci_send cuts answers to its buffer size less
 * one.
 */
#include "runner/sound/cd_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(sound_cd, MachineWithoutDrive) {
    // Clearing the interpreter before cd_init makes it find no drive, whatever an earlier test
    // left set.
    set_mci_interpreter(nullptr);
    cd_init();
    EXPECT_FALSE(cd_present());
    EXPECT_EQ(cd_number(), 0);
    EXPECT_FALSE(cd_playing());
    EXPECT_FALSE(cd_paused());
    EXPECT_EQ(cd_track(), 0);
    EXPECT_EQ(cd_length(), 0);
    EXPECT_EQ(cd_track_length(1), 0);
    EXPECT_EQ(cd_position(), 0);
    EXPECT_EQ(cd_track_position(), 0);
    // These calls have no answer to check; they are run only to show they return with no drive.
    cd_play(1, 2);
    cd_open_door();
    EXPECT_EQ(mci_send("sysinfo cdaudio quantity", 255), "");
}

// mci_number skips leading spaces and reads the leading integer. "  7 tracks" gives 7, "03:02"
// stops at the colon and gives 3, text gives 0, and a value too large for an int is clamped to
// 2147483647.
TEST(sound_cd, NumberAnswers) {
    const struct {
        const char* answer;
        int number;
    } cases[] = {{"", 0},
                 {"true", 0},
                 {"12", 12},
                 {"  7 tracks", 7},
                 {"-5", -5},
                 {"03:02", 3},
                 {"99999999999", 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(mci_number(c.answer), c.number) << c.answer;
}

// A drive with a disc of five tracks that records every command it gets.
class sound_cd_fake_drive : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambda captures this, so a test can change mode or position between calls; any
        // command it does not know is recorded and answered with "".
        set_mci_interpreter([this](std::string_view command) -> std::string {
            commands.emplace_back(command);
            if (command == "status cdaudio media present") return "true";
            if (command == "status cdaudio number of tracks") return "5";
            if (command == "status cdaudio mode") return mode;
            if (command == "status cdaudio position") return position;
            // starts_with lets the disc length query and each "length track N" query get the same
            // answer.
            if (command.starts_with("status cdaudio length")) return "123456";
            return "";
        });
    }
    void TearDown() override { set_mci_interpreter(nullptr); }

    // Keeps only the commands that move playback, so the checks ignore status queries and
    // time-format changes.
    std::vector<std::string> plays() const {
        std::vector<std::string> out;
        for (const std::string& c : commands)
            if (c.starts_with("play") || c.starts_with("seek")) out.push_back(c);
        return out;
    }

    std::vector<std::string> commands;
    std::string mode = "stopped";
    // In track:minutes:seconds:frames form, as Queries reads it: track 3, at 2 min 5 s into the
    // track.
    std::string position = "03:02:05:00";
};

// A last track below the first plays nothing, and a first of 0 is raised to 1. The end is sent one
// past the last track (4 goes out as "to 5"). A last track at or beyond the disc's 5 tracks drops
// the "to" part.
TEST_F(sound_cd_fake_drive, PlayRanges) {
    const struct {
        int first, last;
        std::vector<std::string> plays;
    } cases[] = {
        {3, 2, {}},
        {0, 1, {"play cdaudio from 1 to 2"}},
        {2, 4, {"play cdaudio from 2 to 5"}},
        {2, 5, {"play cdaudio from 2"}},
        {1, 9, {"play cdaudio from 1"}},
    };
    for (const auto& c : cases) {
        commands.clear();
        cd_play(c.first, c.last);
        EXPECT_EQ(plays(), c.plays) << c.first << ".." << c.last;
    }
}

TEST_F(sound_cd_fake_drive, Queries) {
    EXPECT_TRUE(cd_present());
    EXPECT_EQ(cd_number(), 5);
    EXPECT_TRUE(cd_paused()); // "stopped" counts as paused
    EXPECT_FALSE(cd_playing());
    EXPECT_EQ(cd_track(), 3);
    EXPECT_EQ(cd_track_position(), 2 * 60000 + 5 * 1000);
    EXPECT_EQ(cd_length(), 123456);
    // Track numbers outside 1 to the track count answer 0.
    EXPECT_EQ(cd_track_length(0), 0);
    EXPECT_EQ(cd_track_length(6), 0);
    commands.clear();
    EXPECT_EQ(cd_track_length(2), 123456);
    EXPECT_NE(std::find(commands.begin(), commands.end(), "status cdaudio length track 2"),
              commands.end());
    // After the track length query, the last command sent sets the time format back to tmsf and
    // waits.
    EXPECT_EQ(commands.back(), "set cdaudio time format tmsf wait");
}

TEST_F(sound_cd_fake_drive, Positions) {
    // An absolute position is sent as a seek in milliseconds.
    cd_set_position(65000);
    EXPECT_EQ(plays(), std::vector<std::string>{"seek cdaudio to 65000"});
    commands.clear();
    mode = "playing";
    // While playing, a track position of 125000 ms becomes play from 3:02:05. The track comes from
    // the first field of the fake position, and the tmsf format is set after the play.
    cd_set_track_position(125000);
    EXPECT_EQ(plays(), std::vector<std::string>{"play cdaudio from 3:02:05"});
    EXPECT_EQ(commands.back(), "set cdaudio time format tmsf");
}

TEST_F(sound_cd_fake_drive, AnswersAreCutToTheBuffer) {
    set_mci_interpreter([](std::string_view) { return std::string(300, 'x'); });
    // An answer is cut to one less than the buffer size: 300 characters become 19 with a buffer of
    // 20, and 254 with 255.
    EXPECT_EQ(mci_send("info cdaudio product", 20).size(), 19u);
    EXPECT_EQ(mci_send("info cdaudio product", 255).size(), 254u);
}

} // namespace
