#pragma once
// The output of a fixed test command (never built from outside text), for tests that ask X11
// tools such as xdotool and xwininfo about the windows on a test display.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// The output goes through a file, not a pipe: a process that another thread forks meanwhile
// (SDL shows its desktop message boxes from a forked copy of the program) inherits a pipe's
// write end, and reading the pipe would then wait until that copy ends: a box waiting for the
// key that this very command was to send never would.
inline std::string output_of(const std::string& command) {
    char name[] = "/tmp/command-output-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    std::string out;
    if (std::system(("{ " + command + "\n} > " + name).c_str()) != -1) {
        std::ostringstream text;
        text << std::ifstream(name, std::ios::binary).rdbuf();
        out = text.str();
    }
    std::remove(name);
    return out;
}
