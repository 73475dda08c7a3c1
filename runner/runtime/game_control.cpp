#include "runner/runtime/game_control.h"

#include "runner/graphics/display_mode.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/loading/game_data.h"
#include "runner/loading/settings.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/window.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/included_files.h"
#include "runner/resources/room_list.h"
#include "runner/runtime/action_runner.h"
#include "runner/runtime/room_drawing.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/builtins_math.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

bool is_pending() {
    return pending_command() != kNoPendingCommand;
}

void clear_input() {
    if (step_hooks().clear_input) step_hooks().clear_input();
}

// Runs a piece of creation code; a compilation error is reported (non-fatal) with the prefix
// and the code is skipped.
void run_creation_code(const std::string& text, CInstance* self, const char* what) {
    if (text.empty()) return;
    CCode code(text, false);
    clear_compile_error();
    if (!code.compile()) {
        error_routine(std::string("COMPILATION ERROR in ") + what + "\r" + compile_error_message(),
                      false);
        return;
    }
    RValue result;
    execute_and_report(self, self, code, result);
}

// Takes the kept lists of a room state back as the room's lists.
void restore_lists(RRoomState& state) {
    CInstanceLists& lists = instance_lists();
    instance_lists_clear();
    lists.active = std::move(state.active);
    lists.inactive = std::move(state.inactive);
    state.active.clear();
    state.inactive.clear();
    instance_lists_rebuild();
}

// The region for a room: the room, or the visible views' right and bottom edges.
void region_for(const CRoom& room, int& width, int& height) {
    width = room.m_width;
    height = room.m_height;
    if (room.m_views_enabled) {
        width = height = 8;
        for (const CView& v : room.m_views)
            if (v.visible) {
                width = std::max(width, v.xport + v.wport);
                height = std::max(height, v.yport + v.hport);
            }
    }
    if (screen_width() > 0) width = std::min(width, screen_width());
    if (screen_height() > 0) height = std::min(height, screen_height());
}

// --- saved games ---

void write_instance(CStream& s, const CInstance& i) {
    s.write_int(i.m_id);
    s.write_int(i.m_sprite_index);
    for (double v : {i.m_image_index, i.m_image_speed, i.m_image_xscale, i.m_image_yscale,
                     i.m_image_angle, i.m_image_alpha})
        s.write_real(v);
    s.write_int(i.m_image_blend);
    s.write_int(i.m_mask_index);
    s.write_real(i.m_depth);
    s.write_bool(i.m_precise);
    for (double v :
         {i.m_x, i.m_y, i.m_xstart, i.m_ystart, i.m_xprevious, i.m_yprevious, i.m_direction,
          i.m_speed, i.m_friction, i.m_gravity_direction, i.m_gravity, i.m_hspeed, i.m_vspeed})
        s.write_real(v);
    for (int32_t v : {i.m_bbox_left, i.m_bbox_right, i.m_bbox_top, i.m_bbox_bottom})
        s.write_int(v);
    s.write_bool(i.m_visible);
    s.write_bool(i.m_solid);
    s.write_bool(i.m_persistent);
    s.write_int(i.m_object_index);
    for (int32_t a : i.m_alarm)
        s.write_int(a);
    s.write_bool(i.m_destroyed);
    s.write_bool(i.m_deactivate);
    s.write_int(i.m_path_index);
    for (double v : {i.m_path_position, i.m_path_positionprevious, i.m_path_speed, i.m_path_scale,
                     i.m_path_orientation})
        s.write_real(v);
    s.write_int(i.m_path_endaction);
    s.write_real(i.m_path_xstart);
    s.write_real(i.m_path_ystart);
    s.write_int(i.m_timeline_index);
    s.write_real(i.m_timeline_position);
    s.write_real(i.m_timeline_speed);
    s.write_string(i.m_creation_code);
    i.m_variables.save(s);
}

// Thrown for a saved game that passed the header checks but cannot be right.
struct DamagedSave {};

void require(bool ok) {
    if (!ok) throw DamagedSave{};
}

// A count read from the file: at least 0 and not more items than bytes could hold.
int32_t read_count(CStream& s, size_t min_item_size) {
    const int32_t n = s.read_int();
    require(n >= 0 && size_t(n) <= s.remaining() / min_item_size);
    return n;
}

