#pragma once
// What the debugger window keeps during a run: whether it exists, the watch list, the status
// panels, the information windows with their texts, the local-variables slots and the last code
// run with Execute Code. Watches, messages and the last code live until the program ends.
#include "runner/debugger/step_rate.h"
#include "runner/debugger/watch_code.h"
#include "runner/script/builtins_language.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A read-only text window of the debugger. It is made on first use and hidden, not destroyed,
// when closed; lines of its text end with "\r\n".
struct RInfoWindow {
    bool exists = false;
    bool visible = false;
    std::string caption;
    std::string text;
};

struct RWatch {
    std::string expression;
    std::string value;
    WatchCode code; // the expression compiled, kept between steps
};

// A local-variables window and the instance it looks for: by id, or by object name when the
// id is -1.
struct RLocalSlot {
    RInfoWindow window;
    int32_t instance_id = -1;
    std::string object_name;
};

// The player can keep this many local-variables windows open; a further request opens none.
constexpr size_t kMaxLocalWindows = 100;
// The object name of a slot that looks for an instance id: no object name is that long a run
// of hashes in practice, and the id test comes first anyway.
inline constexpr const char* kNoObjectName = "##########";

// Status bar panels: frame rate, instance count, instance under the mouse.
enum StatusPanel { kPanelFps, kPanelInstances, kPanelMouse, kPanelCount };

class DebuggerView;

struct RDebuggerState {
    bool exists = false;  // debug mode: made at program start
    bool visible = false; // shown beside the game; refreshing only happens then
    // The watch rows of the grid, in row order. The grid shows a header row, these rows and
    // one empty row, so its row count is watches.size() + 2.
    std::vector<RWatch> watches;
    int selected_row = 1; // grid row: 1 is the first watch, watches.size() + 1 the empty row
    std::array<std::string, kPanelCount> panels;
    StepRate step_rate;    // what the frame-rate panel shows
    std::string last_code; // the last code typed into Execute Code
    RInfoWindow globals, instances, messages;
    std::vector<RLocalSlot> locals;

    // The windows on the screen (none when no game window is open) and the next tick of the
    // window's timer, which updates the mouse panel and the actions and draws the windows.
    std::unique_ptr<DebuggerView> view;
    std::chrono::steady_clock::time_point next_tick;
    // Where show_debug_message wrote before the debugger took the messages: it still does.
    DebugMessageHook forward_messages = nullptr;

    RDebuggerState();
    ~RDebuggerState();
    RDebuggerState& operator=(RDebuggerState&&);
    int row_count() const { return int(watches.size()) + 2; }
    bool is_empty_row(int row) const { return row == int(watches.size()) + 1; }
    void reset();
};

RDebuggerState& debugger_state();
