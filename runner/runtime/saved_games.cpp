/*
 * Saves the whole running game to a file and loads it back. Saving builds a CStream and writes, in
 * order, the version and game id, the game counters, the globals, and then for each room either a
 * flag alone or the flag and the room's full state; the running room writes its live instance
 * lists. The bytes then go to a partial file that is renamed over the target. Loading reads the
 * whole file, checks the version and game id, and decodes everything into an RSavedGame; each
 * reader throws DamagedSave on a bad count or version. The running game is replaced only after
 * decoding succeeds, so each read function must read its fields in the same order that its write
 * function writes them.
 */
#include "runner/runtime/saved_games.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"
#include "runner/resources/included_files.h"
#include "runner/resources/room_list.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/error_reporting.h"
#include "runner/script/variables.h"

#include <filesystem>
#include <fstream>

namespace {

// The field order here is the file format. read_instance reads the same fields in the same order,
// so a field added to one must be added to the other at the same place.
void write_instance(CStream& s, const CInstance& i) {
    s.write_int(i.m_id);
    s.write_int(i.m_sprite_index);
    for (double v : {i.m_image_index, i.m_image_speed, i.m_image_xscale, i.m_image_yscale,
                     i.m_image_angle, i.m_image_alpha})
        s.write_real(v);
    s.write_int(i.m_image_blend);
    s.write_int(i.m_mask_index);
    s.write_real(i.m_depth);
    // The precise flag is written ahead of the coordinates, but on load it is applied only once
    // the box has been read, through set_stored_bbox.
    s.write_bool(i.precise());
    for (double v :
         {i.m_x, i.m_y, i.m_xstart, i.m_ystart, i.m_xprevious, i.m_yprevious, i.m_direction,
          i.m_speed, i.m_friction, i.m_gravity_direction, i.m_gravity, i.m_hspeed, i.m_vspeed})
        s.write_real(v);
    // The box is written as it stands, as four integers, and handed back through set_stored_bbox
    // on load.
    const RInstanceBox& box = i.bbox();
    for (int32_t v : {box.left, box.right, box.top, box.bottom})
        s.write_int(v);
    s.write_bool(i.m_visible);
    s.write_bool(i.m_solid);
    s.write_bool(i.m_persistent);
    s.write_int(i.m_object_index);
    // Every alarm slot is written, with no count in front. Reading back fills the same array and
    // so relies on its size being unchanged.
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
    // The instance's own variables end the record, in the list's own format. That format starts
    // with its version, which read_variables checks on load.
    i.m_variables.save(s);
}

// Thrown for a saved game that passed the header checks but cannot be right.
struct DamagedSave {};

// Any failed check throws. load_game catches that for the whole file, so a damaged save changes
// nothing in the running game.
void require(bool ok) {
    if (!ok) throw DamagedSave{};
}

// A count read from the file: at least 0 and not more items than bytes could hold.
int32_t read_count(CStream& s, size_t min_item_size) {
    // Dividing the remaining bytes by the smallest size one item takes bounds the count before
    // anything is allocated. With 1000 bytes left and items of at least 4 bytes, a count above 250
    // is refused, and so is any negative count.
    const int32_t n = s.read_int();
    require(n >= 0 && size_t(n) <= s.remaining() / min_item_size);
    return n;
}

// The variable list block; its version must be right (the list itself ignores a wrong one).
void read_variables(CStream& s, CVariableList& list) {
    // The version is peeked and the stream rewound to it, because list.load reads the version
    // itself.
    const size_t at = s.position();
    require(s.read_int() == kVariableListVersion);
    s.seek(at);
    list.load(s);
}

std::unique_ptr<CInstance> read_instance(CStream& s) {
    // The unique_ptr owns the half-read instance, so an exception thrown partway through frees it.
    auto i = std::make_unique<CInstance>();
    i->m_id = s.read_int();
    i->m_sprite_index = s.read_int();
    for (double* v : {&i->m_image_index, &i->m_image_speed, &i->m_image_xscale, &i->m_image_yscale,
                      &i->m_image_angle, &i->m_image_alpha})
        *v = s.read_real();
    i->m_image_blend = s.read_int();
    i->m_mask_index = s.read_int();
    i->m_depth = s.read_real();
    // This is kept in a local until the box has been read, because set_stored_bbox takes both
    // together.
    const bool precise = s.read_bool();
    for (double* v : {&i->m_x, &i->m_y, &i->m_xstart, &i->m_ystart, &i->m_xprevious,
                      &i->m_yprevious, &i->m_direction, &i->m_speed, &i->m_friction,
                      &i->m_gravity_direction, &i->m_gravity, &i->m_hspeed, &i->m_vspeed})
        *v = s.read_real();
    RInstanceBox box;
    for (int32_t* v : {&box.left, &box.right, &box.top, &box.bottom})
        *v = s.read_int();
    i->set_stored_bbox(box, precise);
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
    // Each room record repeats kSaveVersion, and read_room_state checks it again.
    s.write_int(kSaveVersion);
    s.write_string(r.m_caption);
    s.write_int(r.m_width);
    s.write_int(r.m_height);
    s.write_int(r.m_speed);
    s.write_bool(r.m_persistent);
    s.write_int(r.m_colour);
    s.write_bool(r.m_show_colour);
    s.write_string(r.m_code);
    // The layer count is written so that read_room_state can refuse a file with a different number
    // of layers instead of misreading it. The view count below serves the same purpose.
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
    // Active instances are written first, then inactive ones. Each list is a count followed by
    // records, and read_room_state fills state->active and state->inactive in that order.
    for (const auto* list : {&active, &inactive}) {
        s.write_int(int32_t(list->size()));
        for (const CInstance* i : *list)
            write_instance(s, *i);
    }
    // Tiles are written as a count and then one fixed record per tile, in the order they are
    // stored in the room.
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

// Each field mirrors write_room_state in order. The three checks on the version and the layer and
// view counts throw DamagedSave on a mismatch.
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
        // A count larger than the remaining bytes could hold at 200 bytes per instance is refused
        // before any instance is read. Tiles use 76 in the same way.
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
    // These values reach the game only if read_saved_game completes for the whole file.
    int32_t room_index = 0, transition_kind = 0, score = 0, lives = 0;
    double health = 0;
    int32_t cursor_sprite = -1, cursor_counter = 0;
    bool automatic_draw = true;
    CVariableList globals;
    std::vector<uint8_t> global_flags;
    std::vector<std::unique_ptr<RRoomState>> rooms;
    int32_t last_instance = 0, last_tile = 0;
};

// Reads what follows the version and game id, which load_game has already consumed, in the order
// save_game writes it.
void read_saved_game(CStream& s, RSavedGame& g) {
    g.room_index = s.read_int();
    g.transition_kind = s.read_int();
    g.score = s.read_int();
    g.lives = s.read_int();
    g.health = s.read_real();
    g.cursor_sprite = s.read_int();
    g.cursor_counter = s.read_int();
    g.automatic_draw = s.read_bool();
    // The globals carry kGlobalsVersion in front, and the variable list inside carries its own
    // version, which read_variables checks as well.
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
    // The room to resume must be in range and must have a state, because load_game dereferences it
    // without a further check. For example, room_index 3 with only 3 rooms is refused.
    require(g.room_index >= 0 && g.room_index < rooms && g.rooms[size_t(g.room_index)]);
}

// Stores the running room's lists in its state so every room is written the same way.
const std::vector<CInstance*>& kept_active(int index, const RRoomState& state) {
    // For every room other than the running one, the lists kept in its state are written
    // unchanged.
    return index == game_state().room_index ? instance_lists().active : state.active;
}
const std::vector<CInstance*>& kept_inactive(int index, const RRoomState& state) {
    return index == game_state().room_index ? instance_lists().inactive : state.inactive;
}

} // namespace

