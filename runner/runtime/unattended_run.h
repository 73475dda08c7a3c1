#pragma once
// Unattended runs: the log of debug messages and error reports, the scripted input read from
// a file, and the screenshot of the last frame. The file format of the input script is
// described in docs/headless-runs.md.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/platform/window.h"

namespace platform {
class UI;
}

struct RScriptedEvent {
    int64_t step; // delivered just before this step runs (steps count from 1)
    platform::Event event;
    // A debugger command ("STEP debug NAME TEXT") instead of the event when the name is set.
    std::string command, argument;
};

// The debugger window carries out the debugger commands of input scripts; it installs these.
struct RScriptedDebuggerHooks {
    // Whether the name is a debugger command and the text fits it (checked while reading).
    bool (*accepts)(std::string_view name, std::string_view text) = nullptr;
    void (*carry_out)(std::string_view name, std::string_view text) = nullptr;
};
void set_scripted_debugger_hooks(const RScriptedDebuggerHooks& hooks);

// While the debugger holds the game paused: the next scripted line now, whatever its step
// (lines wait while the game is paused). In a headless run with none left nobody can resume
// the game: the log says so and the game is stopped.
void deliver_paused_input();
// Writes a line to the log of the run (nothing without --log).
void log_line(std::string_view text);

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
