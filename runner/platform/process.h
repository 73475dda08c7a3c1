#pragma once
// Process helpers: opening a file the way the desktop would, running a program, and the
// priority of this process. A game's text never passes through a shell: commands are split
// into argument vectors here and started with posix_spawn.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into arguments by the rules of the Windows C runtime:
// blanks (space, tab) separate arguments; double quotes group blanks into one argument and are
// removed; 2n backslashes before a quote give n backslashes, 2n+1 give n and a literal quote;
// other backslashes are kept as they stand (so "C:\dir\file" survives). Nothing else is special.
std::vector<std::string> split_command_line(std::string_view command_line);

// Opens `file` the way the desktop does: a program file runs with `parameters` split as above;
// anything else (a document, a folder, a URL) goes to xdg-open, which takes no parameters.
// `folder` is the working folder ("" for the current one). Does not wait. Returns false when
// nothing could be started.
bool shell_open(std::string_view file, std::string_view parameters, std::string_view folder);

// Starts the command line program + " " + parameters in `folder` ("" for the current one).
// With `wait`, polls every 50 ms, processing window messages between polls, until the program
// has ended. Returns false when the program cannot be started.
bool run_program(std::string_view program, std::string_view parameters, std::string_view folder,
                 bool wait);

// Runs a program given as an argument vector (argv[0] searched on PATH; nothing passes through a
// shell) and collects what it writes to standard output, processing window messages while it
// runs. Returns its exit status, or -1 when it could not be started or did not end normally.
int run_for_output(const std::vector<std::string>& args, std::string* output);
// True when `name` is an executable file in a folder of PATH.
bool program_on_path(std::string_view name);

// Process priority: 0 normal, 1 above normal, 2 high. Raising needs privileges the process may
// not have; a refusal is ignored.
void set_priority(int level);

// Calls `handler` when the process is asked to quit (SIGINT from Ctrl-C, SIGTERM). It runs
// inside the signal handler, so it may only do what is safe there (store to an atomic).
void on_quit_signal(void (*handler)());

} // namespace platform