// The variable list block; its version must be right (the list itself ignores a wrong one).
void read_variables(CStream& s, CVariableList& list) {
    const size_t at = s.position();
    require(s.read_int() == kVariableListVersion);
    s.seek(at);
    list.load(s);
}

std::unique_ptr<CInstance> read_instance(CStream& s) {
    auto i = std::make_unique<CInstance>();
    i->m_id = s.read_int();
    i->m_sprite_index = s.read_int();
    for (double* v : {&i->m_image_index, &i->m_image_speed, &i->m_image_xscale, &i->m_image_yscale,
                      &i->m_image_angle, &i->m_image_alpha})
        *v = s.read_real();
    i->m_image_blend = s.read_int();
    i->m_mask_index = s.read_int();
    i->m_depth = s.read_real();
    i->m_precise = s.read_bool();
    for (double* v : {&i->m_x, &i->m_y, &i->m_xstart, &i->m_ystart, &i->m_xprevious,
                      &i->m_yprevious, &i->m_direction, &i->m_speed, &i->m_friction,
                      &i->m_gravity_direction, &i->m_gravity, &i->m_hspeed, &i->m_vspeed})
        *v = s.read_real();
    for (int32_t* v : {&i->m_bbox_left, &i->m_bbox_right, &i->m_bbox_top, &i->m_bbox_bottom})
        *v = s.read_int();
    i->m_visible = s.read_bool();
    i->m_solid = s.read_bool();
    i->m_persistent = s.read_bool();
    i->m_object_index = s.read_int();
    for (int32_t& a : i->m_alarm)
        a = s.read_int();
    i->m_destroyed = s.read_bool();
    i->m_deactivate = s.read_bool();
    i->m_path_index = s.read_int();
    for (double* v : {&i->m_path_position, &i->m_path_positionprevious, &i->m_path_speed,
                      &i->m_path_scale, &i->m_path_orientation})
        *v = s.read_real();
    i->m_path_endaction = s.read_int();
    i->m_path_xstart = s.read_real();
    i->m_path_ystart = s.read_real();
    i->m_timeline_index = s.read_int();
    i->m_timeline_position = s.read_real();
    i->m_timeline_speed = s.read_real();
    i->m_creation_code = s.read_string();
    read_variables(s, i->m_variables);
    return i;
}

void write_room_state(CStream& s, const CRoom& r, const std::vector<CInstance*>& active,
                      const std::vector<CInstance*>& inactive) {
    s.write_int(kSaveVersion);
    s.write_string(r.m_caption);
    s.write_int(r.m_width);
    s.write_int(r.m_height);
    s.write_int(r.m_speed);
    s.write_bool(r.m_persistent);
    s.write_int(r.m_colour);
    s.write_bool(r.m_show_colour);
    s.write_string(r.m_code);
    s.write_int(kRoomBackgrounds);
    for (const CBack& b : r.m_backgrounds) {
        s.write_bool(b.visible);
        s.write_bool(b.foreground);
        s.write_int(b.background);
        s.write_real(b.x);
        s.write_real(b.y);
        s.write_bool(b.htiled);
        s.write_bool(b.vtiled);
        for (double v : {b.xscale, b.yscale, b.hspeed, b.vspeed})
            s.write_real(v);
        s.write_int(b.blend);
        s.write_real(b.alpha);
    }
    s.write_bool(r.m_views_enabled);
    s.write_int(kRoomViews);
    for (const CView& v : r.m_views) {
        s.write_bool(v.visible);
        for (int32_t n : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport})
            s.write_int(n);
        s.write_real(v.angle);
        for (int32_t n : {v.hborder, v.vborder, v.hspeed, v.vspeed, v.object})
            s.write_int(n);
    }
    for (const auto* list : {&active, &inactive}) {
        s.write_int(int32_t(list->size()));
        for (const CInstance* i : *list)
            write_instance(s, *i);
    }
    s.write_int(int32_t(r.m_tiles.size()));
    for (const RTile& t : r.m_tiles) {
        s.write_real(t.x);
        s.write_real(t.y);
        for (int32_t n : {t.background, t.left, t.top, t.width, t.height})
            s.write_int(n);
        s.write_real(t.depth);
        s.write_int(t.id);
        s.write_real(t.xscale);
        s.write_real(t.yscale);
        s.write_int(t.blend);
        s.write_real(t.alpha);
        s.write_bool(t.visible);
    }
}

