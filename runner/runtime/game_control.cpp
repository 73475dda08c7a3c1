/*
 * Moves the game between rooms and keeps each room's running state in game_state().rooms.
 * room_start either builds a room's state from its definition or takes back the lists a persistent
 * room kept. It then brings in the carried persistent instances, runs creation code and create
 * events, the room start event and a first draw. room_end runs the room end (and game end) events
 * and copies persistent instances into carried. It then either keeps the lists in the room state
 * or drops the state. Scripts never switch rooms directly: request_room and its neighbours only
 * set the pending command.
 */
#include "runner/runtime/game_control.h"

#include "runner/graphics/display_mode.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/loading/game_data.h"
#include "runner/loading/settings.h"
#include "runner/particles/particle_effects.h"
#include "runner/platform/window.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/room_list.h"
#include "runner/runtime/action_runner.h"
#include "runner/runtime/game_preparation.h"
#include "runner/runtime/room_drawing.h"
#include "runner/runtime/room_transition.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/random.h"
#include "runner/script/variables.h"

#include <algorithm>

namespace {

void clear_input() {
    // The hook is optional; without one, input is left as it is.
    if (step_hooks().clear_input) step_hooks().clear_input();
}

// Runs a piece of creation code; a compilation error is reported (non-fatal) with the prefix
// and the code is skipped.
void run_creation_code(const std::string& text, CInstance* self, const char* what) {
    if (text.empty()) return;
    CCode code(text, false);
    // The error is cleared first so that the message read after a failed compile belongs to this
    // code.
    clear_compile_error();
    if (!code.compile()) {
        error_routine(std::string("COMPILATION ERROR in ") + what + "\r" + compile_error_message(),
                      false);
        return;
    }
    RValue result;
    // The instance is both self and other; the result value is not used.
    execute_and_report(self, self, code, result);
}

// The region for a room: the room, or the visible views' right and bottom edges.
void region_for(const CRoom& room, int& width, int& height) {
    width = room.m_width;
    height = room.m_height;
    if (room.m_views_enabled) {
        // With views on, the region starts at 8 by 8 and grows to the furthest visible port edge:
        // ports (0,0,640,480) and (640,0,320,240) give 960 by 480.
        width = height = 8;
        for (const CView& v : room.m_views)
            if (v.visible) {
                width = std::max(width, v.xport + v.wport);
                height = std::max(height, v.yport + v.hport);
            }
    }
    // Either way the size is then cut to the screen size, but only when that size is known
    // (positive).
    if (screen_width() > 0) width = std::min(width, screen_width());
    if (screen_height() > 0) height = std::min(height, screen_height());
}

} // namespace

RRoomState::~RRoomState() {
    // The state owns these instances only while its room is not current; restore_room_lists
    // empties both vectors when it hands them over.
    for (CInstance* i : active)
        delete i;
    for (CInstance* i : inactive)
        delete i;
}

void restore_room_lists(RRoomState& state) {
    CInstanceLists& lists = instance_lists();
    instance_lists_clear();
    lists.active = std::move(state.active);
    lists.inactive = std::move(state.inactive);
    // A moved-from vector is valid but unspecified, so both are cleared to keep the destructor
    // from deleting instances the lists now own.
    state.active.clear();
    state.inactive.clear();
    instance_lists_rebuild();
}

CRoom* running_room() {
    RGameState& g = game_state();
    // A negative index (before the game starts or after game_end), an index past the table, or a
    // slot whose state was dropped all give null.
    if (g.room_index < 0 || size_t(g.room_index) >= g.rooms.size()) return nullptr;
    RRoomState* state = g.rooms[size_t(g.room_index)].get();
    return state ? &state->room : nullptr;
}

void size_region_for_room() {
    const CRoom* room = running_room();
    if (!room) return;
    int width = 0, height = 0;
    region_for(*room, width, height);
    // The window and the device are resized only when the size changes, so entering a room of the
    // same size leaves them alone.
    if (width != region_state().width || height != region_state().height) {
        window_set_region_size(width, height, true);
        window_set_default();
        set_device_region_size(width, height);
    }
}

