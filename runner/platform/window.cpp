/*
 * Runs the game's single SDL window with an OpenGL 3.3 core context. Window::create starts SDL
 * video, falling back to the offscreen driver when no desktop answers, and records the window in
 * g_open_window, through which the free functions and WindowAccess reach it; a second create fails
 * while it is set. pump_events drains SDL's queue, offering each event to the tool windows hook,
 * then the raw hook, and translating the rest for the handler. The destructor undoes create and
 * stops video, so a new window can follow.
 */
#include "runner/platform/window.h"

#include "runner/platform/keys.h"
#include "runner/platform/window_sdl.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <vector>

namespace platform {

// Everything the window owns, kept behind Window::m; WindowAccess reads its SDL handles and sets
// its hooks directly.
struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // True when the offscreen driver runs, whether asked for, fallen back to, or chosen by the
    // environment.
    bool headless = false;
    EventHandler handler;
    // Sees each SDL event before translation; returning true keeps it from the handler.
    RawEventHook raw_hook;
    // Run first in the destructor, while the GL context still exists; present_hook runs just
    // before each swap.
    std::function<void()> destroy_hook;
    std::function<void()> present_hook;
    // System cursors made on first use, freed with the window.
    SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
};

namespace {

// Set by create and cleared by the destructor; while set, a second create fails and post_key and
// pump_open_window target it.
Window* g_open_window = nullptr;
// When set, process_messages calls it instead of pumping the open window.
std::function<void()> g_message_pump;
// One for the program, not per window: it sees every polled event before the window's raw hook.
RawEventHook g_tool_windows_hook;

// Starts SDL's video system on the wanted driver. The offscreen driver is forced with override
// priority, because an SDL_VIDEODRIVER in the environment would otherwise win over a hint.
bool start_video(bool headless, std::string* error) {
    if (headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}

void stop_video() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Resetting the hint keeps a forced offscreen choice from carrying into the next create.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

// The class must be known before the window exists: SDL reads it while creating the window.
void set_window_class() {
    setenv("SDL_VIDEO_X11_WMCLASS", window_class_name, 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", window_class_name, 1);
}

// Buttons other than left, right and middle give 0, which translate drops.
int mouse_button(Uint8 sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT:
        return mouse_left;
    case SDL_BUTTON_RIGHT:
        return mouse_right;
    case SDL_BUTTON_MIDDLE:
        return mouse_middle;
    default:
        return 0;
    }
}

// The system cursor for each game cursor constant, indexed by minus the constant (cr_default 0
// down to cr_size_all -22). Shapes SDL has no cursor for (up arrow, drag, help...) show the
// arrow; -5 is not a game constant. The split cursors move a divider, so they are sizing arrows.
constexpr SDL_SystemCursor k_system_cursors[] = {
    SDL_SYSTEM_CURSOR_ARROW,     //   0 cr_default
    SDL_SYSTEM_CURSOR_ARROW,     //  -1 cr_none (hidden instead)
    SDL_SYSTEM_CURSOR_ARROW,     //  -2 cr_arrow
    SDL_SYSTEM_CURSOR_CROSSHAIR, //  -3 cr_cross
    SDL_SYSTEM_CURSOR_IBEAM,     //  -4 cr_beam
    SDL_SYSTEM_CURSOR_ARROW,     //  -5
    SDL_SYSTEM_CURSOR_SIZENESW,  //  -6 cr_size_nesw
    SDL_SYSTEM_CURSOR_SIZENS,    //  -7 cr_size_ns
    SDL_SYSTEM_CURSOR_SIZENWSE,  //  -8 cr_size_nwse
    SDL_SYSTEM_CURSOR_SIZEWE,    //  -9 cr_size_we
    SDL_SYSTEM_CURSOR_ARROW,     // -10 cr_uparrow
    SDL_SYSTEM_CURSOR_WAIT,      // -11 cr_hourglass
    SDL_SYSTEM_CURSOR_ARROW,     // -12 cr_drag
    SDL_SYSTEM_CURSOR_NO,        // -13 cr_nodrop
    SDL_SYSTEM_CURSOR_SIZEWE,    // -14 cr_hsplit
    SDL_SYSTEM_CURSOR_SIZENS,    // -15 cr_vsplit
    SDL_SYSTEM_CURSOR_ARROW,     // -16 cr_multidrag
    SDL_SYSTEM_CURSOR_WAITARROW, // -17 cr_sqlwait
    SDL_SYSTEM_CURSOR_NO,        // -18 cr_no
    SDL_SYSTEM_CURSOR_WAITARROW, // -19 cr_appstart
    SDL_SYSTEM_CURSOR_ARROW,     // -20 cr_help
    SDL_SYSTEM_CURSOR_HAND,      // -21 cr_handpoint
    SDL_SYSTEM_CURSOR_SIZEALL,   // -22 cr_size_all
};

// The table has 23 entries, for shapes 0 to -22: -7 gives index 7, SIZENS; 3 or -23 give the
// arrow.
SDL_SystemCursor system_cursor(int shape) {
    const int count = static_cast<int>(sizeof k_system_cursors / sizeof k_system_cursors[0]);
    return shape <= 0 && shape > -count ? k_system_cursors[-shape] : SDL_SYSTEM_CURSOR_ARROW;
}

// Translates one SDL event of our window into ours; false when it means nothing to the game.
bool translate(const SDL_Event& in, Event* out) {
    switch (in.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out->kind = in.type == SDL_KEYDOWN ? EventKind::key_down : EventKind::key_up;
        // A key that virtual_key maps to 0 is dropped by the return below.
        out->key = virtual_key(in.key.keysym.sym);
        out->repeat = in.key.repeat != 0;
        return out->key != 0;
    case SDL_TEXTINPUT:
        out->kind = EventKind::text;
        out->text = in.text.text;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out->kind = in.type == SDL_MOUSEBUTTONDOWN ? EventKind::mouse_down : EventKind::mouse_up;
        out->button = mouse_button(in.button.button);
        out->x = in.button.x;
        out->y = in.button.y;
        return out->button != 0;
    case SDL_MOUSEMOTION:
        out->kind = EventKind::mouse_move;
        out->x = in.motion.x;
        out->y = in.motion.y;
        return true;
    case SDL_MOUSEWHEEL:
        out->kind = EventKind::wheel;
        // Negated when flipped, so the sign means one direction either way: y 1 flipped gives -1.
        out->wheel = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -in.wheel.y : in.wheel.y;
        return out->wheel != 0;
    // With the close button reported as a window event (see create), a quit event comes only
    // from the system: SIGINT, SIGTERM or the session ending.
    case SDL_QUIT:
        out->kind = EventKind::quit;
        return true;
    case SDL_WINDOWEVENT:
        switch (in.window.event) {
        // SIZE_CHANGED comes for every size change, including set_size and fullscreen, not only
        // the user's.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->kind = EventKind::resized;
            out->width = in.window.data1;
            out->height = in.window.data2;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            out->kind = EventKind::exposed;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out->kind = EventKind::focus_gained;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out->kind = EventKind::focus_lost;
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            out->kind = EventKind::close;
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    // Only one window at a time: the globals and event pumps assume a single window.
    if (g_open_window) {
        if (error) *error = "a window is already open";
        return nullptr;
    }
    set_window_class();
    // The close button must not end the program by itself: the game decides what it does.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Headless when asked, or when neither DISPLAY nor WAYLAND_DISPLAY is set non-empty.
    bool headless = options.headless || !display_available();
    // A desktop that cannot be reached (a stale DISPLAY) still gets a working, invisible window.
    if (!start_video(headless, error)) {
        // A failed headless start has nothing to fall back to; otherwise offscreen is tried, its
        // error replacing the first.
        if (headless || !start_video(true, error)) return nullptr;
        headless = true;
    }

    // Attributes are read when the window and context are made, so they come first: 3.3 core,
    // double-buffered, 8-bit RGBA, 24-bit depth, 8-bit stencil.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    auto state = std::make_unique<State>();
    // SDL_VIDEODRIVER in the environment may have chosen the offscreen driver on its own.
    const char* driver = SDL_GetCurrentVideoDriver();
    state->headless = headless || (driver && std::string_view(driver) == "offscreen");
    Uint32 flags = SDL_WINDOW_OPENGL | (options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    state->window = SDL_CreateWindow(options.caption.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (state->window) state->context = SDL_GL_CreateContext(state->window);
    if (!state->context) {
        if (error) *error = SDL_GetError();
        // Video is stopped on failure too, resetting the driver hint, so the next create starts
        // from scratch.
        if (state->window) SDL_DestroyWindow(state->window);
        stop_video();
        return nullptr;
    }
    SDL_GL_MakeCurrent(state->window, state->context);
    // Frame pacing belongs to the run loop's clock; the vertical-blank wait is opt-in.
    SDL_GL_SetSwapInterval(0);
    std::unique_ptr<Window> window(new Window(std::move(state)));
    g_open_window = window.get();
    return window;
}

Window::Window(std::unique_ptr<State> state) : m(std::move(state)) {}

// Reverse of create: the hook runs while the context is usable, the context goes before its
// window, and video stops last.
Window::~Window() {
    if (m->destroy_hook) m->destroy_hook();
    SDL_GL_MakeCurrent(m->window, nullptr);
    SDL_GL_DeleteContext(m->context);
    SDL_DestroyWindow(m->window);
    for (SDL_Cursor* cursor : m->cursors)
        if (cursor) SDL_FreeCursor(cursor);
    stop_video();
    g_open_window = nullptr;
}

bool Window::headless() const {
    return m->headless;
}

std::string Window::driver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

void Window::set_visible(bool visible) {
    if (visible)
        SDL_ShowWindow(m->window);
    else
        SDL_HideWindow(m->window);
}

bool Window::visible() const {
    return (SDL_GetWindowFlags(m->window) & SDL_WINDOW_SHOWN) != 0;
}

void Window::set_caption(std::string_view caption) {
    // Copied into a std::string because a string_view need not end in a null.
    SDL_SetWindowTitle(m->window, std::string(caption).c_str());
}

std::string Window::caption() const {
    return SDL_GetWindowTitle(m->window);
}

void Window::set_position(int x, int y) {
    SDL_SetWindowPosition(m->window, x, y);
}

void Window::get_position(int* x, int* y) const {
    SDL_GetWindowPosition(m->window, x, y);
}

void Window::set_size(int width, int height) {
    SDL_SetWindowSize(m->window, width, height);
}

void Window::get_size(int* width, int* height) const {
    SDL_GetWindowSize(m->window, width, height);
}

// On high-density displays the drawable, in pixels, can be larger than get_size's window units.
void Window::get_drawable_size(int* width, int* height) const {
    SDL_GL_GetDrawableSize(m->window, width, height);
}

void Window::get_frame_size(int* left, int* top, int* right, int* bottom) const {
    int l = 0, t = 0, r = 0, b = 0;
    // SDL takes top, left, bottom, right in that order; the zeroed locals give zero where SDL
    // writes nothing.
    SDL_GetWindowBordersSize(m->window, &t, &l, &b, &r);
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
}

void Window::set_bordered(bool bordered) {
    SDL_SetWindowBordered(m->window, bordered ? SDL_TRUE : SDL_FALSE);
}

void Window::set_resizable(bool resizable) {
    SDL_SetWindowResizable(m->window, resizable ? SDL_TRUE : SDL_FALSE);
}

void Window::set_always_on_top(bool on_top) {
    SDL_SetWindowAlwaysOnTop(m->window, on_top ? SDL_TRUE : SDL_FALSE);
}

void Window::set_fullscreen(bool fullscreen) {
    // Desktop fullscreen covers the screen at the desktop's own mode, without changing the display
    // mode.
    SDL_SetWindowFullscreen(m->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::fullscreen() const {
    // The desktop-fullscreen flag includes the plain fullscreen bit, so this is true for either
    // kind of fullscreen.
    return (SDL_GetWindowFlags(m->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::raise() {
    SDL_RaiseWindow(m->window);
}

void Window::show_cursor(bool shown) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void Window::set_cursor_shape(int shape) {
    // Hiding needs no cursor object, so none is created and the current one stays set.
    if (shape == -1) { // cr_none
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    const SDL_SystemCursor id = system_cursor(shape);
    // Cached per SDL cursor, so shapes mapping to one share it: -9 and -14 both use the west-east
    // arrow.
    SDL_Cursor*& cursor = m->cursors[id];
    if (!cursor) cursor = SDL_CreateSystemCursor(id);
    // A driver without system cursors (the offscreen one) keeps the cursor it has.
    if (cursor) SDL_SetCursor(cursor);
    // Shown for every other shape, which undoes an earlier cr_none.
    SDL_ShowCursor(SDL_ENABLE);
}

void Window::get_mouse(int* x, int* y) const {
    // Global position minus the window's, so it works outside the window: pointer 500,300 with
    // window at 100,50 gives 400,250.
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m->window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
}

void Window::warp_mouse(int x, int y) {
    SDL_WarpMouseInWindow(m->window, x, y);
}

void Window::make_current() {
    SDL_GL_MakeCurrent(m->window, m->context);
}

void Window::swap() {
    // The hook runs before the swap, while the frame's back buffer can still be drawn on.
    if (m->present_hook) m->present_hook();
    SDL_GL_SwapWindow(m->window);
}

bool Window::set_swap_interval(int interval) {
    // False when the driver refuses the interval; 0 is no waiting, 1 waits for each vertical
    // blank.
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void Window::set_event_handler(EventHandler handler) {
    m->handler = std::move(handler);
}

// Drains the whole queue each call; a true result from either hook consumes the event before
// translation.
void Window::pump_events() {
    SDL_Event in;
    while (SDL_PollEvent(&in)) {
        if (g_tool_windows_hook && g_tool_windows_hook(in)) continue;
        if (m->raw_hook && m->raw_hook(in)) continue;
        // Zeroed so fields translate does not set for an event kind read as zero.
        Event out{};
        if (m->handler && translate(in, &out)) m->handler(out);
    }
}

// Only display 0 is asked; before video starts or on failure the mode keeps DisplayMode's
// defaults.
DisplayMode display_mode() {
    DisplayMode mode;
    SDL_DisplayMode sdl;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &sdl) == 0) {
        mode.width = sdl.w;
        mode.height = sdl.h;
        mode.bits_per_pixel = int(SDL_BITSPERPIXEL(sdl.format));
        mode.refresh = sdl.refresh_rate;
    }
    return mode;
}

void get_global_mouse(int* x, int* y) {
    SDL_GetGlobalMouseState(x, y);
}

void warp_global_mouse(int x, int y) {
    SDL_WarpMouseGlobal(x, y);
}

bool key_down_now(int key) {
    // False before video starts, since SDL has no keyboard state then.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Several keys give one code (both Shift keys give 16), so every key down is looked at.
    for (int scancode = 0; scancode < count; ++scancode)
        if (state[scancode] &&
            virtual_key(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode))) == key)
            return true;
    return false;
}

void post_key(int key, bool down) {
    // Keys with no SDL keycode, or no window to target, post nothing.
    const SDL_Keycode code = sdl_keycode(key);
    if (!g_open_window || code == 0) return;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // Addressed to the open window, so it comes back through pump_events like a real key.
    event.key.windowID = SDL_GetWindowID(WindowAccess::sdl_window(*g_open_window));
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = code;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    SDL_PushEvent(&event);
}

bool num_lock() {
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

void set_num_lock(bool on) {
    // Only SDL's own modifier flags change, not the keyboard's lock light; other modifiers are
    // kept.
    const SDL_Keymod mods = SDL_GetModState();
    SDL_SetModState(static_cast<SDL_Keymod>(on ? mods | KMOD_NUM : mods & ~KMOD_NUM));
}

// For long work that cannot run the pump: looks only for a quit or a window close.
bool close_requested_while_busy() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    // Pumping first moves pending system events into SDL's queue so the peeks below can see them.
    SDL_PumpEvents();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
    // Window events come as one type: take them all and put back all but a close.
    std::vector<SDL_Event> kept;
    bool close = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            close = true;
        else
            kept.push_back(event);
    }
    // The kept window events go back at the queue's tail, after events of other types still
    // waiting.
    for (SDL_Event& e : kept)
        SDL_PushEvent(&e);
    return close;
}

bool display_available() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void process_messages() {
    if (g_message_pump)
        g_message_pump();
    else
        pump_open_window();
}

void pump_open_window() {
    if (g_open_window) g_open_window->pump_events();
}

void set_message_pump(std::function<void()> pump) {
    g_message_pump = std::move(pump);
}

Window* WindowAccess::open_window() {
    return g_open_window;
}

SDL_Window* WindowAccess::sdl_window(Window& window) {
    return window.m->window;
}

SDL_GLContext WindowAccess::gl_context(Window& window) {
    return window.m->context;
}

void WindowAccess::set_raw_event_hook(Window& window, RawEventHook hook) {
    // A hook returning true swallows the event before translation; setting a new one replaces the
    // old.
    window.m->raw_hook = std::move(hook);
}

void WindowAccess::set_destroy_hook(Window& window, std::function<void()> hook) {
    window.m->destroy_hook = std::move(hook);
}

void WindowAccess::set_present_hook(Window& window, std::function<void()> hook) {
    window.m->present_hook = std::move(hook);
}

void WindowAccess::set_tool_windows_hook(RawEventHook hook) {
    // Kept across windows; pump_events offers it each event first.
    g_tool_windows_hook = std::move(hook);
}

} // namespace platform