std::unique_ptr<RRoomState> read_room_state(CStream& s) {
    auto state = std::make_unique<RRoomState>();
    CRoom& r = state->room;
    require(s.read_int() == kSaveVersion);
    r.m_caption = s.read_string();
    r.m_width = s.read_int();
    r.m_height = s.read_int();
    r.m_speed = s.read_int();
    r.m_persistent = s.read_bool();
    r.m_colour = s.read_int();
    r.m_show_colour = s.read_bool();
    r.m_code = s.read_string();
    require(s.read_int() == kRoomBackgrounds);
    for (CBack& b : r.m_backgrounds) {
        b.visible = s.read_bool();
        b.foreground = s.read_bool();
        b.background = s.read_int();
        b.x = s.read_real();
        b.y = s.read_real();
        b.htiled = s.read_bool();
        b.vtiled = s.read_bool();
        for (double* v : {&b.xscale, &b.yscale, &b.hspeed, &b.vspeed})
            *v = s.read_real();
        b.blend = s.read_int();
        b.alpha = s.read_real();
    }
    r.m_views_enabled = s.read_bool();
    require(s.read_int() == kRoomViews);
    for (CView& v : r.m_views) {
        v.visible = s.read_bool();
        for (int32_t* n :
             {&v.xview, &v.yview, &v.wview, &v.hview, &v.xport, &v.yport, &v.wport, &v.hport})
            *n = s.read_int();
        v.angle = s.read_real();
        for (int32_t* n : {&v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.object})
            *n = s.read_int();
    }
    // Instances own their variables: collected as owners first, released into the state.
    for (auto* list : {&state->active, &state->inactive}) {
        const int32_t n = read_count(s, 200);
        for (int32_t k = 0; k < n; ++k)
            list->push_back(read_instance(s).release());
    }
    const int32_t tiles = read_count(s, 76);
    for (int32_t k = 0; k < tiles; ++k) {
        RTile t;
        t.x = s.read_real();
        t.y = s.read_real();
        for (int32_t* n : {&t.background, &t.left, &t.top, &t.width, &t.height})
            *n = s.read_int();
        t.depth = s.read_real();
        t.id = s.read_int();
        t.xscale = s.read_real();
        t.yscale = s.read_real();
        t.blend = s.read_int();
        t.alpha = s.read_real();
        t.visible = s.read_bool();
        r.m_tiles.push_back(t);
    }
    return state;
}

// Everything a saved game holds, decoded before the running game is touched.
struct RSavedGame {
    int32_t room_index = 0, transition_kind = 0, score = 0, lives = 0;
    double health = 0;
    int32_t cursor_sprite = -1, cursor_counter = 0;
    bool automatic_draw = true;
    CVariableList globals;
    std::vector<uint8_t> global_flags;
    std::vector<std::unique_ptr<RRoomState>> rooms;
    int32_t last_instance = 0, last_tile = 0;
};

void read_saved_game(CStream& s, RSavedGame& g) {
    g.room_index = s.read_int();
    g.transition_kind = s.read_int();
    g.score = s.read_int();
    g.lives = s.read_int();
    g.health = s.read_real();
    g.cursor_sprite = s.read_int();
    g.cursor_counter = s.read_int();
    g.automatic_draw = s.read_bool();
    require(s.read_int() == kGlobalsVersion);
    read_variables(s, g.globals);
    const int32_t flags = read_count(s, 4);
    for (int32_t k = 0; k < flags; ++k)
        g.global_flags.push_back(s.read_bool());
    const int32_t rooms = read_count(s, 4);
    for (int32_t k = 0; k < rooms; ++k)
        g.rooms.push_back(s.read_bool() ? read_room_state(s) : nullptr);
    g.last_instance = s.read_int();
    g.last_tile = s.read_int();
    require(g.room_index >= 0 && g.room_index < rooms && g.rooms[size_t(g.room_index)]);
}

// Stores the running room's lists in its state so every room is written the same way.
const std::vector<CInstance*>& kept_active(int index, const RRoomState& state) {
    return index == game_state().room_index ? instance_lists().active : state.active;
}
const std::vector<CInstance*>& kept_inactive(int index, const RRoomState& state) {
    return index == game_state().room_index ? instance_lists().inactive : state.inactive;
}

} // namespace

