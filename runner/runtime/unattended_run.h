#pragma once
// Unattended runs: the log of debug messages and error reports, the scripted input read from
// a file, and the screenshot of the last frame. The file format of the input script is
// described in docs/headless-runs.md.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/platform/window.h"

namespace platform {
class UI;
}

struct RScriptedEvent {
    int64_t step; // delivered just before this step runs (steps count from 1)
    platform::Event event;
};

// Parses an input script; false with a message naming the line when a line is malformed.
bool parse_input_script(const std::string& text, std::vector<RScriptedEvent>& events,
                        std::string& error);

// The next scripted event, whatever step it was meant for: a form of a headless run waits for
// its answer, and the script's next events give it. False when the script has none left.
bool take_scripted_event(platform::Event* event);

// Installs the options of the command line: the log (debug messages and every report of the
// error routine and message boxes, wrapped around `ui`), the input script and the screenshot.
// False after a message on standard error when a file cannot be opened or read.
bool install_run_options(std::unique_ptr<platform::UI>& ui);

// Writes the region's pixels as a PNG file; false when nothing could be read or written.
bool save_region_png(const std::string& path);
