#pragma once
// The output of a fixed test command (never built from outside text), for tests that ask X11
// tools such as xdotool and xwininfo about the windows on a test display.
#include <cstdio>
#include <string>

inline std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}