RRoomState::~RRoomState() {
    for (CInstance* i : active)
        delete i;
    for (CInstance* i : inactive)
        delete i;
}

RGameState& game_state() {
    static RGameState g;
    return g;
}

CRoom* running_room() {
    RGameState& g = game_state();
    if (g.room_index < 0 || size_t(g.room_index) >= g.rooms.size()) return nullptr;
    RRoomState* state = g.rooms[size_t(g.room_index)].get();
    return state ? &state->room : nullptr;
}

void size_region_for_room() {
    const CRoom* room = running_room();
    if (!room) return;
    int width = 0, height = 0;
    region_for(*room, width, height);
    if (width != region_state().width || height != region_state().height) {
        window_set_region_size(width, height, true);
        window_set_default();
        set_device_region_size(width, height);
    }
}

void game_start() {
    RGameState& g = game_state();
    prepare_event_tables();
    reset_globals();
    g.score = 0;
    g.lives = -1;
    g.cursor_sprite = -1;
    run_state().cursor_counter = 0;
    g.transition_kind = 0;
    randomize_seed();
    run_library_init_code();
    if (platform::Window* w = attached_window()) w->show_cursor(settings().show_cursor);
    g.rooms.clear();
    g.rooms.resize(size_t(std::max(0, room_count())));
    g.carried.clear();
    g.room_index = -1;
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
    pending_command() = kNoPendingCommand;
    clear_input();
    if (size_t(index) >= g.rooms.size()) g.rooms.resize(size_t(index) + 1);
    g.room_index = index;
    auto& state = g.rooms[size_t(index)];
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
                CInstance* inst = instance_lists_append(d->m_id, d->m_x, d->m_y, -1);
                inst->set_object(d->m_object_index);
                inst->m_creation_code = d->m_creation_code;
                from_definition.push_back(inst);
            }
        instance_lists_rebuild();
    } else {
        restore_lists(*state);
    }
    CRoom& room = state->room;
    set_current_room(&room);
    draw_set_room_size(room.m_width, room.m_height);
    size_region_for_room();
    if (game_starting)
        if (platform::Window* w = attached_window()) w->set_visible(!w->headless());

    for (auto& carried : g.carried) {
        for (CInstance* inst : instance_lists().active)
            if (inst->m_id == carried->m_id) inst->m_destroyed = true;
        CInstance* inst = instance_append(carried->m_object_index, carried->m_x, carried->m_y);
        inst->copy_from(*carried);
        instance_lists_rebuild();
    }
    for (CInstance* inst : from_definition) {
        if (inst->m_destroyed) continue;
        run_creation_code(inst->m_creation_code, inst, "initialization code for instance");
        perform_event(inst, inst, ev_create, 0);
    }
    g.carried.clear();
    if (game_starting) perform_event_all(ev_other, 2);
    if (fresh && !room.m_code.empty()) {
        CInstance temporary(0, 0, 0, 0);
        run_creation_code(room.m_code, &temporary, "room script");
    }
    perform_event_all(ev_other, 4);
    if (!is_pending() && render_state().automatic_draw) {
        draw_room();
        end_scene_and_present();
        begin_scene();
        g.transition_kind = 0;
    }
}

void room_end(bool game_ending) {
    RGameState& g = game_state();
    purge_destroyed();
    const int32_t saved = pending_command();
    pending_command() = kNoPendingCommand;
    perform_event_all(ev_other, 5);
    if (game_ending) perform_event_all(ev_other, 3);
    pending_command() = saved;
    g.carried.clear();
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
    if (state && state->room.m_persistent) {
        state->active = std::move(instance_lists().active);
        state->inactive = std::move(instance_lists().inactive);
        instance_lists() = CInstanceLists();
    } else {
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

std::string quick_save_name() {
    return "_save" + std::to_string(game_info().game_id) + ".sav";
}

bool save_game(const std::string& file) {
    if (included_files_secure_mode() && file.find_first_of("\\/") != std::string::npos) {
        error_routine("In secure mode you cannot save game to file " + file, false);
        return false;
    }
    const RGameState& g = game_state();
    CStream s;
    s.write_int(kSaveVersion);
    s.write_int(game_info().game_id);
    s.write_int(g.room_index);
    s.write_int(g.transition_kind);
    s.write_int(g.score);
    s.write_int(g.lives);
    s.write_real(g.health);
    s.write_int(g.cursor_sprite);
    s.write_int(run_state().cursor_counter);
    s.write_bool(render_state().automatic_draw);
    save_globals(s);
    s.write_int(int32_t(g.rooms.size()));
    for (size_t k = 0; k < g.rooms.size(); ++k) {
        const RRoomState* state = g.rooms[k].get();
        s.write_bool(state != nullptr);
        if (state)
            write_room_state(s, state->room, kept_active(int(k), *state),
                             kept_inactive(int(k), *state));
    }
    s.write_int(last_instance_id());
    s.write_int(last_tile_id());

    // A new file, renamed over the old one only once it is complete: a failure on the way
    // leaves the previous save as it was.
    const std::string partial = file + ".partial";
    bool ok = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(s.bytes().data()), std::streamsize(s.size()));
        out.flush();
        ok = bool(out);
    }
    std::error_code error;
    if (ok) std::filesystem::rename(partial, file, error);
    if (!ok || error) {
        std::filesystem::remove(partial, error);
        error_routine("Failed to save game to file " + file, false);
        return false;
    }
    return true;
}

