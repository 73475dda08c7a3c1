/*
 * Keeps the game window and the extension package hooks in function-local statics. It runs the
 * preparation of a loaded game in a fixed order, with a progress value at each stage. A stage that
 * fails shows a message and returns false. Sounds are ended again when graphics fail, because they
 * were already started. finish_game undoes graphics, sounds, included files and the window.
 */
#include "runner/runtime/game_preparation.h"

#include "runner/graphics/builtins_graphics.h"
#include "runner/graphics/display_mode.h"
#include "runner/graphics/game_window.h"
#include "runner/loading/game_data.h"
#include "runner/loading/settings.h"
#include "runner/platform/ui.h"
#include "runner/platform/window.h"
#include "runner/resources/background_list.h"
#include "runner/resources/included_files.h"
#include "runner/resources/object.h"
#include "runner/resources/script_resource.h"
#include "runner/resources/sprite_list.h"
#include "runner/resources/time_line.h"
#include "runner/runtime/room_drawing.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/constants.h"
#include "runner/script/error_reporting.h"
#include "runner/script/script_state.h"
#include "runner/sound/sound_system.h"

#include <memory>

namespace {

std::unique_ptr<platform::Window>& game_window() {
    // Made on first use and kept until close_game_window resets it.
    static std::unique_ptr<platform::Window> window;
    return window;
}

bool fail(const char* message) {
    platform::ui().message(message);
    return false;
}

RExtensionPackageHooks& package_hooks() {
    static RExtensionPackageHooks hooks;
    return hooks;
}

} // namespace

void set_extension_package_hooks(const RExtensionPackageHooks& hooks) {
    package_hooks() = hooks;
}

const RExtensionPackageHooks& extension_package_hooks() {
    return package_hooks();
}

bool open_game_window(bool headless) {
    // A later call keeps the existing window and its options, whatever headless is now.
    if (game_window()) return true;
    platform::WindowOptions options;
    options.headless = headless;
    std::string error;
    game_window() = platform::Window::create(options, &error);
    if (!game_window()) {
        platform::ui().message("Failed to create the game window: " + error);
        return false;
    }
    attach_window(game_window().get());
    return true;
}

void close_game_window() {
    // The window is detached before it is destroyed, so the graphics no longer hold it.
    attach_window(nullptr);
    game_window().reset();
}

bool prepare_game(bool headless) {
    const RSettings& s = settings();
    RErrorSettings& errors = error_settings();
    errors.show_errors = s.show_errors;
    errors.log_errors = s.log_errors;
    errors.abort_on_all = s.abort_on_all_errors;
    script_state().uninitialised_zero = s.uninitialised_are_zero;

    progress(50, "Extracting included files");
    export_included_files();
    progress(54, "Preparing extension pacakges");
    if (package_hooks().prepare && !package_hooks().prepare())
        return fail("Failed to prepare extension packages.");

    progress(56, "Preparing constants");
    // Names and values are paired by index; the shorter list sets how many are defined.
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
    // No further message is shown here; a window failure has already reported its own message.
    if (!open_game_window(headless) || !graphics_start()) {
        sound_end();
        return false;
    }
    prepare_sprites();
    prepare_backgrounds();
    set_screen_redraw_hook(draw_room);

    // Window events are delivered only once sprites, backgrounds and the redraw hook are ready.
    game_window()->set_event_handler(deliver_window_event);
    progress(100, "Ready");
    return true;
}

void finish_game() {
    // Graphics end before the window they are attached to is closed.
    graphics_end();
    sound_end();
    remove_included_files();
    close_game_window();
}