void game_start() {
    RGameState& g = game_state();
    // What a game start sets back, in one place: the event tables, the global variables, the
    // game state of every room, the cursor animation and the random seed.
    prepare_event_tables();
    reset_globals();
    g.start_new_game();
    run_state().cursor_counter = 0;
    randomize_seed();
    const RExtensionPackageHooks& packages = extension_package_hooks();
    // A failing package start aborts before any library code runs or any room is entered.
    if (packages.initialise && !packages.initialise()) {
        pending_command() = kCommandAbort;
        return;
    }
    run_library_init_code();
    if (platform::Window* w = attached_window()) w->show_cursor(settings().show_cursor);
    // start_new_game emptied the table, so every slot is null and each room is entered fresh.
    g.rooms.resize(size_t(std::max(0, room_count())));
    const int first = first_room();
    if (!room_exists(first)) {
        error_routine("Unexisting room number: " + std::to_string(first), true);
        pending_command() = kCommandAbort;
        return;
    }
    room_start(first, true);
}

void room_start(int index, bool game_starting) {
    RGameState& g = game_state();
    // Entering a room clears the command that led here; the check further down sees only commands
    // set by this room's own start events.
    pending_command() = kNoPendingCommand;
    clear_input();
    if (size_t(index) >= g.rooms.size()) g.rooms.resize(size_t(index) + 1);
    g.room_index = index;
    auto& state = g.rooms[size_t(index)];
    // No state means the room was never entered or was not persistent when left; a kept state is a
    // persistent room returning.
    const bool fresh = !state;
    std::vector<CInstance*> from_definition;
    if (fresh) {
        const CRoom* definition = room_get(index);
        state = std::make_unique<RRoomState>();
        if (definition) state->room.copy_from(*definition);
        state->room.clear_instances();
        instance_lists_clear();
        if (definition)
            for (const auto& d : definition->m_instances) {
                // Definition instances keep their ids; their creation code and create events wait
                // until the carried instances are in.
                CInstance* inst = instance_lists_append(d->m_id, d->m_x, d->m_y, -1);
                inst->set_object(d->m_object_index);
                inst->m_creation_code = d->m_creation_code;
                from_definition.push_back(inst);
            }
        instance_lists_rebuild();
    } else {
        restore_room_lists(*state);
    }
    CRoom& room = state->room;
    set_current_room(&room);
    effect_clear();
    draw_set_room_size(room.m_width, room.m_height);
    // Paints asked for during the resize are held and released together; paint_wanted records
    // whether one was asked for, for the case where the room is not drawn below.
    window_hold_paints();
    size_region_for_room();
    const bool paint_wanted = window_release_paints();
    if (game_starting)
        if (platform::Window* w = attached_window()) w->set_visible(!w->headless());

    // A carried instance replaces a room instance with the same id. The old one is marked
    // destroyed, so it gets no creation code or create event, and the new one takes the carried
    // values.
    for (auto& carried : g.carried) {
        for (CInstance* inst : instance_lists().active)
            if (inst->m_id == carried->m_id) inst->m_destroyed = true;
        CInstance* inst = instance_append(carried->m_object_index, carried->m_x, carried->m_y);
        inst->copy_from(*carried);
        instance_lists_rebuild();
    }
    // Only instances from the definition get creation code and a create event; carried instances
    // keep the state they had.
    for (CInstance* inst : from_definition) {
        if (inst->m_destroyed) continue;
        run_creation_code(inst->m_creation_code, inst, "initialization code for instance");
        perform_event(inst, inst, ev_create, 0);
    }
    g.carried.clear();
    // The game start event (other 2) runs only for the first room, after the create events; the
    // room start event (other 4) comes after the room script.
    if (game_starting) perform_event_all(ev_other, 2);
    // The room script runs once per room state, so a persistent room entered again skips it; its
    // self is a temporary instance that is in no list.
    if (fresh && !room.m_code.empty()) {
        CInstance temporary(0, 0, 0, 0);
        run_creation_code(room.m_code, &temporary, "room script");
    }
    perform_event_all(ev_other, 4);
    // If a command was set during the start events, or automatic drawing is off, the room is not
    // drawn now.
    if (!command_pending() && render_state().automatic_draw) {
        draw_room();
        transition_perform();
        begin_scene();
        g.transition_kind = 0;
    } else {
        // Nothing of this room reaches the screen now: a prepared transition would leave the
        // new room drawing into a hidden surface, so it is dropped.
        transition_discard();
        if (paint_wanted) window_paint();
    }
}