bool load_game(const std::string& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    auto bytes = read_file(file);
    if (!bytes) {
        error_routine("Failed to load game from file " + file, false);
        return false;
    }
    CStream s(std::move(*bytes));
    RSavedGame saved;
    try {
        if (s.read_int() != kSaveVersion) {
            error_routine("Cannot load game saved with other version.", false);
            return false;
        }
        if (s.read_int() != game_info().game_id) {
            error_routine("This is a save file for a different game!", false);
            return false;
        }
        read_saved_game(s, saved);
    } catch (...) {
        error_routine("The saved game in " + file + " is damaged and was not loaded.", false);
        return false;
    }

    RGameState& g = game_state();
    instance_lists_clear();
    set_current_room(nullptr);
    g.rooms = std::move(saved.rooms);
    g.room_index = saved.room_index;
    g.transition_kind = saved.transition_kind;
    g.score = saved.score;
    g.lives = saved.lives;
    g.health = saved.health;
    g.cursor_sprite = saved.cursor_sprite;
    run_state().cursor_counter = saved.cursor_counter;
    render_state().automatic_draw = saved.automatic_draw;
    global_variables() = std::move(saved.globals);
    declared_global_flags() = std::move(saved.global_flags);
    last_instance_id() = saved.last_instance;
    last_tile_id() = saved.last_tile;
    RRoomState& state = *g.rooms[size_t(g.room_index)];
    restore_lists(state);
    set_current_room(&state.room);
    draw_set_room_size(state.room.m_width, state.room.m_height);
    size_region_for_room();
    return true;
}

namespace {

int int_of(const RValue& v) {
    return int(std::nearbyint(v.real()));
}

void f_room_goto(CInstance*, CInstance*, int, RValue&, RValue* args) {
    request_room(int_of(args[0]));
}
void f_room_goto_next(CInstance*, CInstance*, int, RValue&, RValue*) {
    request_room_next();
}
void f_room_goto_previous(CInstance*, CInstance*, int, RValue&, RValue*) {
    request_room_previous();
}
void f_room_restart(CInstance*, CInstance*, int, RValue&, RValue*) {
    request_room(game_state().room_index);
}
void f_room_next(CInstance*, CInstance*, int, RValue& result, RValue* args) {
    const int room = int_of(args[0]);
    result = RValue(double(room_exists(room) ? next_in_order(room) : -1));
}
void f_room_previous(CInstance*, CInstance*, int, RValue& result, RValue* args) {
    const int room = int_of(args[0]);
    result = RValue(double(room_exists(room) ? previous_in_order(room) : -1));
}
void f_game_end(CInstance*, CInstance*, int, RValue&, RValue*) {
    pending_command() = kCommandEnd;
}
void f_game_restart(CInstance*, CInstance*, int, RValue&, RValue*) {
    pending_command() = kCommandRestart;
}
void f_game_save(CInstance*, CInstance*, int, RValue&, RValue* args) {
    save_game(args[0].str());
}
void f_game_load(CInstance*, CInstance*, int, RValue&, RValue* args) {
    game_state().load_file = args[0].str();
    pending_command() = kCommandLoad;
}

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
    set_fatal_error_hook([] { pending_command() = kCommandAbort; });
}
