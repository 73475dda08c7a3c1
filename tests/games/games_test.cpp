// Whole games: project folders built and run headless by `tamberlo run`, checked by what they
// log and by the last frame they draw.
#include <gtest/gtest.h>

#include <stb_image.h>

#include "tests/games/game_run.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace game_run;

namespace {

const std::string kGames = TEST_SOURCE_DIR "/tests/games/";

// Runs the game in tests/games/<game> with these runner options.
GameRun run_game(const TempDir& dir, const std::string& game, const std::string& options) {
    return run_project(dir, kGames + game, options);
}

std::string expected_log(const std::string& game) {
    return read_text(kGames + "expected/" + game + ".log");
}

} // namespace

TEST(games, EventsArriveInStepOrder) {
    // Room start (creation code, create, game start, room code, room start, first drawing),
    // then per step begin step, alarms, step, end step, drawing; room end and game end last.
    TempDir dir;
    const GameRun r = run_game(dir, "stage_order", "--frames 3");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, expected_log("stage_order"));
}

TEST(games, PersistentInstancesAndRoomsAcrossRoomChangesAndRestart) {
    // The persistent instance travels between rooms and replaces its own definition copy; the
    // persistent room keeps its instances and runs no creation code again; the restart starts
    // over from the first room.
    TempDir dir;
    const GameRun r = run_game(dir, "rooms", "--frames 9");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, expected_log("rooms"));
}

