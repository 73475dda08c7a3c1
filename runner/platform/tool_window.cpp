#include "runner/platform/tool_window.h"

#include "runner/platform/keys.h"
#include "runner/platform/window_sdl.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace platform {

struct ToolWindow::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Uint32 id = 0;
    ImGuiContext* imgui = nullptr;
    bool close_requested = false;
    // Keys that went down since the last frame and before the frame being drawn, each with the
    // modifiers held at that moment (kWithCtrl, kWithAlt): a short cut's modifiers may be let go
    // before the next frame.
    std::vector<int> keys_pending;
    std::vector<int> keys_pressed;
    // Injected events, taken one a frame so that a press and its release land in different
    // frames; injected mouse state replaces the real mouse from its first event on.
    std::deque<Event> injected;
    bool injected_mouse = false;
    ImVec2 mouse_pos;
    bool mouse_down[3] = {};
};

namespace {

constexpr int kWithCtrl = 0x10000, kWithAlt = 0x20000;

int key_with_modifiers(int vk, bool ctrl, bool alt) {
    return vk | (ctrl ? kWithCtrl : 0) | (alt ? kWithAlt : 0);
}

// The tool windows now open, for routing the events that belong to them.
std::vector<ToolWindow::State*>& open_tool_windows() {
    static std::vector<ToolWindow::State*> windows;
    return windows;
}

// The window an input or window event belongs to; 0 for events of no window (quit, devices).
Uint32 event_window(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_TEXTEDITING:
        return e.edit.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    default:
        return 0;
    }
}

// Runs f with the window's ImGui context current, putting back the one that was.
template <class F> void with_imgui(ToolWindow::State& s, F&& f) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(s.imgui);
    f();
    ImGui::SetCurrentContext(previous);
}

// Takes the events of tool windows out of the game window's stream: they go to the tool
// window's own ImGui context, its close button becomes a request the owner reads.
bool route_event(const SDL_Event& e) {
    const Uint32 id = event_window(e);
    if (id == 0) return false;
    for (ToolWindow::State* s : open_tool_windows()) {
        if (s->id != id) continue;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
            s->close_requested = true;
            return true;
        }
        if (e.type == SDL_KEYDOWN && !e.key.repeat)
            s->keys_pending.push_back(key_with_modifiers(virtual_key(e.key.keysym.sym),
                                                         (e.key.keysym.mod & KMOD_CTRL) != 0,
                                                         (e.key.keysym.mod & KMOD_ALT) != 0));
        with_imgui(*s, [&] { ImGui_ImplSDL2_ProcessEvent(&e); });
        return true;
    }
    return false;
}

// Makes the game window's context current again (drawing of the game goes on there).
void restore_game_context() {
    if (Window* game = WindowAccess::open_window()) game->make_current();
}

} // namespace

std::unique_ptr<ToolWindow> ToolWindow::create(const ToolWindowOptions& options,
                                               std::string* error) {
    if (!WindowAccess::open_window()) {
        if (error) *error = "no game window is open";
        return nullptr;
    }
    auto s = std::make_unique<State>();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.always_on_top) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (!options.bordered) flags |= SDL_WINDOW_BORDERLESS;
    // Full screen covers the desktop as a borderless window, without a change of mode.
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int x = options.placed ? options.x : int(SDL_WINDOWPOS_UNDEFINED);
    const int y = options.placed ? options.y : int(SDL_WINDOWPOS_UNDEFINED);
    s->window =
        SDL_CreateWindow(options.caption.c_str(), x, y, options.width, options.height, flags);
    // A shared context is made while the game window's is current.
    if (options.share_textures) {
        restore_game_context();
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    }
    if (s->window) s->context = SDL_GL_CreateContext(s->window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!s->context) {
        if (error) *error = SDL_GetError();
        if (s->window) SDL_DestroyWindow(s->window);
        restore_game_context();
        return nullptr;
    }
    if (options.min_width > 0 || options.min_height > 0)
        SDL_SetWindowMinimumSize(s->window, options.min_width, options.min_height);
    s->id = SDL_GetWindowID(s->window);
    // Presenting a tool window must never wait for the vertical blank: the game's step would.
    SDL_GL_SetSwapInterval(0);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    s->imgui = ImGui::CreateContext();
    // Creating a context leaves the one that was current current.
    ImGui::SetCurrentContext(s->imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The game decides the cursor; a tool window must not change it behind the game's back.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForOpenGL(s->window, s->context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    ImGui::SetCurrentContext(previous);
    restore_game_context();
    if (open_tool_windows().empty()) WindowAccess::set_tool_windows_hook(route_event);
    open_tool_windows().push_back(s.get());
    return std::unique_ptr<ToolWindow>(new ToolWindow(std::move(s)));
}

