#pragma once
// Forms in a window of their own beside the game window (the splash window, the game
// information window): shown modally, when the game waits until they close, or beside the
// running game, when they draw a frame whenever the game processes its window messages and
// close themselves when they are done.
//
// The window's GL context shares textures with the game window's, so pictures made on the
// forms service show in it. In a headless run nobody can aim input at a second window: the
// scripted input meant for the game window goes to the form while it is open (as the focus
// would be on a window just shown).
#include "runner/platform/tool_window.h"
#include "runner/platform/window.h"

#include <functional>
#include <memory>
#include <string>

// What a frame of a separate form sees besides ImGui's own input.
struct RSeparateFormInput {
    double seconds = 0;   // time since the frame before
    bool escape = false;  // Escape went down
    bool clicked = false; // a mouse button went down over the form
    bool closed = false;  // the window's close button
};

// One form of each kind runs beside the game at a time.
enum class SeparateFormKind { splash, game_information };

class SeparateForm {
  public:
    // Draws one frame with ImGui calls filling the window's client area; false once the form
    // ended.
    using Draw = std::function<bool(const RSeparateFormInput& input)>;

    // Makes and shows the window; null with the reason when no window can be made.
    static std::unique_ptr<SeparateForm> open(const platform::ToolWindowOptions& options, Draw draw,
                                              std::string* error);
    ~SeparateForm();
    SeparateForm(const SeparateForm&) = delete;
    SeparateForm& operator=(const SeparateForm&) = delete;

    // The game waits while the form runs; the game's input is cleared afterwards. False when
    // a headless run had no input left to end a form that waits for the player.
    bool run_modal();
    // The form goes on beside the game, kept in the dialogs' state until it ends, another
    // form of its kind replaces it, or the dialogs are reset.
    static void run_beside_game(std::unique_ptr<SeparateForm> form, SeparateFormKind kind);

    platform::ToolWindow& window() { return *m_window; }
    // Gives the form an input event of the game window (scripted input of headless runs).
    void inject(const platform::Event& event) { m_window->inject(event); }
    // One frame, with the input seen elsewhere (the game window's form frame during a modal
    // run) added to the window's own; false once the form ended.
    bool frame(const RSeparateFormInput& elsewhere);

  private:
    SeparateForm(std::unique_ptr<platform::ToolWindow> window, Draw draw);

    std::unique_ptr<platform::ToolWindow> m_window;
    Draw m_draw;
};

// Closes the form of the kind running beside the game, if any.
void separate_form_close(SeparateFormKind kind);
// Closes every form running beside the game: the game ends, and its window and its audio
// service, which the forms use, go away after it.
void separate_forms_close_all();
// The forms running beside the game draw a frame each when their time has come; those that
// ended close. Called by the message processing while any runs.
void separate_forms_step();
// A headless run's scripted input event for the game window goes to the newest form running
// beside the game; false (the game takes it) when none runs or the run is not headless.
bool separate_forms_take_input(const platform::Event& event);
