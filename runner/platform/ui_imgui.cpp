#include "runner/platform/ui_imgui.h"
#include "runner/platform/clipboard.h"

#include "runner/platform/device.h"
#include "runner/platform/keys.h"
#include "runner/platform/utf8_encoding.h"
#include "runner/platform/window_sdl.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace platform::forms {

namespace {

// A headless modal loop that saw no injected input for this many frames has nobody to answer
// it; it ends with the form's default answer instead of hanging the run.
constexpr int kHeadlessIdleFrames = 60;
// Pause between the frames of a modal loop on a desktop, so that a form waiting for the user
// does not keep a core busy (about 60 frames a second).
constexpr Uint32 kModalFrameDelayMs = 16;
constexpr float kHeadlessFrameSeconds = 1.0f / 60;
// Frames a modal form draws before it takes scripted input.
constexpr int kSettleFrames = 2;

// The picture a window showed when an overlay began (texture 0 when it could not be read).
struct Backdrop {
    GLuint texture = 0;
    int width = 0, height = 0;
};

struct Host {
    Window* window = nullptr;
    ImGuiContext* context = nullptr;
    int modal_depth = 0;
    bool close_requested = false;
    std::vector<int> pressed;     // virtual keys pressed during this frame
    std::array<bool, 256> held{}; // virtual keys held now
    std::deque<Event> injected;
    bool injected_mouse = false; // injected mouse state overrides the real one
    ImVec2 mouse_pos;
    std::array<bool, 3> mouse_down{};
    std::vector<Backdrop> backdrops; // the overlays' pictures, innermost last
    Backdrop presented;              // a copy of the picture presented last
    std::map<std::string, ItemRect, std::less<>> items;
    std::function<void()> hook;
    SDL_Cursor* wait_cursor = nullptr;
    bool (*idle_input_hook)() = nullptr;
};

Host& host() {
    static Host h;
    return h;
}

void note_key(int vk, bool down) {
    Host& h = host();
    if (vk <= 0 || vk >= int(h.held.size())) return;
    if (down) h.pressed.push_back(vk);
    h.held[size_t(vk)] = down;
}

// While a modal loop runs, the window's input belongs to the form: it goes to ImGui and never
// reaches the game. Window events (size, exposure, focus) still pass on to the game.
bool take_event(const SDL_Event& event) {
    Host& h = host();
    if (h.modal_depth == 0 || !h.context) return false;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        note_key(virtual_key(event.key.keysym.sym), event.type == SDL_KEYDOWN);
        ImGui_ImplSDL2_ProcessEvent(&event);
        return true;
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        ImGui_ImplSDL2_ProcessEvent(&event);
        return true;
    case SDL_QUIT:
        h.close_requested = true;
        return true;
    case SDL_WINDOWEVENT:
        // The window's close button closes the form, not the game behind it.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            h.close_requested = true;
            return true;
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        return false;
    default:
        return false;
    }
}

void free_backdrop(GLuint texture) {
    if (texture) glDeleteTextures(1, &texture);
}

// Copies every picture the window presents. A form opening later is drawn over it: reading
// the front buffer instead is not dependable (it reads black on some X servers).
void keep_presented() {
    Host& h = host();
    int width = 0, height = 0;
    h.window->get_drawable_size(&width, &height);
    if (width <= 0 || height <= 0) return;
    GLint read_fbo = 0, read_buffer = 0, texture_2d = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fbo);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_2d);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    glReadBuffer(GL_BACK);
    Backdrop& kept = h.presented;
    if (!kept.texture) glGenTextures(1, &kept.texture);
    glBindTexture(GL_TEXTURE_2D, kept.texture);
    if (kept.width != width || kept.height != height) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        kept.width = width;
        kept.height = height;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    glReadBuffer(GLenum(read_buffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_fbo));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture_2d));
}