ToolWindow::ToolWindow(std::unique_ptr<State> state) : m(std::move(state)) {}

ToolWindow::~ToolWindow() {
    auto& windows = open_tool_windows();
    windows.erase(std::remove(windows.begin(), windows.end(), m.get()), windows.end());
    if (windows.empty()) WindowAccess::set_tool_windows_hook(nullptr);
    SDL_GL_MakeCurrent(m->window, m->context);
    with_imgui(*m, [] {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    });
    ImGui::DestroyContext(m->imgui);
    SDL_GL_MakeCurrent(m->window, nullptr);
    SDL_GL_DeleteContext(m->context);
    SDL_DestroyWindow(m->window);
    restore_game_context();
}

void ToolWindow::set_visible(bool visible) {
    if (visible)
        SDL_ShowWindow(m->window);
    else
        SDL_HideWindow(m->window);
}

bool ToolWindow::visible() const {
    return (SDL_GetWindowFlags(m->window) & SDL_WINDOW_SHOWN) != 0;
}

void ToolWindow::set_caption(std::string_view caption) {
    SDL_SetWindowTitle(m->window, std::string(caption).c_str());
}

std::string ToolWindow::caption() const {
    return SDL_GetWindowTitle(m->window);
}

void ToolWindow::get_position(int* x, int* y) const {
    SDL_GetWindowPosition(m->window, x, y);
}

void ToolWindow::get_size(int* width, int* height) const {
    SDL_GetWindowSize(m->window, width, height);
}

void ToolWindow::frame(const std::function<void()>& draw) {
    take_injected();
    m->keys_pressed = std::move(m->keys_pending);
    m->keys_pending.clear();
    SDL_GL_MakeCurrent(m->window, m->context);
    with_imgui(*m, [&] {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        if (m->injected_mouse) {
            ImGuiIO& io = ImGui::GetIO();
            io.MousePos = m->mouse_pos;
            for (int i = 0; i < 3; ++i)
                io.MouseDown[i] = m->mouse_down[i];
        }
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(m->window, &width, &height);
        glViewport(0, 0, width, height);
        // The window's background is cleared here in the style's colour, which costs far less
        // than a blended rectangle drawn over the whole window: the tool windows' contents
        // leave their background out.
        const ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
        glClearColor(background.x, background.y, background.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    });
    SDL_GL_SwapWindow(m->window);
    restore_game_context();
}

bool ToolWindow::key_pressed(int vk, bool ctrl, bool alt) const {
    const int wanted = key_with_modifiers(vk, ctrl, alt);
    return std::find(m->keys_pressed.begin(), m->keys_pressed.end(), wanted) !=
           m->keys_pressed.end();
}

bool ToolWindow::take_close_request() {
    const bool requested = m->close_requested;
    m->close_requested = false;
    return requested;
}

uint32_t ToolWindow::presented_pixel(int x, int y) const {
    SDL_GL_MakeCurrent(m->window, m->context);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m->window, &width, &height);
    uint8_t rgba[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    restore_game_context();
    return uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

void ToolWindow::inject(const Event& event) {
    m->injected.push_back(event);
}

void ToolWindow::take_injected() {
    if (m->injected.empty()) return;
    const Event event = std::move(m->injected.front());
    m->injected.pop_front();
    switch (event.kind) {
    case EventKind::key_down:
        m->keys_pending.push_back(event.key);
        break;
    case EventKind::mouse_move:
    case EventKind::mouse_down:
    case EventKind::mouse_up:
        m->injected_mouse = true;
        m->mouse_pos = ImVec2(float(event.x), float(event.y));
        if (event.button >= mouse_left && event.button <= mouse_middle)
            m->mouse_down[event.button - 1] = event.kind == EventKind::mouse_down;
        break;
    case EventKind::close:
        m->close_requested = true;
        break;
    default:
        break;
    }
}

} // namespace platform
