/*
 * Binds the mplay_* script functions to the active Multiplayer object: each handler reads its
 * arguments, calls one of its methods and stores the answer in the result. A player argument may
 * be an id or a name; a name is looked up by finding the players afresh, and a name nobody has
 * makes sending or receiving report false at once. Registering the table also installs the step
 * hook that services the network. Every handler and the hook go through mp(), which dereferences
 * the active pointer without a check, so it must be set whenever they run.
 */
#include "runner/multiplayer/builtins_multiplayer.h"

#include "runner/multiplayer/multiplayer_state.h"
#include "runner/platform/net.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"

namespace {

Multiplayer& mp() {
    return *multiplayer_state().active;
}

// A player argument: a player id, or a name looked up among the players found afresh (0 when
// no player has it, which addresses nobody).
int32_t player_arg(const RValue* args, int i) {
    // Looking up a name runs find_players, which replaces the list that a script's earlier
    // mplay_player_find built, so indexes from that call may then point at other players.
    if (args[i].is_string()) return mp().player_id_by_name(args[i].str());
    return int_arg(args, i);
}

// This machine has no IPX network, modem or serial port: those connections never open.
void f_init_missing_device(HANDLER_PARAMETERS) {
    // Used for the ipx, modem and serial entries alike; the arguments the table declares for them
    // are never read.
    set_bool(result, false);
}
void f_init_tcpip(HANDLER_PARAMETERS) {
    set_bool(result, mp().init_tcpip(string_arg(args, 0)));
}
void f_connect_status(HANDLER_PARAMETERS) {
    // Scripts see the enum's underlying number, so reordering ConnectionKind changes what they
    // get.
    result.set_real(static_cast<int>(mp().connection_kind()));
}
void f_end(HANDLER_PARAMETERS) {
    mp().end();
}
void f_session_mode(HANDLER_PARAMETERS) {
    // Any nonzero value turns host migration on; create_session copies it into the session, so it
    // does not change one already running.
    mp().set_host_migration(real_arg(args, 0) != 0);
}
void f_session_create(HANDLER_PARAMETERS) {
    // The arguments are the session name, the player limit (zero or less means no limit) and this
    // player's name.
    set_bool(result,
             mp().create_session(string_arg(args, 0), int_arg(args, 1), string_arg(args, 2)));
}
void f_session_find(HANDLER_PARAMETERS) {
    // Blocks while the network is polled for answers; the count bounds the indexes of
    // mplay_session_name and mplay_session_join.
    result.set_real(mp().find_sessions());
}
void f_session_name(HANDLER_PARAMETERS) {
    result.set_string(mp().session_name(int_arg(args, 0)));
}
void f_session_join(HANDLER_PARAMETERS) {
    set_bool(result, mp().join_session(int_arg(args, 0), string_arg(args, 1)));
}
void f_session_status(HANDLER_PARAMETERS) {
    result.set_real(static_cast<int>(mp().session_state()));
}
void f_session_end(HANDLER_PARAMETERS) {
    mp().end_session();
}
void f_player_find(HANDLER_PARAMETERS) {
    result.set_real(mp().find_players());
}
void f_player_name(HANDLER_PARAMETERS) {
    result.set_string(mp().found_player_name(int_arg(args, 0)));
}
void f_player_id(HANDLER_PARAMETERS) {
    result.set_real(mp().found_player_id(int_arg(args, 0)));
}
void f_data_write(HANDLER_PARAMETERS) {
    set_bool(result, mp().write_data(int64_arg(args, 0), args[1]));
}
void f_data_read(HANDLER_PARAMETERS) {
    // An index out of range or never written gives a default value.
    result = mp().read_data(int64_arg(args, 0));
}
void f_data_mode(HANDLER_PARAMETERS) {
    mp().set_guaranteed_data(real_arg(args, 0) != 0);
}
// A name that no player has sends nothing.
void send(const RValue* args, RValue& result, bool guaranteed) {
    const bool by_name = args[0].is_string();
    const int32_t to = player_arg(args, 0);
    if (by_name && to == 0) return set_bool(result, false);
    set_bool(result, mp().send_message(to, int_arg(args, 1), args[2], guaranteed));
}
void f_message_send(HANDLER_PARAMETERS) {
    send(args, result, false);
}
void f_message_send_guaranteed(HANDLER_PARAMETERS) {
    send(args, result, true);
}
void f_message_receive(HANDLER_PARAMETERS) {
    const int32_t from = player_arg(args, 0);
    // As in send: an unknown name would turn into 0, which takes a message from any sender.
    if (args[0].is_string() && from == 0) return set_bool(result, false);
    set_bool(result, mp().receive_message(from));
}
void f_message_id(HANDLER_PARAMETERS) {
    // These read the record the last successful mplay_message_receive took; before any, it is a
    // default record with id and sender 0.
    result.set_real(mp().current_message().id);
}
void f_message_value(HANDLER_PARAMETERS) {
    result = mp().current_message().value;
}
void f_message_player(HANDLER_PARAMETERS) {
    result.set_real(mp().current_message().from);
}
void f_message_name(HANDLER_PARAMETERS) {
    // The name comes from the current player list, so a sender that has since left gives
    // "(unknown)".
    result.set_string(mp().player_name(mp().current_message().from));
}
void f_message_count(HANDLER_PARAMETERS) {
    result.set_real(mp().message_count(int_arg(args, 0)));
}
void f_message_clear(HANDLER_PARAMETERS) {
    mp().clear_messages(int_arg(args, 0));
}
void f_ipaddress(HANDLER_PARAMETERS) {
    result.set_string(platform::first_host_address());
}

const RFunctionEntry kFunctions[] = {
    {"mplay_init_ipx", f_init_missing_device, 0},
    {"mplay_init_tcpip", f_init_tcpip, 1},
    {"mplay_init_modem", f_init_missing_device, 2},
    {"mplay_init_serial", f_init_missing_device, 5},
    {"mplay_connect_status", f_connect_status, 0},
    {"mplay_end", f_end, 0},
    {"mplay_session_mode", f_session_mode, 1},
    {"mplay_session_create", f_session_create, 3},
    {"mplay_session_find", f_session_find, 0},
    {"mplay_session_name", f_session_name, 1},
    {"mplay_session_join", f_session_join, 2},
    {"mplay_session_status", f_session_status, 0},
    {"mplay_session_end", f_session_end, 0},
    {"mplay_player_find", f_player_find, 0},
    {"mplay_player_name", f_player_name, 1},
    {"mplay_player_id", f_player_id, 1},
    {"mplay_data_write", f_data_write, 2},
    {"mplay_data_read", f_data_read, 1},
    {"mplay_data_mode", f_data_mode, 1},
    {"mplay_message_send", f_message_send, 3},
    {"mplay_message_send_guaranteed", f_message_send_guaranteed, 3},
    {"mplay_message_receive", f_message_receive, 1},
    {"mplay_message_id", f_message_id, 0},
    {"mplay_message_value", f_message_value, 0},
    {"mplay_message_player", f_message_player, 0},
    {"mplay_message_name", f_message_name, 0},
    {"mplay_message_count", f_message_count, 1},
    {"mplay_message_clear", f_message_clear, 1},
    {"mplay_ipaddress", f_ipaddress, 0},
};

} // namespace

void register_multiplayer_functions() {
    register_functions(kFunctions);
    step_hooks().service_network = [] { mp().service(); };
}