void room_end(bool game_ending) {
    RGameState& g = game_state();
    // A game that ends enters no room to change to, so only a room change keeps the picture.
    if (!game_ending) transition_prepare(g.transition_kind);
    // Destroyed instances are purged before the end events run.
    purge_destroyed();
    // The pending command is cleared while the end events run and then put back, so the change
    // that ended the room still happens afterwards.
    const int32_t saved = pending_command();
    pending_command() = kNoPendingCommand;
    perform_event_all(ev_other, 5);
    if (game_ending) perform_event_all(ev_other, 3);
    pending_command() = saved;
    g.carried.clear();
    // Each persistent instance is copied into carried and marked destroyed here, so it leaves this
    // room whether the room is kept or dropped.
    for (CInstance* inst : instance_lists().active) {
        if (inst->m_destroyed || !inst->m_persistent) continue;
        auto copy =
            std::make_unique<CInstance>(inst->m_id, inst->m_x, inst->m_y, inst->m_object_index);
        copy->copy_from(*inst);
        g.carried.push_back(std::move(copy));
        inst->m_destroyed = true;
    }
    if (g.room_index < 0 || size_t(g.room_index) >= g.rooms.size()) return;
    auto& state = g.rooms[size_t(g.room_index)];
    // A persistent room keeps its lists as they stand, with the persistent ones marked destroyed.
    // The global lists are replaced by empty ones without deleting anything, and the rebuild
    // counter is raised.
    if (state && state->room.m_persistent) {
        state->active = std::move(instance_lists().active);
        state->inactive = std::move(instance_lists().inactive);
        instance_lists() = CInstanceLists();
        ++runtime_state().list_rebuilds;
    } else {
        // Otherwise the instances are cleared and the state is dropped, so the next visit builds
        // the room again from its definition.
        instance_lists_clear();
        state.reset();
    }
    set_current_room(nullptr);
}

void room_goto(int index) {
    room_end(false);
    room_start(index, false);
}

void game_end() {
    RGameState& g = game_state();
    // room_end(true) runs the game end event and also fills carried, which is dropped just below.
    if (g.room_index >= 0) room_end(true);
    instance_lists_clear();
    g.rooms.clear();
    g.room_index = -1;
    g.carried.clear();
    if (platform::Window* w = attached_window()) w->show_cursor(true);
}

void game_restart() {
    game_end();
    game_start();
}

void request_room(int index) {
    if (!room_exists(index)) {
        error_routine("Unexisting room number: " + std::to_string(index), true);
        pending_command() = kCommandAbort;
        return;
    }
    pending_command() = index;
}

void request_room_next() {
    const int room = game_state().room_index;
    // Stepping past the last room or before the first is a fatal error; other rooms follow the
    // room order.
    if (room == last_room()) {
        error_routine("Moving to next room after the last room.", true);
        pending_command() = kCommandAbort;
        return;
    }
    request_room(next_in_order(room));
}

void request_room_previous() {
    const int room = game_state().room_index;
    if (room == first_room()) {
        error_routine("Moving to previous room before the first room.", true);
        pending_command() = kCommandAbort;
        return;
    }
    request_room(previous_in_order(room));
}
