/*
 * Turns the loaded game into one that can run, and takes it down again. prepare_game first copies
 * the error settings, so any compile failure is shown or logged the way the game asks. It then
 * defines constants, compiles scripts, time lines and objects, and starts sound. Only after that
 * does it open the window and start graphics, because textures are made there. The window is a
 * function-local static owned here, and finish_game releases graphics, sound, included files and
 * the window in that order.
 */
#include "runner/runtime/Run_Prepare.h"

#include "runner/graphics/Function_Graphics.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/graphics/Graphics_Window.h"
#include "runner/loading/Option_Main.h"
#include "runner/loading/Runner_Load.h"
#include "runner/platform/ui.h"
#include "runner/platform/window.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/DataNew_Class.h"
#include "runner/resources/Object_Class.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Class.h"
#include "runner/runtime/Room_Draw.h"
#include "runner/runtime/Run_Main.h"
#include "runner/script/Code_Constant.h"
#include "runner/script/Code_Error.h"
#include "runner/sound/Sound_Main.h"

#include <memory>

namespace {

std::unique_ptr<platform::Window>& game_window()
{
    // Empty until open_game_window succeeds; close_game_window resets it to empty again.
    static std::unique_ptr<platform::Window> window;
    return window;
}

// Shows the message and returns false, so a failing step can be written as return fail(...).
bool fail(const char* message)
{
    platform::ui().message(message);
    return false;
}

} // namespace

bool open_game_window(bool headless)
{
    // A second call keeps the window already open, including its headless choice.
    if (game_window()) return true;
    platform::WindowOptions options;
    options.headless = headless;
    std::string error;
    // On failure, create is expected to leave the pointer null and describe the reason in error.
    game_window() = platform::Window::create(options, &error);
    if (!game_window()) {
        platform::ui().message("Failed to create the game window: " + error);
        return false;
    }
    attach_window(game_window().get());
    return true;
}

void close_game_window()
{
    // The graphics drop their pointer first, so they never refer to a window that has been
    // destroyed.
    attach_window(nullptr);
    game_window().reset();
}

bool prepare_game(bool headless)
{
    const RSettings& s = settings();
    RErrorSettings& errors = error_settings();
    errors.show_errors = s.show_errors;
    errors.log_errors = s.log_errors;
    errors.abort_on_all = s.abort_on_all_errors;

    progress(50, "Extracting included files");
    export_included_files();
    // Extension packages have nothing to prepare until the game holds some.
    progress(54, "Preparing extension pacakges");

    progress(56, "Preparing constants");
    // Pairs names with values up to the shorter list; one constant that cannot be defined stops
    // the whole preparation.
    for (size_t i = 0; i < s.constant_names.size() && i < s.constant_values.size(); ++i)
        if (!define_game_constant(s.constant_names[i], s.constant_values[i]))
            return fail("Failed to define the constants.");

    progress(58, "Compiling scripts");
    if (!compile_scripts()) return fail("Failed to compile the scripts.");
    progress(70, "Compiling time line actions");
    if (!compile_timelines()) return fail("Failed to compile the actions in the time lines.");
    progress(72, "Compiling object actions");
    if (!compile_objects()) return fail("Failed to compile the actions in the objects.");

    progress(80, "Preparing sounds");
    sound_start(headless);
    sound_prepare();

    progress(90, "Preparing graphics");
    // When the window or graphics fail, sound_end undoes sound_start; the reason was already
    // reported on the way.
    if (!open_game_window(headless) || !graphics_start()) {
        sound_end();
        return false;
    }
    prepare_sprites();
    prepare_backgrounds();
    set_screen_redraw_hook(draw_room);

    // Window events are wired last, so none arrive before the sprites, backgrounds and redraw hook
    // are ready.
    game_window()->set_event_handler(deliver_window_event);
    progress(100, "Ready");
    return true;
}

void finish_game()
{
    graphics_end();
    sound_end();
    remove_included_files();
    close_game_window();
}
