// Program entry of the runner. Start-up and loading live in loading/program; this file joins
// them to the subsystems above them: the built-in functions, the resource readers, the loading
// form, and preparing and running the game.
#include "runner/builtins.h"
#include "runner/debugger/debugger_commands.h"
#include "runner/debugger/debugger_window.h"
#include "runner/dialogs/dialog_hooks.h"
#include "runner/dialogs/forms_service.h"
#include "runner/dialogs/loading_form.h"
#include "runner/dialogs/separate_form.h"
#include "runner/graphics/game_window.h"
#include "runner/loading/game_data.h"
#include "runner/loading/program.h"
#include "runner/loading/settings.h"
#include "runner/platform/clock.h"
#include "runner/platform/heap_policy.h"
#include "runner/platform/process.h"
#include "runner/platform/ui.h"
#include "runner/platform/ui_imgui.h"
#include "runner/platform/window.h"
#include "runner/resources/background_list.h"
#include "runner/resources/resource_kinds.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/frame_times.h"
#include "runner/runtime/game_preparation.h"
#include "runner/runtime/input.h"
#include "runner/runtime/runtime_state.h"
#include "runner/runtime/stall_watchdog.h"
#include "runner/runtime/step_loop.h"
#include "runner/runtime/unattended_run.h"
#include "runner/script/error_reporting.h"
#include "runner/script/executor.h"
#include "runner/sound/sample_list.h"
#include "runner/system/extension_functions.h"
#include "runner/system/system_state.h"
#include "runner/system/user_registry.h"

namespace {

// Right after the settings: the log and scripted input of unattended runs, the forms over
// the game window, and the loading form.
bool on_settings_read() {
    std::unique_ptr<platform::UI> ui =
        headless() ? platform::make_headless_ui(platform::ErrorChoice::ignore)
                   : make_forms_ui(platform::make_desktop_ui());
    if (!install_run_options(ui)) return false;
    // A form that waits in a headless run takes the scripted input meant for later steps.
    platform::forms::set_idle_input_hook([] {
        platform::Event event;
        if (!take_scripted_event(&event)) return false;
        platform::forms::inject(event);
        return true;
    });
    // Headless steps do not wait: the frame clock moves by exactly the time waited.
    if (headless()) platform::set_clock_backend(platform::make_virtual_clock());
    platform::set_ui(std::move(ui));
    if (!open_game_window(headless())) return false;
    // On a desktop the forms are drawn in the game window, which must be visible for them.
    if (!headless()) attached_window()->set_visible(true);
    // The form takes the loading pictures out of the settings either way. Nobody sees the
    // window of a headless run, so there the form would only cost frames (and the forms'
    // context) before the first step.
    RLoadFormSetup form = load_form_setup(settings(), game_info().debug_mode);
    if (!headless()) load_form_show(std::move(form));
    return true;
}

// The dialogs reach the resources, the score and the game's input through these.
void install_dialog_hooks() {
    RDialogHooks hooks;
    hooks.background_image = [](int index, CBitmap32* image) {
        const CBackground* background = backgrounds().get(index);
        if (background) *image = background->m_image;
        return background != nullptr;
    };
    hooks.sprite_images = [](int index, std::vector<CBitmap32>* images) {
        const CSprite* sprite = sprites().get(index);
        if (sprite) *images = sprite->m_images;
        return sprite != nullptr;
    };
    hooks.score = [] { return game_state().score; };
    hooks.clear_input = clear_all_input;
    hooks.audio = [] { return &sound_audio(); };
    set_dialog_hooks(hooks);
}

int play() {
    const bool ready = prepare_game(headless());
    load_form_hide();
    if (ready) {
        if (game_info().debug_mode) {
            open_debugger_window();
            run_debugged_game();
            close_debugger_window();
        } else {
            run_game_loop();
        }
        frame_times_report();
        run_extension_finalisation();
    }
    // Read before finish_game, which sets the game's state back.
    const bool aborted = error_aborted();
    const bool screenshot_failed = run_state().screenshot_failed;
    separate_forms_close_all();
    finish_game();
    if (!ready) return kExitNotStarted;
    if (aborted) return kExitFatalError;
    return screenshot_failed ? kExitScreenshotFailed : kExitNormal;
}

} // namespace

int main(int argc, char** argv) {
    platform::keep_freed_heap_memory();
    // Ctrl-C and SIGTERM reach a game even inside an endless loop of its code.
    platform::on_quit_signal(request_game_stop);
    register_builtins();
    install_resource_loaders();
    install_dialog_hooks();
    install_extension_functions();
    install_stall_check_in();
    install_debugger_commands();
    set_progress_handler(load_form_progress);
    set_settings_handler(on_settings_read);
    set_game_player(play);
    read_secure_mode_preference();
    const int status = runner_main(argc, argv);
    // Files the game left open are closed; an open INI file is written back.
    system_state().reset();
    // A load that failed after the settings leaves the loading form and the window open.
    load_form_hide();
    close_game_window();
    return status;
}