bool bind() {
    Host& h = host();
    Window* window = WindowAccess::open_window();
    if (h.context && h.window == window) return true;
    shutdown();
    if (!window) return false;
    window->make_current();
    h.window = window;
    h.context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // forms place themselves; nothing is written beside the game
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // Forms are opaque, as windows of their own would be.
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w = 1.0f;
    ImGui::GetStyle().Colors[ImGuiCol_PopupBg].w = 1.0f;
    ImGui_ImplSDL2_InitForOpenGL(WindowAccess::sdl_window(*window),
                                 WindowAccess::gl_context(*window));
    ImGui_ImplOpenGL3_Init("#version 330 core");
    WindowAccess::set_raw_event_hook(*window, take_event);
    WindowAccess::set_destroy_hook(*window, shutdown);
    WindowAccess::set_present_hook(*window, keep_presented);
    return true;
}

// What the window shows, as a texture: the copy of the last picture presented since ImGui was
// bound, else what can be read back. A double-buffered window shows its front buffer; the
// offscreen driver's single buffer is the back one.
Backdrop snapshot() {
    Host& h = host();
    int width = 0, height = 0;
    h.window->get_drawable_size(&width, &height);
    if (h.presented.texture && h.presented.width == width && h.presented.height == height)
        return std::exchange(h.presented, Backdrop{});
    GLint read_fbo = 0, read_buffer = 0, texture_2d = 0;
    GLboolean double_buffered = GL_FALSE;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fbo);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_2d);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    glReadBuffer(double_buffered ? GL_FRONT : GL_BACK);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, width, height, 0);
    glReadBuffer(GLenum(read_buffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_fbo));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture_2d));
    // A window whose picture cannot be read gets a black backdrop rather than an error later.
    if (glGetError() != GL_NO_ERROR) {
        free_backdrop(texture);
        return {};
    }
    return {texture, width, height};
}

// Shows an overlay's picture again, so that a closed form leaves the window as it found it.
void restore(const Backdrop& backdrop) {
    if (!backdrop.texture) return;
    GLint draw_fbo = 0, read_fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fbo);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           backdrop.texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, backdrop.width, backdrop.height, 0, 0, backdrop.width, backdrop.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_fbo));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_fbo));
    glDeleteFramebuffers(1, &fbo);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    host().window->swap();
}

// One queued input event per frame; mouse input replaces the real mouse from then on.
void deliver_injected() {
    Host& h = host();
    if (h.injected.empty()) return;
    Event event = std::move(h.injected.front());
    h.injected.pop_front();
    switch (event.kind) {
    case EventKind::key_down:
    case EventKind::key_up:
        note_key(event.key, event.kind == EventKind::key_down);
        break;
    case EventKind::text:
        ImGui::GetIO().AddInputCharactersUTF8(event.text.c_str());
        break;
    case EventKind::mouse_move:
    case EventKind::mouse_down:
    case EventKind::mouse_up:
        h.injected_mouse = true;
        h.mouse_pos = ImVec2(float(event.x), float(event.y));
        if (event.button >= mouse_left && event.button <= mouse_middle)
            h.mouse_down[size_t(event.button - 1)] = event.kind == EventKind::mouse_down;
        break;
    case EventKind::wheel:
        ImGui::GetIO().MouseWheel += float(event.wheel);
        break;
    case EventKind::close:
        h.close_requested = true;
        break;
    default:
        break;
    }
}

// Our mouse buttons 1, 2, 3 (left, right, middle) are ImGui's buttons 0, 1, 2.
void apply_injected_mouse() {
    Host& h = host();
    if (!h.injected_mouse) return;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = h.mouse_pos;
    for (size_t i = 0; i < h.mouse_down.size(); ++i)
        io.MouseDown[i] = h.mouse_down[i];
}

// Draws the frame into the window. The game's drawing state (target, viewport, clear colour,
// scissor) is left as it was; ImGui's renderer restores the rest itself.
void render() {
    Host& h = host();
    // The game may be drawing its frame in the window: it moves out before a form covers it.
    device::stop_drawing_in_window();
    GLint draw_fbo = 0, viewport[4] = {};
    GLfloat clear_color[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_color);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    int width = 0, height = 0;
    h.window->get_drawable_size(&width, &height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glClearColor(clear_color[0], clear_color[1], clear_color[2], clear_color[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_fbo));
}

// The picture the window shows becomes the backdrop of the following frames.
void begin_overlay() {
    device::stop_drawing_in_window();
    host().backdrops.push_back(snapshot());
}

// The window shows the backdrop again, and the one before it becomes current.
void end_overlay() {
    Host& h = host();
    if (!h.context || h.backdrops.empty()) return;
    h.window->make_current();
    restore(h.backdrops.back());
    free_backdrop(h.backdrops.back().texture);
    h.backdrops.pop_back();
}

} // namespace

