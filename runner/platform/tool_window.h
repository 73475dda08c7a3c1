#pragma once
// Tool windows: windows of their own beside the game window (the debugger and its information
// windows). Each has its own OpenGL context and its own Dear ImGui context, so that what it
// shows never mixes with the game's picture or with the forms drawn over the game window.
// They need the game window open (it owns the video system) and get their input through the
// game window's message processing. Nothing of SDL or GL shows through this header.
#include "runner/platform/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct ToolWindowOptions {
    std::string caption;
    int width = 260, height = 400; // client size
    int min_width = 0, min_height = 0;
    bool always_on_top = false;
    bool resizable = true;
    bool bordered = true;
    bool fullscreen = false; // covers the whole screen without a border
    // The window's GL context shares textures with the game window's, so that pictures made
    // for the forms can be drawn in it too.
    bool share_textures = false;
    bool placed = false; // at (x, y) on the screen; else where the system puts new windows
    int x = 0, y = 0;
};

class ToolWindow {
  public:
    // Makes the window (hidden) with its GL and ImGui contexts. Null and `error` filled when no
    // game window is open or the system refuses.
    static std::unique_ptr<ToolWindow> create(const ToolWindowOptions& options, std::string* error);
    ~ToolWindow();
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    void set_visible(bool visible);
    bool visible() const;
    void set_caption(std::string_view caption);
    std::string caption() const;
    void get_position(int* x, int* y) const;
    void get_size(int* width, int* height) const;

    // Draws one frame: draw() describes the contents with ImGui calls, in a frame whose display
    // size is the window's client size. The game window's GL and ImGui contexts are current
    // again afterwards.
    void frame(const std::function<void()>& draw);
    // True when the key (a virtual key code) went down in this window, with exactly these of
    // Control and Alt held, before the frame that is being drawn; for short cuts inside draw().
    bool key_pressed(int vk, bool ctrl, bool alt) const;
    // True when the user asked to close the window since the last look; takes the request.
    bool take_close_request();
    // Feeds an input event to the window as if the system had sent it (scripted input of
    // headless runs, tests): keys as virtual key codes, the mouse in client coordinates, close.
    void inject(const Event& event);
    // Test hook: the colour (0xRRGGBB) of a pixel (client coordinates) of the picture the
    // window presented last, read back from a headless window's single buffer.
    uint32_t presented_pixel(int x, int y) const;

    struct State;

  private:
    explicit ToolWindow(std::unique_ptr<State> state);
    // Applies the next injected event before a frame.
    void take_injected();
    std::unique_ptr<State> m;
};

} // namespace platform
