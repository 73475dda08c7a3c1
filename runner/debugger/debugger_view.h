#pragma once
// The debugger's windows on the screen: the debugger window (menu, tool bar, watch grid,
// status bar) and the information windows, each a tool window of its own beside the game
// window, drawn with Dear ImGui from the debugger's state. Clicks, menu entries and short cuts
// become the actions of debugger_actions.h; the boxes they ask with are drawn in the debugger
// window and hold the game until they are answered, as modal boxes do.
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ToolWindow;
}

class DebuggerView {
  public:
    // Null when no window can be made (no game window is open).
    static std::unique_ptr<DebuggerView> create();
    ~DebuggerView();

    // The window's timer: takes a close request (the Stop action), updates the mouse panel and
    // the enabling of the run actions, shows and hides the information windows as the state
    // says and draws every shown window; then carries out what the player chose.
    void tick();

  private:
    DebuggerView() = default;
    std::unique_ptr<platform::ToolWindow> m_main;
    std::unique_ptr<platform::ToolWindow> m_globals, m_instances, m_messages;
    std::vector<std::unique_ptr<platform::ToolWindow>> m_locals;
};
