#pragma once
// The spine of the runner: start-up, choosing the file that holds the game, handing over to
// loading and play, and the orderly end of the program with its temp folder.
#include <string>
#include <vector>

// The whole life of the program; returns the exit status (1 after any failure message).
int runner_main(int argc, char** argv);

// The command line as the game sees it: the game file first, then its parameters, with the
// runner's own options (such as --headless) taken out.
const std::vector<std::string>& game_parameters();
// True when the runner was asked to run without a visible window.
bool headless();

// Reads the game file and the game data in it. Shows the message of any failure and returns
// false then; never throws.
bool open_game_file(const std::string& path);