TEST(games, InheritedEventsWithAndOther) {
    TempDir dir;
    const GameRun r = run_game(dir, "inherit_with", "--frames 1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, expected_log("inherit_with"));
}

TEST(games, QuickSaveAndLoadGiveBackTheSameStateAndADamagedSaveChangesNothing) {
    TempDir dir;
    // Passes the version and game checks, then ends in the middle of the first field block.
    {
        std::ofstream bad(dir.path / "bad.sav", std::ios::binary);
        const int32_t words[] = {540, 9003, 5, 5, 5};
        bad.write(reinterpret_cast<const char*>(words), sizeof words);
    }
    const GameRun r =
        run_game(dir, "save_load", "--frames 6 --input " + quoted(kGames + "save_load/input.txt"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, expected_log("save_load"));
    EXPECT_TRUE(fs::exists(dir.path / "_save9003.sav"));
    // The save was written whole and renamed; no partial file is left behind.
    EXPECT_FALSE(fs::exists(dir.path / "_save9003.sav.partial"));
}

TEST(games, ViewFollowsTheInstanceThroughAScaledPort) {
    TempDir dir;
    const std::string shot = (dir.path / "shot.png").string();
    const GameRun r = run_game(dir, "views", "--frames 30 --screenshot " + quoted(shot));
    ASSERT_EQ(r.status, 0) << r.output;
    int w = 0, h = 0, n = 0, ew = 0, eh = 0;
    unsigned char* got = stbi_load(shot.c_str(), &w, &h, &n, 4);
    unsigned char* want = stbi_load((kGames + "expected/views.png").c_str(), &ew, &eh, &n, 4);
    ASSERT_TRUE(got && want);
    ASSERT_EQ(w, ew);
    ASSERT_EQ(h, eh);
    int differing = 0;
    for (int i = 0; i < w * h * 4; ++i)
        if (std::abs(int(got[i]) - int(want[i])) > 8) ++differing;
    stbi_image_free(got);
    stbi_image_free(want);
    // Filtering may differ by a driver; a moved view or sprite changes thousands of values.
    EXPECT_LT(differing, w * h / 100);
}

TEST(games, RunnerOptionsAreCheckedBeforeTheGameStarts) {
    TempDir dir;
    std::ofstream(dir.path / "bad-input.txt") << "3 press\n";
    const GameRun bad_input =
        run_game(dir, "stage_order", "--input " + quoted((dir.path / "bad-input.txt").string()));
    EXPECT_EQ(bad_input.status, 1);
    EXPECT_NE(bad_input.output.find("line 1"), std::string::npos) << bad_input.output;
    const GameRun bad_frames = run_game(dir, "stage_order", "--frames many");
    EXPECT_EQ(bad_frames.status, 1);
    EXPECT_NE(bad_frames.output.find("--frames"), std::string::npos) << bad_frames.output;
}

TEST(games, TimeLinesRunTheMomentsPassedInEachStep) {
    // Moments at steps 0, 1 and 3: speed 1 runs one a step, speed 2 two at once, and a
    // negative speed runs none.
    TempDir dir;
    const GameRun r = run_game(dir, "time_lines", "--frames 5");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.log, expected_log("time_lines"));
}

TEST(games, AHeadlessWaitTakesTheNextScriptedEventOrEndsTheGame) {
    // Nobody is at the keyboard of a headless run: a wait takes the next scripted event at
    // once, and with none left the game ends instead of waiting for ever.
    TempDir dir;
    const GameRun r = run_game(dir, "waits", "--input " + quoted(kGames + "waits/input.txt"));
    EXPECT_EQ(r.status, 0) << r.output;
    // The code after the last wait still runs; no event runs after it but the game's end.
    EXPECT_EQ(r.log, "key 65\nbutton 1\nNo scripted input is left for the wait: the game ends.\n"
                     "key 0\nbutton 0\ngame end\n");
}

TEST(games, HeadlessDialogsTakeTheirAnswersFromTheScript) {
    // Forms that wait in a headless run take the scripted events meant for later steps; the
    // game information opened by F1 takes the Escape that would otherwise end the game.
    TempDir dir;
    const GameRun r =
        run_game(dir, "dialogs", "--frames 15 --input " + quoted(kGames + "dialogs/input.txt"));
    EXPECT_EQ(r.status, 0) << r.output;
    std::string expected = "step 1\nname Ann\ncolour 65280\nfile pick.txt\nquestion 0\nfolder \n";
    for (int step = 2; step <= 15; ++step)
        expected += "step " + std::to_string(step) + "\n";
    EXPECT_EQ(r.log, expected + "game end\n");
}

// Secure mode comes from the player's preference in the registry (set here with `tamberlo
// registry`), and what a game writes into the registry is there in its next run.
TEST(games, SecureModeAndRegistryValuesAcrossRuns) {
    TempDir dir;
    setenv("XDG_DATA_HOME", (dir.path / "data").c_str(), 1);
    const std::string preferences = quoted("Software\\Tamberlo\\Version 7\\Preferences");
    auto set_warning = [&](int on) {
        const std::string command = quoted(kTamberlo) + " registry set --integer " + preferences +
                                    " Warning " + std::to_string(on);
        return std::system(command.c_str());
    };
    ASSERT_EQ(set_warning(1), 0);
    GameRun r = run_game(dir, "system_calls", "--frames 1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.log.find("secure 1\nruns 1\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("In secure mode you cannot write file sub/x.txt"), std::string::npos);
    EXPECT_NE(r.log.find("open -1\n"), std::string::npos) << r.log;

    ASSERT_EQ(set_warning(0), 0);
    r = run_game(dir, "system_calls", "--frames 1");
    EXPECT_NE(r.log.find("secure 0\nruns 2\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("In secure mode"), std::string::npos) << r.log;

    const std::string get = quoted(kTamberlo) + " registry get \"software/tamberlo/9020\" RUNS > " +
                            quoted((dir.path / "runs.txt").string());
    ASSERT_EQ(std::system(get.c_str()), 0);
    EXPECT_EQ(read_text(dir.path / "runs.txt"), "2\n");
    unsetenv("XDG_DATA_HOME");
}

TEST(games, ParticleActionsShareOneSystemWithNumberedTypesAndEmitters) {
    // obj_fx (at 100, 50) bursts 30 particles of type 0 (life 4, two of type 1 at its death)
    // from emitter 0, whose region is relative to it; a destroyer over the unmoved region would
    // remove them. The step event logs the count before each update, which adds a stream of 3.
    // Emitter 0 before its creation, the destroyed emitter 1 and number 16 are refused.
    TempDir dir;
    const GameRun r = run_game(dir, "particle_actions", "--frames 7");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string refused = "The particle emitter must first be created.\n";
    const std::string expected[] = {
        "before any emitter\n", "action number 2\n", refused, "after the burst: 30, system 1\n",
        "destroyed emitter and numbers out of range:\n", "action number 13\n", refused,
        "action number 14\n", refused,
        // Type 0 exists, type 1 was made by the secondary action, type 16 never.
        "types: 110\n", "step 30\nstep 33\nstep 36\nstep 39\n",
        // The 30 of the burst die at their fourth update and leave 60 of type 1.
        "step 72\nstep 78\nstep 84\n"};
    size_t at = 0;
    for (const std::string& text : expected) {
        const size_t found = r.log.find(text, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << text << r.log;
        at = found + text.size();
    }
}
