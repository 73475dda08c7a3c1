#pragma once
// The window service: the game window with its OpenGL 3.3 core context and its input events.
// On a desktop the window is a real X11/Wayland window whose X11 class is "TRunnerForm";
// headless it is drawn by SDL's offscreen driver (EGL), through the very same code. Nothing of
// SDL shows through this header.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The X11 window class of the game window; outside programs find the game window by it.
inline constexpr const char* window_class_name = "TRunnerForm";

enum class EventKind {
    key_down,   // key: virtual key code; repeat: held key auto-repeat
    key_up,     // key: virtual key code
    text,       // text: UTF-8 characters typed
    mouse_down, // button, x, y
    mouse_up,   // button, x, y
    mouse_move, // x, y
    wheel,      // wheel: notches, positive away from the user
    close,      // the user asks to close the window (its close button)
    quit,       // the system asks the program to end (a signal, the session ending)
    resized,    // width, height: new client size
    exposed,    // the client area needs repainting
    focus_gained,
    focus_lost,
};

// Mouse buttons numbered as the game's mouse constants number them.
enum MouseButton { mouse_left = 1, mouse_right = 2, mouse_middle = 3 };

struct Event {
    EventKind kind;
    int key = 0; // Windows virtual key code, the numbering games use (vk_left = 37)
    bool repeat = false;
    int button = 0;   // MouseButton
    int x = 0, y = 0; // cursor in client coordinates
    int wheel = 0;
    int width = 0, height = 0;
    std::string text;
};

using EventHandler = std::function<void(const Event&)>;

struct WindowOptions {
    std::string caption;
    int width = 640, height = 480; // client size
    bool headless = false;         // use the offscreen driver even when a display exists
    bool visible = false;          // shown at once (the runner shows it after set-up)
};

class Window {
  public:
    // Opens the video system (offscreen when asked or when there is no display), makes the
    // window and its OpenGL 3.3 core context and makes the context current. Returns null and
    // fills `error` when any of that fails. Only one window exists at a time.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool headless() const;
    // Name of the video driver in use ("x11", "wayland", "offscreen").
    std::string driver() const;

    void set_visible(bool visible);
    bool visible() const;
    void set_caption(std::string_view caption);
    std::string caption() const;
    // Client area: origin in screen coordinates and size.
    void set_position(int x, int y);
    void get_position(int* x, int* y) const;
    void set_size(int width, int height);
    void get_size(int* width, int* height) const;
    // Size of the OpenGL drawable in pixels (differs from the client size on high-DPI screens).
    void get_drawable_size(int* width, int* height) const;
    // Outer frame thickness around the client area (0 without border or headless).
    void get_frame_size(int* left, int* top, int* right, int* bottom) const;
    void set_bordered(bool bordered);
    void set_resizable(bool resizable);
    void set_always_on_top(bool on_top);
    // Full screen as a borderless window covering the whole display, no mode change.
    void set_fullscreen(bool fullscreen);
    bool fullscreen() const;
    void raise();

    // Cursor over the window: shown or hidden; position in client coordinates.
    void show_cursor(bool shown);
    // Cursor shape numbered as the game's cursor constants (0 default, -1 none, -2 arrow,
    // -3 cross, -4 beam ... -22 size all). -1 hides the cursor, any other value shows it; shapes
    // the system has no cursor for, unknown values included, show the arrow.
    void set_cursor_shape(int shape);
    void get_mouse(int* x, int* y) const;
    void warp_mouse(int x, int y);

    // OpenGL: makes the context current again, presents the back buffer, vertical-blank wait
    // on or off (returns false when the driver refuses).
    void make_current();
    void swap();
    bool set_swap_interval(int interval);

    // Receives every event of the window from pump_events(); may be empty.
    void set_event_handler(EventHandler handler);
    // Processes every pending event of the window system and passes it to the handler.
    void pump_events();

  private:
    struct State;
    // The platform's SDL-side helpers (window_sdl.h) reach the SDL window through it.
    friend struct WindowAccess;
    explicit Window(std::unique_ptr<State> state);
    std::unique_ptr<State> m;
};

// Size, colour depth and refresh rate of the desktop; known while a window is open, else 0.
struct DisplayMode {
    int width = 0, height = 0, bits_per_pixel = 0, refresh = 0;
};
DisplayMode display_mode();
// Cursor position on the whole screen and moving it there (no effect headless).
void get_global_mouse(int* x, int* y);
void warp_global_mouse(int x, int y);

// The keyboard as the system sees it, in virtual key codes.
// Whether the key is down right now (not as the game's input state has it).
bool key_down_now(int key);
// Queues a key-down or key-up of the key for the open window; it arrives later through the
// event handler like a real one. Keys without an equivalent are ignored.
void post_key(int key, bool down);
bool num_lock();
void set_num_lock(bool on);

// For a program busy outside its event loop: true when the user has asked to close the window
// or the program to quit since the last look. Takes that request out of the queue and leaves
// every other event where it is.
bool close_requested_while_busy();

// True when a desktop display can be reached (DISPLAY or WAYLAND_DISPLAY is set).
bool display_available();

// Processes pending window messages: what the waiting routines call between their polls.
// By default it pumps the events of the open window (nothing when there is none);
// set_message_pump replaces that (an empty function restores the default).
void process_messages();
void set_message_pump(std::function<void()> pump);
// The default message processing: the pending events of the open window (a pump installed
// with set_message_pump calls it to keep them flowing).
void pump_open_window();

} // namespace platform
