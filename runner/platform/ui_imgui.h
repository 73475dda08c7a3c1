#pragma once
// The forms host: the program's own forms are drawn with Dear ImGui over the game window.
// A form describes itself with ImGui calls inside a frame function; the host binds ImGui to
// the open window's GL context, draws frames over the picture the window showed, runs the
// modal loops of forms (which keep processing window messages) and lets tests drive every
// form with injected input. Nothing of SDL or GL shows through this header.
#include "runner/platform/window.h"

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::forms {

// True when a window is open that the player can see (any window when headless), binding
// ImGui to it on first use. Forms need it; without one the UI service answers through its
// fallback and the loading form is not drawn.
bool available();
// True when the forms are drawn on a headless window (no player can aim at other windows).
bool headless();
// Unbinds ImGui and frees its GL objects; the next form binds again. Also done by itself when
// the window is destroyed.
void shutdown();

// One frame: processes pending window messages, calls draw() inside an ImGui frame, draws the
// result over the backdrop (black outside any overlay) and presents it. ImGui's frame time
// (DeltaTime) is the real one on a desktop and exactly 1/60 s on a headless window.
void frame(const std::function<void()>& draw);

// The modal loop of a form: frames run until draw returns false, drawn over the picture the
// window showed when it began, which it shows again at the end (so forms opened over forms
// nest). The window's input goes to
// the form, not to the game, while it runs. On a headless window with no injected input for
// a while nobody can answer: the loop stops and returns false, and the caller takes the
// form's default answer. Returns true when the form closed itself; false also without a window.
bool run_modal(const std::function<bool()>& draw);
// On a headless window, a modal loop whose injected input ran out asks this hook for more
// before it counts the frame as idle (the scripted input of headless runs): the hook injects
// the next event and returns true, or returns false when it has none. Empty clears it.
void set_idle_input_hook(bool (*hook)());
// True when the user asked to close the window during the running modal loop.
bool close_requested();

// Keys as virtual key codes (the numbering games use): pressed during this frame, held now.
bool key_pressed(int vk);
bool key_down(int vk);

// The keyboard shortcut of a caption: the character after its last "&", 0 when none.
char accelerator(std::string_view caption);
// A push button showing caption with its "&" removed and the shortcut underlined, and hint
// as a tooltip under the mouse; true when clicked. Its rectangle is recorded under the
// caption for tests (item_rect).
bool button(std::string_view caption, ImVec2 size, std::string_view hint = {},
            bool is_default = false);
// A one-line text box editing *text; select_all selects the whole text when it takes focus.
// True when the text changed.
bool input_line(const char* id, std::string* text, bool select_all);
// The characters typed during this frame (codes 32 and above), as UTF-8.
std::string typed_text();
// True when the shortcut of caption was typed with Alt held during this frame.
bool shortcut_pressed(std::string_view caption);
// Records an item's rectangle (screen pixels) under a name, for tests.
void record_item(std::string_view name, ImVec2 min, ImVec2 max);

// A texture for ImGui from 0xAARRGGBB pixels, top row first; 0 when no window is bound.
ImTextureID create_texture(int width, int height, const uint32_t* pixels);
void free_texture(ImTextureID texture);

// The hour-glass cursor over the window (the loading form shows it).
void set_wait_cursor(bool wait);

void set_clipboard_text(std::string_view text);
std::string clipboard_text();

// --- Test hooks ---
// Queues an input event (key codes are virtual key codes); the modal loops and frames take one
// queued event per frame, in order, so that a press and its release land in different frames.
void inject(const Event& event);
// Called after every form frame is drawn and before it is presented, with the GL context
// current: tests read pixels and inject input there. Empty clears it.
void set_frame_hook(std::function<void()> hook);
// Where an item (a button by its caption) was drawn in the last frame; false when it was not.
struct ItemRect {
    float x = 0, y = 0, width = 0, height = 0;
};
bool item_rect(std::string_view name, ItemRect* rect);

} // namespace platform::forms
