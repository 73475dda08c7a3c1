#pragma once
// The spine of the runner: start-up, choosing the file that holds the game, handing over to
// loading and play, and the orderly end of the program with its temp folder.
#include <cstdint>
#include <string>
#include <vector>

// The whole life of the program; returns the exit status (1 after any failure message).
int runner_main(int argc, char** argv);

// The command line as the game sees it: the game file first, then its parameters, with the
// runner's own options (such as --headless) taken out.
const std::vector<std::string>& game_parameters();
// True when the runner was asked to run without a visible window.
bool headless();

// The runner's own options for unattended runs (tests, the demo script). They never reach the
// game's parameters.
struct RRunOptions {
    bool headless = false;
    int64_t frames = -1;      // --frames N: the game ends after N steps; -1 runs until it ends
    std::string input;        // --input FILE: timed key and mouse events
    std::string screenshot;   // --screenshot FILE: the last drawn frame as PNG
    std::string log;          // --log FILE: debug messages and error reports
    bool verbose = false;     // --verbose: what was read of the game, on standard output
    bool frame_times = false; // --frame-times: the time per frame and its split, at the end
};
const RRunOptions& run_options();

// Exit statuses of the runner, so scripts and tests can tell how a run ended.
constexpr int kExitNormal = 0;           // the game ended by itself, by --frames or by --help
constexpr int kExitNotStarted = 1;       // bad command line, unreadable or corrupt game
constexpr int kExitFatalError = 2;       // a fatal error (or a stop request) ended the game
constexpr int kExitScreenshotFailed = 3; // the game ran but --screenshot could not be written

// Prepares and runs the game once its data has been read; returns one of the exit statuses
// above (after a message when it is not kExitNormal). Installed by the program entry, which
// knows every subsystem; without one the runner only reports what it read.
using GamePlayer = int (*)();
void set_game_player(GamePlayer player);

// Reads the game file and the game data in it. Shows the message of any failure and returns
// false then; never throws.
bool open_game_file(const std::string& path);
