// Games that end badly or get stuck: exit statuses, endless loops stopped by a signal or by
// --frames, and settings that must take effect in a built game.
#include <gtest/gtest.h>

#include "tests/games/game_run.h"

#include <cstdlib>
#include <string>

using namespace game_run;

namespace {

// A one-room project whose only object runs `create` in its create event, `step` in its step
// event and `draw` in a draw event when given, with these extra settings (JSON members).
std::string one_object_game(const TempDir& dir, const std::string& create,
                            const std::string& step = "", const std::string& settings = "",
                            const std::string& draw = "") {
    const fs::path project = dir.path / "project";
    fs::create_directories(project / "objects");
    fs::create_directories(project / "rooms");
    std::ofstream(project / "game.json")
        << R"({"settings": {"show_loading_bar": false)" << settings << "}}";
    auto event = [](const char* kind, const std::string& code) {
        return std::string(R"({"kind": ")") + kind + R"(", "actions": [{"code": )" + "\"" + code +
               "\"}]}";
    };
    std::ofstream(project / "objects/obj_probe.json")
        << R"({"events": [)" << event("create", create) << ", " << event("step", step)
        << (draw.empty() ? "" : ", " + event("draw", draw)) << "]}";
    std::ofstream(project / "rooms/r0.json")
        << R"({"index": 0, "instances": [{"object": "obj_probe", "x": 0, "y": 0}]})";
    return project.string();
}

TEST(game_endings, ExitStatusTellsHowTheGameEnded) {
    struct Case {
        const char* what;
        std::string create, options;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"normal end", "game_end();", "", 0, ""},
        {"frames bound", "", "--frames 3", 0, ""},
        {"fatal error", "room_goto(99);", "--frames 3", 2, "Unexisting room number: 99"},
        {"endless loop bounded by --frames", "while (true) {}", "--frames 3", 2,
         "The game was stopped."},
        {"screenshot that cannot be written", "", "--frames 2 --screenshot /nonexistent/s.png", 3,
         "cannot write the screenshot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const GameRun r = run_project(dir, one_object_game(dir, c.create), c.options);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
}

// A profiler slows every step down, so the stall limit of a bounded headless run can be set from
// the environment; a short one shows it is the one used.
TEST(game_endings, StallLimitComesFromTheEnvironment) {
    TempDir dir;
    ASSERT_EQ(setenv("RUNNER_STALL_SECONDS", "1", 1), 0);
    const GameRun r = run_project(dir, one_object_game(dir, "while (true) {}"), "--frames 3");
    unsetenv("RUNNER_STALL_SECONDS");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("no step ended for 1 seconds"), std::string::npos) << r.output;
}

// Ctrl-C or SIGTERM reaches code stuck in a loop: the game ends as after a fatal error.
TEST(game_endings, SignalStopsAnEndlessLoop) {
    TempDir dir;
    const std::string project =
        one_object_game(dir, "", "show_debug_message(\\\"looping\\\"); while (true) {}");
    const std::string game = (dir.path / "game").string();
    ASSERT_EQ(std::system((quoted(kTamberlo) + " build " + quoted(project) + " -o " + quoted(game) +
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string out = (dir.path / "out.txt").string();
    // The signal is sent once the game has entered its loop (or after 30 s at most).
    const std::string command =
        "cd " + quoted(dir.path.string()) + " && (timeout -s KILL 60 " + quoted(game) +
        " --headless --log log.txt > " + quoted(out) +
        " 2>&1 & pid=$!; for i in $(seq 300); do grep -q looping log.txt 2>/dev/null && break;"
        " sleep 0.1; done; kill -TERM $pid; wait $pid)";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_NE(read_text(out).find("The game was stopped."), std::string::npos) << read_text(out);
}

// Settings that only show in a running game.
TEST(game_settings, UninitialisedVariablesAreZeroWhenAsked) {
    struct Case {
        const char* settings;
        std::string log;
    };
    const Case cases[] = {
        {R"(, "uninitialised_are_zero": true)", "0\n"},
        {"", "Unknown variable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        TempDir dir;
        const GameRun r =
            run_project(dir,
                        one_object_game(dir, "show_debug_message(string(never_set)); game_end();",
                                        "", c.settings),
                        "--frames 3");
        EXPECT_NE(r.log.find(c.log), std::string::npos) << r.log << r.output;
    }
}

// The window loses the focus before turn 3 and gets it back before turn 6 (of 8): a game that
// freezes when inactive runs no step and draws nothing in between.
TEST(game_settings, FreezeWhenInactiveStopsStepsAndDrawingWithoutFocus) {
    struct Case {
        const char* settings;
        int steps;
    };
    const Case cases[] = {{R"(, "freeze_when_inactive": true)", 5}, {"", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        TempDir dir;
        std::ofstream(dir.path / "input.txt") << "3 focus_lost\n6 focus_gained\n";
        const std::string project =
            one_object_game(dir, "n = 0;", "n += 1; show_debug_message(\\\"step \\\" + string(n));",
                            c.settings, "show_debug_message(\\\"draw \\\" + string(n));");
        const GameRun r = run_project(
            dir, project, "--frames 8 --input " + quoted((dir.path / "input.txt").string()));
        EXPECT_EQ(r.status, 0) << r.output;
        std::string expected = "draw 0\n";
        for (int i = 1; i <= c.steps; ++i)
            expected += "step " + std::to_string(i) + "\ndraw " + std::to_string(i) + "\n";
        EXPECT_EQ(r.log, expected);
    }
}

// What was read of the game goes to standard output only when asked for.
TEST(game_settings, HeaderOnlyWithVerbose) {
    TempDir dir;
    const std::string project = one_object_game(dir, "game_end();");
    EXPECT_EQ(run_project(dir, project, "").output.find("game id:"), std::string::npos);
    EXPECT_NE(run_project(dir, project, "--verbose").output.find("game id:"), std::string::npos);
}

} // namespace