bool available() {
    // A form drawn into a hidden desktop window would wait for a player who cannot see it.
    Window* window = WindowAccess::open_window();
    return window && (window->headless() || window->visible()) && bind();
}

bool headless() {
    Window* window = WindowAccess::open_window();
    return window && window->headless();
}

void shutdown() {
    Host& h = host();
    if (!h.context) return;
    h.window->make_current();
    for (const Backdrop& backdrop : h.backdrops)
        free_backdrop(backdrop.texture);
    h.backdrops.clear();
    free_backdrop(h.presented.texture);
    h.presented = {};
    set_wait_cursor(false);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(h.context);
    WindowAccess::set_raw_event_hook(*h.window, nullptr);
    WindowAccess::set_destroy_hook(*h.window, nullptr);
    WindowAccess::set_present_hook(*h.window, nullptr);
    h.context = nullptr;
    h.window = nullptr;
    h.injected_mouse = false;
    h.mouse_down = {};
    h.held = {};
    h.pressed.clear();
    h.items.clear();
}

void frame(const std::function<void()>& draw) {
    if (!available()) return;
    Host& h = host();
    process_messages();
    if (!h.context) // the window went away while its messages were processed
        return;
    h.window->make_current();
    deliver_injected();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // A headless window has a virtual clock, as headless game runs do: every frame lasts one
    // sixtieth of a second, so forms that move with time (videos, delays) do so the same way
    // in every run however fast frames are drawn.
    if (h.window->headless()) ImGui::GetIO().DeltaTime = kHeadlessFrameSeconds;
    apply_injected_mouse();
    ImGui::NewFrame();
    h.items.clear();
    if (!h.backdrops.empty() && h.backdrops.back().texture) {
        const Backdrop& backdrop = h.backdrops.back();
        // GL textures start at the bottom row, so the picture is drawn upside down into place.
        ImGui::GetBackgroundDrawList()->AddImage(
            reinterpret_cast<ImTextureID>(intptr_t(backdrop.texture)), ImVec2(0, 0),
            ImVec2(float(backdrop.width), float(backdrop.height)), ImVec2(0, 1), ImVec2(1, 0));
    }
    draw();
    ImGui::Render();
    render();
    h.pressed.clear();
    if (h.hook) h.hook();
    h.window->swap();
}

bool run_modal(const std::function<bool()>& draw) {
    if (!available()) return false;
    Host& h = host();
    bool outer_close = h.close_requested;
    h.close_requested = false;
    ++h.modal_depth;
    begin_overlay();
    bool answered = true;
    int idle_frames = 0;
    int frames = 0;
    for (bool open = true; open && h.context; ++frames) {
        bool had_input = !h.injected.empty();
        // The form's first frames lay it out and give its text line the focus; scripted input
        // comes after them, so typed text is not lost.
        if (!had_input && frames >= kSettleFrames && h.window->headless() && h.idle_input_hook)
            had_input = h.idle_input_hook();
        frame([&] { open = draw(); });
        if (!open || !h.context) break;
        if (!h.window->headless())
            SDL_Delay(kModalFrameDelayMs);
        else if (had_input || !h.injected.empty())
            idle_frames = 0;
        else if (++idle_frames >= kHeadlessIdleFrames) {
            answered = false;
            break;
        }
    }
    end_overlay();
    --h.modal_depth;
    h.close_requested = outer_close;
    // The buttons the form saw held must not stay down for whatever is drawn next.
    h.mouse_down = {};
    h.held = {};
    return answered && h.context != nullptr;
}

bool input_line(const char* id, std::string* text, bool select_all) {
    return ImGui::InputText(id, text, select_all ? ImGuiInputTextFlags_AutoSelectAll : 0);
}

std::string typed_text() {
    std::string text;
    for (ImWchar c : ImGui::GetIO().InputQueueCharacters)
        if (c >= 32) append_utf8(text, char32_t(c));
    return text;
}

