// The room_goto*, room_restart, room_next/previous and game_end/restart/save/load functions of
// the language: each sets the pending command that the main loop carries out after the step.
#include "runner/loading/game_data.h"
#include "runner/resources/room_list.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/saved_games.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

namespace {

// request_room gets the script's number unchecked; nothing here tests that the room exists, and
// the change itself waits for the main loop.
void f_room_goto(HANDLER_PARAMETERS) {
    request_room(int_arg(args, 0));
}
void f_room_goto_next(HANDLER_PARAMETERS) {
    request_room_next();
}
void f_room_goto_previous(HANDLER_PARAMETERS) {
    request_room_previous();
}
void f_room_restart(HANDLER_PARAMETERS) {
    // Restarting is the same request as room_goto, made with the index of the room that is current
    // now.
    request_room(game_state().room_index);
}
void f_room_next(HANDLER_PARAMETERS) {
    const int room = int_arg(args, 0);
    // -1 when the given room does not exist; otherwise next_in_order decides the answer, including
    // for the last room in the order.
    result = RValue(double(room_exists(room) ? next_in_order(room) : -1));
}
void f_room_previous(HANDLER_PARAMETERS) {
    const int room = int_arg(args, 0);
    result = RValue(double(room_exists(room) ? previous_in_order(room) : -1));
}
void f_game_end(HANDLER_PARAMETERS) {
    pending_command() = kCommandEnd;
}
void f_game_restart(HANDLER_PARAMETERS) {
    pending_command() = kCommandRestart;
}
void f_game_save(HANDLER_PARAMETERS) {
    // Unlike game_load, saving sets no pending command; save_game is handed the file name directly
    // from inside the call.
    save_game(string_arg(args, 0));
}
void f_game_load(HANDLER_PARAMETERS) {
    // The name is kept in game_state first, so it is still there when the main loop carries out
    // the load after the step.
    game_state().load_file = string_arg(args, 0);
    pending_command() = kCommandLoad;
}

// Each entry gives the script name, the handler and the number of arguments it takes.
const RFunctionEntry kRoomChangeFunctions[] = {
    {"room_goto", f_room_goto, 1},
    {"room_goto_previous", f_room_goto_previous, 0},
    {"room_goto_next", f_room_goto_next, 0},
    {"room_restart", f_room_restart, 0},
    {"room_previous", f_room_previous, 1},
    {"room_next", f_room_next, 1},
    {"game_end", f_game_end, 0},
    {"game_restart", f_game_restart, 0},
    {"game_save", f_game_save, 1},
    {"game_load", f_game_load, 1},
};

} // namespace

void register_room_change_functions() {
    register_functions(kRoomChangeFunctions);
    // A fatal script error also becomes a pending command, so the main loop deals with an abort
    // the same way it deals with the other commands.
    set_fatal_error_hook([] { pending_command() = kCommandAbort; });
}