// The game id is part of the name, so quick saves of different games in one folder do not collide.
// For example, id 42 gives _save42.sav.
std::string quick_save_name() {
    return "_save" + std::to_string(game_info().game_id) + ".sav";
}

bool save_game(const std::string& file) {
    // In secure mode only a bare file name is accepted. Any forward or back slash refuses the save
    // before anything is built or written.
    if (included_files_secure_mode() && file.find_first_of("\\/") != std::string::npos) {
        error_routine("In secure mode you cannot save game to file " + file, false);
        return false;
    }
    const RGameState& g = game_state();
    CStream s;
    // The version and game id come first so that load_game can refuse a foreign or other-version
    // file before decoding anything else.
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
    // Every room slot is written, including empty ones, so the count equals g.rooms.size().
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
    // ok reflects the stream state after flush, so a failed open, write or flush all count as
    // failure. The stream closes at the end of the block, before the rename.
    bool ok = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(s.bytes().data()), std::streamsize(s.size()));
        out.flush();
        ok = bool(out);
    }
    std::error_code error;
    // The error_code form reports a failed rename through error instead of throwing.
    if (ok) std::filesystem::rename(partial, file, error);
    if (!ok || error) {
        // The partial file is removed after either failure. The outcome of the removal itself is
        // not reported.
        std::filesystem::remove(partial, error);
        error_routine("Failed to save game to file " + file, false);
        return false;
    }
    return true;
}

bool load_game(const std::string& file) {
    std::error_code error;
    // A missing path, or one that is not a regular file, returns false with no message, unlike a
    // file that exists but cannot be read.
    if (!std::filesystem::is_regular_file(file, error)) return false;
    auto bytes = read_file(file);
    if (!bytes) {
        error_routine("Failed to load game from file " + file, false);
        return false;
    }
    CStream s(std::move(*bytes));
    RSavedGame saved;
    // Decoding happens entirely inside try. Any exception thrown on the way, including DamagedSave
    // from require, leaves the running game untouched.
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
    // The current room is unset before g.rooms is replaced, because it points into a room state
    // (see below) that the move frees.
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
    // read_saved_game already checked room_index, so this entry exists and is not null.
    RRoomState& state = *g.rooms[size_t(g.room_index)];
    // The saved lists become the live instance lists. Then the room becomes current, and the
    // drawing size and region follow its dimensions.
    restore_room_lists(state);
    set_current_room(&state.room);
    draw_set_room_size(state.room.m_width, state.room.m_height);
    size_region_for_room();
    return true;
}