bool close_requested() {
    return host().close_requested;
}

bool key_pressed(int vk) {
    for (int key : host().pressed)
        if (key == vk) return true;
    return false;
}

bool key_down(int vk) {
    const Host& h = host();
    return vk > 0 && vk < int(h.held.size()) && h.held[size_t(vk)];
}

char accelerator(std::string_view caption) {
    size_t at = caption.rfind('&');
    return at == std::string_view::npos || at + 1 >= caption.size() ? 0 : caption[at + 1];
}

bool button(std::string_view caption, ImVec2 size, std::string_view hint, bool is_default) {
    std::string shown;
    size_t underline_at = std::string::npos;
    size_t last_amp = caption.rfind('&');
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') continue;
        if (last_amp != std::string_view::npos && i == last_amp + 1) underline_at = shown.size();
        shown += caption[i];
    }
    // The default button is framed, as the button that Enter presses.
    if (is_default) {
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
        ImGui::PushStyleColor(ImGuiCol_Border, ImGui::GetStyleColorVec4(ImGuiCol_Text));
    }
    ImGui::PushID(caption.data(), caption.data() + caption.size());
    bool clicked = ImGui::Button(shown.c_str(), size);
    ImGui::PopID();
    if (is_default) {
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
    }
    if (!hint.empty() && ImGui::IsItemHovered())
        ImGui::SetTooltip("%.*s", int(hint.size()), hint.data());
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    record_item(caption, min, max);
    if (underline_at != std::string::npos) {
        const char* text = shown.c_str();
        ImVec2 whole = ImGui::CalcTextSize(text);
        float left = min.x + (max.x - min.x - whole.x) * 0.5f +
                     ImGui::CalcTextSize(text, text + underline_at).x;
        float width = ImGui::CalcTextSize(text + underline_at, text + underline_at + 1).x;
        float y = min.y + (max.y - min.y + whole.y) * 0.5f;
        ImGui::GetWindowDrawList()->AddLine(ImVec2(left, y), ImVec2(left + width, y),
                                            ImGui::GetColorU32(ImGuiCol_Text));
    }
    return clicked;
}

bool shortcut_pressed(std::string_view caption) {
    char key = accelerator(caption);
    return key && key_down(18) && key_pressed(std::toupper(static_cast<unsigned char>(key)));
}

void record_item(std::string_view name, ImVec2 min, ImVec2 max) {
    host().items.insert_or_assign(std::string(name),
                                  ItemRect{min.x, min.y, max.x - min.x, max.y - min.y});
}

ImTextureID create_texture(int width, int height, const uint32_t* pixels) {
    if (!bind() || width <= 0 || height <= 0) return nullptr;
    host().window->make_current();
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // 0xAARRGGBB words are B, G, R, A bytes in memory on a little-endian machine.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return reinterpret_cast<ImTextureID>(intptr_t(texture));
}

void free_texture(ImTextureID texture) {
    Host& h = host();
    if (!h.context || !texture) return;
    h.window->make_current();
    GLuint name = GLuint(reinterpret_cast<intptr_t>(texture));
    glDeleteTextures(1, &name);
}

void set_wait_cursor(bool wait) {
    Host& h = host();
    if (!h.context) return;
    ImGuiIO& io = ImGui::GetIO();
    if (wait) {
        if (!h.wait_cursor) h.wait_cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        SDL_SetCursor(h.wait_cursor);
    } else if (h.wait_cursor) {
        io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(h.wait_cursor);
        h.wait_cursor = nullptr;
    }
}

void set_clipboard_text(std::string_view text) {
    platform::set_clipboard_text(text);
}

std::string clipboard_text() {
    return platform::clipboard_text();
}

void set_idle_input_hook(bool (*hook)()) {
    host().idle_input_hook = hook;
}

void inject(const Event& event) {
    host().injected.push_back(event);
}

void set_frame_hook(std::function<void()> hook) {
    host().hook = std::move(hook);
}

bool item_rect(std::string_view name, ItemRect* rect) {
    const Host& h = host();
    auto found = h.items.find(name);
    if (found == h.items.end()) return false;
    *rect = found->second;
    return true;
}

} // namespace platform::forms
