// The room functions of the scripting language, which change stored rooms (room_*), and the
// tile functions, which work on the running room's tiles (tile_*).
#include "runner/resources/background_list.h"
#include "runner/resources/room_list.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <memory>
#include <vector>

// --- the room_* functions: they change stored rooms, seen when a room starts next ---

namespace {

// A missing room is ignored silently, as it is for every ROOM_SETTER.
template <typename Change> void with_room(const RValue* args, Change change) {
    if (CRoom* room = room_get(int_arg(args, 0))) change(*room);
}

// body runs inside a lambda where r is the room, and count is the number of script arguments.
#define ROOM_SETTER(name, count, body)                                                             \
    {                                                                                              \
        name, [](HANDLER_PARAMETERS) { with_room(args, [&](CRoom& r) { body; }); }, count          \
    }

// The layer must lie in [0, kRoomBackgrounds), or nothing changes. Arguments 2 to 11 fill the
// layer in order, and xscale and yscale are reset to 1 because the function takes no scale.
void set_background(const RValue* args) {
    const int layer = int_arg(args, 1);
    CRoom* room = room_get(int_arg(args, 0));
    if (!room || layer < 0 || layer >= kRoomBackgrounds) return;
    CBack& b = room->m_backgrounds[size_t(layer)];
    b.visible = bool_arg(args, 2);
    b.foreground = bool_arg(args, 3);
    b.background = int_arg(args, 4);
    b.x = real_arg(args, 5);
    b.y = real_arg(args, 6);
    b.htiled = bool_arg(args, 7);
    b.vtiled = bool_arg(args, 8);
    b.hspeed = real_arg(args, 9);
    b.vspeed = real_arg(args, 10);
    b.alpha = real_arg(args, 11);
    b.xscale = b.yscale = 1;
}

void set_view(const RValue* args) {
    const int index = int_arg(args, 1);
    CRoom* room = room_get(int_arg(args, 0));
    if (!room || index < 0 || index >= kRoomViews) return;
    CView& v = room->m_views[size_t(index)];
    v.visible = bool_arg(args, 2);
    int arg = 3;
    // The fields are filled in the listed order starting at argument 3, so argument 15 is object.
    // That is 3 + 13 fields = 16, the count in the table.
    for (int32_t* field : {&v.xview, &v.yview, &v.wview, &v.hview, &v.xport, &v.yport, &v.wport,
                           &v.hport, &v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.object})
        *field = int_arg(args, arg++);
}

// room_tile_add(_ext): the tile's position in the room's tile list.
void tile_add_to_room(RValue& result, const RValue* args, double xscale, double yscale,
                      double alpha) {
    // result is set to -1 first, so each early return leaves -1. A missing room is silent, while a
    // missing background is reported.
    result = -1.0;
    CRoom* room = room_get(int_arg(args, 0));
    if (!room) return;
    if (!background_exists(int_arg(args, 1)))
        return action_error("Background does not exist.", false);
    RTile t;
    t.background = int_arg(args, 1);
    t.left = int_arg(args, 2);
    t.top = int_arg(args, 3);
    t.width = int_arg(args, 4);
    t.height = int_arg(args, 5);
    t.x = real_arg(args, 6);
    t.y = real_arg(args, 7);
    t.depth = real_arg(args, 8);
    t.xscale = xscale;
    t.yscale = yscale;
    t.alpha = alpha;
    // The result is the tile's position in the room's list from add_tile, whereas tile_add returns
    // the tile's id.
    result = double(room->add_tile(t));
}

const RFunctionEntry kRoomFunctions[] = {
    {"room_exists", [](HANDLER_PARAMETERS) { set_bool(result, room_exists(int_arg(args, 0))); }, 1},
    {"room_get_name", [](HANDLER_PARAMETERS) { result = room_name(int_arg(args, 0)); }, 1},
    {"room_name", [](HANDLER_PARAMETERS) { result = room_name(int_arg(args, 0)); }, 1},
    ROOM_SETTER("room_set_width", 2, r.m_width = int_arg(args, 1)),
    ROOM_SETTER("room_set_height", 2, r.m_height = int_arg(args, 1)),
    ROOM_SETTER("room_set_caption", 2, r.m_caption = string_arg(args, 1)),
    ROOM_SETTER("room_set_persistent", 2, r.m_persistent = bool_arg(args, 1)),
    ROOM_SETTER("room_set_code", 2, r.m_code = string_arg(args, 1)),
    ROOM_SETTER("room_set_background_color", 3, r.m_colour = int_arg(args, 1);
                r.m_show_colour = bool_arg(args, 2)),
    {"room_set_background", [](HANDLER_PARAMETERS) { set_background(args); }, 12},
    {"room_set_view", [](HANDLER_PARAMETERS) { set_view(args); }, 16},
    ROOM_SETTER("room_set_view_enabled", 2, r.m_views_enabled = bool_arg(args, 1)),
    {"room_add", [](HANDLER_PARAMETERS) { result = double(room_add()); }, 0},
    {"room_duplicate",
     [](HANDLER_PARAMETERS) {
         // room_duplicate gives a negative index when the source is missing. The error is then
         // reported and result is left unset.
         const int index = room_duplicate(int_arg(args, 0));
         if (index < 0) return action_error("Trying to duplicate non-existing room.", false);
         result = double(index);
     },
     1},
    {"room_assign",
     [](HANDLER_PARAMETERS) {
         if (!room_assign(int_arg(args, 0), int_arg(args, 1)))
             action_error("Error assigning a room.", false);
     },
     2},
    {"room_instance_add",
     [](HANDLER_PARAMETERS) {
         // The arguments are room, x, y, object. The result is the new instance's m_id, or -1 for
         // a missing room.
         CRoom* room = room_get(int_arg(args, 0));
         result =
             room
                 ? double(room->add_instance(int_arg(args, 3), real_arg(args, 1), real_arg(args, 2))
                              ->m_id)
                 : -1.0;
     },
     4},
    ROOM_SETTER("room_instance_clear", 1, r.clear_instances()),
    {"room_tile_add", [](HANDLER_PARAMETERS) { tile_add_to_room(result, args, 1, 1, 1); }, 9},
    {"room_tile_add_ext",
     [](HANDLER_PARAMETERS) {
         tile_add_to_room(result, args, real_arg(args, 9), real_arg(args, 10), real_arg(args, 11));
     },
     12},
    ROOM_SETTER("room_tile_clear", 1, r.clear_tiles()),
};

// --- the tile_* functions: on the tiles of the running room, a tile named by its id ---

// The tile with the id of argument 0, or null after reporting that it does not exist.
RTile* tile_arg(const RValue* args) {
    // The tile is looked up in current_room, not a stored room. A null room or an unknown id both
    // give position -1 and one report.
    CRoom* room = current_room();
    const int position = room ? room->find_tile(int_arg(args, 0)) : -1;
    if (position < 0) {
        action_error("Tile does not exist.", false);
        return nullptr;
    }
    // The pointer is into m_tiles, so it is valid only until the tile list is changed.
    return &room->m_tiles[size_t(position)];
}

template <typename Field> void get_tile_field(RValue& result, const RValue* args, Field field) {
    if (const RTile* t = tile_arg(args)) result = double(field(*t));
}

#define TILE_GETTER(name, member)                                                                  \
    {                                                                                              \
        name,                                                                                      \
            [](HANDLER_PARAMETERS) {                                                               \
                get_tile_field(result, args, [](const RTile& t) { return t.member; });             \
            },                                                                                     \
            1                                                                                      \
    }

#define TILE_SETTER(name, count, body)                                                             \
    {                                                                                              \
        name,                                                                                      \
            [](HANDLER_PARAMETERS) {                                                               \
                if (RTile* t = tile_arg(args)) {                                                   \
                    body;                                                                          \
                }                                                                                  \
            },                                                                                     \
            count                                                                                  \
    }

// Point inside the tile's unscaled rectangle; with_edges includes the right and bottom edges.
bool tile_contains(const RTile& t, double px, double py, bool with_edges) {
    // Only width and height are used, not xscale or yscale. For example, for a tile at x 0 with
    // width 16, px 16 is inside only with_edges.
    if (px < t.x || py < t.y) return false;
    return with_edges ? px <= t.x + t.width && py <= t.y + t.height
                      : px < t.x + t.width && py < t.y + t.height;
}

// Deletes the running room's tiles that match, keeping the order of the others.
template <typename Match> void delete_tiles(Match match) {
    CRoom* room = current_room();
    if (!room) return;
    // Tiles after a removed one move down.
    std::erase_if(room->m_tiles, match);
    // The remembered position is reset to -1, so a position found before the deletion is not
    // reused.
    room->m_last_found_tile = -1;
}

template <typename Change> void for_layer(double depth, Change change) {
    // Depths are compared with exact equality of doubles.
    if (CRoom* room = current_room())
        for (RTile& t : room->m_tiles)
            if (t.depth == depth) change(t);
}

// The id of the first tile of the running room that matches, -1 when none.
template <typename Match> double first_tile(Match match) {
    // The tiles are searched in list order, and the first match wins.
    if (CRoom* room = current_room())
        for (const RTile& t : room->m_tiles)
            if (match(t)) return t.id;
    return -1;
}

void tile_add_running(RValue& result, const RValue* args) {
    result = -1.0;
    // The background is checked before the room here, the reverse of room_tile_add.
    if (!background_exists(int_arg(args, 0)))
        return action_error("Background does not exist.", false);
    CRoom* room = current_room();
    if (!room) return;
    RTile t;
    t.background = int_arg(args, 0);
    t.left = int_arg(args, 1);
    t.top = int_arg(args, 2);
    t.width = int_arg(args, 3);
    t.height = int_arg(args, 4);
    t.x = real_arg(args, 5);
    t.y = real_arg(args, 6);
    t.depth = real_arg(args, 7);
    // add_tile gives the position, and the tile there supplies the id that is returned.
    result = double(room->m_tiles[size_t(room->add_tile(t))].id);
}

const RFunctionEntry kTileFunctions[] = {
    {"tile_add", [](HANDLER_PARAMETERS) { tile_add_running(result, args); }, 8},
    {"tile_delete",
     [](HANDLER_PARAMETERS) {
         // tile_arg reports a missing tile. find_tile then runs again to get the position that
         // delete_tile takes.
         if (!tile_arg(args)) return;
         CRoom* room = current_room();
         room->delete_tile(room->find_tile(int_arg(args, 0)));
     },
     1},
    {"tile_exists",
     [](HANDLER_PARAMETERS) {
         // A missing room or tile gives false, with no report.
         CRoom* room = current_room();
         set_bool(result, room && room->find_tile(int_arg(args, 0)) >= 0);
     },
     1},
    TILE_GETTER("tile_get_x", x),
    TILE_GETTER("tile_get_y", y),
    TILE_GETTER("tile_get_left", left),
    TILE_GETTER("tile_get_top", top),
    TILE_GETTER("tile_get_width", width),
    TILE_GETTER("tile_get_height", height),
    TILE_GETTER("tile_get_depth", depth),
    TILE_GETTER("tile_get_visible", visible),
    TILE_GETTER("tile_get_xscale", xscale),
    TILE_GETTER("tile_get_yscale", yscale),
    TILE_GETTER("tile_get_blend", blend),
    TILE_GETTER("tile_get_alpha", alpha),
    TILE_GETTER("tile_get_background", background),
    TILE_SETTER("tile_set_position", 3, t->x = real_arg(args, 1); t->y = real_arg(args, 2)),
    TILE_SETTER("tile_set_visible", 2, t->visible = bool_arg(args, 1)),
    TILE_SETTER("tile_set_region", 5, t->left = int_arg(args, 1); t->top = int_arg(args, 2);
                t->width = int_arg(args, 3); t->height = int_arg(args, 4)),
    TILE_SETTER("tile_set_depth", 2, t->depth = real_arg(args, 1)),
    TILE_SETTER("tile_set_scale", 3, t->xscale = real_arg(args, 1); t->yscale = real_arg(args, 2)),
    TILE_SETTER("tile_set_blend", 2, t->blend = int_arg(args, 1)),
    TILE_SETTER("tile_set_alpha", 2, t->alpha = real_arg(args, 1)),
    TILE_SETTER("tile_set_background", 2,
                if (!background_exists(int_arg(args, 1))) return action_error(
                    "Background does not exist.", false);
                t->background = int_arg(args, 1)),
    {"tile_find",
     [](HANDLER_PARAMETERS) {
         // The coordinates are read with int_arg, so fractions are dropped. Foreground means depth
         // below 0, so a tile at depth 0 counts only as background.
         const double px = int_arg(args, 0), py = int_arg(args, 1);
         const bool foreground = bool_arg(args, 2);
         result = first_tile([&](const RTile& t) {
             return (foreground ? t.depth < 0 : t.depth >= 0) && tile_contains(t, px, py, false);
         });
     },
     3},
    {"tile_delete_at",
     [](HANDLER_PARAMETERS) {
         // Here foreground takes depth <= 0, so a tile at depth 0 matches either flag. The edges
         // count as inside.
         const double px = int_arg(args, 0), py = int_arg(args, 1);
         const bool foreground = bool_arg(args, 2);
         delete_tiles([&](const RTile& t) {
             return (foreground ? t.depth <= 0 : t.depth >= 0) && tile_contains(t, px, py, true);
         });
     },
     3},
    {"tile_layer_hide",
     [](HANDLER_PARAMETERS) { for_layer(real_arg(args, 0), [](RTile& t) { t.visible = false; }); },
     1},
    {"tile_layer_show",
     [](HANDLER_PARAMETERS) { for_layer(real_arg(args, 0), [](RTile& t) { t.visible = true; }); },
     1},
    {"tile_layer_delete",
     [](HANDLER_PARAMETERS) {
         const double depth = real_arg(args, 0);
         // Every tile of that exact depth is removed from the running room.
         delete_tiles([&](const RTile& t) { return t.depth == depth; });
     },
     1},
    {"tile_layer_shift",
     [](HANDLER_PARAMETERS) {
         // Argument 0 is the layer's depth, and every tile at it moves by (dx, dy).
         const double dx = real_arg(args, 1), dy = real_arg(args, 2);
         for_layer(real_arg(args, 0), [&](RTile& t) {
             t.x += dx;
             t.y += dy;
         });
     },
     3},
    {"tile_layer_find",
     [](HANDLER_PARAMETERS) {
         // The coordinates are reals here, unlike tile_find, and the edges are excluded.
         const double depth = real_arg(args, 0), px = real_arg(args, 1), py = real_arg(args, 2);
         result = first_tile(
             [&](const RTile& t) { return t.depth == depth && tile_contains(t, px, py, false); });
     },
     3},
    {"tile_layer_delete_at",
     [](HANDLER_PARAMETERS) {
         // Every tile at the depth containing the point is deleted, not only the first one.
         const double depth = real_arg(args, 0), px = real_arg(args, 1), py = real_arg(args, 2);
         delete_tiles(
             [&](const RTile& t) { return t.depth == depth && tile_contains(t, px, py, false); });
     },
     3},
    {"tile_layer_depth",
     [](HANDLER_PARAMETERS) {
         // Argument 0 is the old depth and argument 1 the new one; every tile at the old depth is
         // moved to the new.
         const double depth = real_arg(args, 1);
         for_layer(real_arg(args, 0), [&](RTile& t) { t.depth = depth; });
     },
     2},
};

} // namespace

// The room table is registered first and the tile table second.
void register_room_functions() {
    register_functions(kRoomFunctions);
    register_functions(kTileFunctions);
}
