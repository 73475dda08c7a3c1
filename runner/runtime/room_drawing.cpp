/*
 * Draws the running room and keeps its views and caption current. draw_room moves the followed
 * views and sorts instances and tiles by depth. It then sets viewport and projection for each
 * visible view, or once for the whole room when views are off, and calls draw_region. draw_region
 * paints the room colour and the back layers, then merges instances, tiles and particle systems
 * from deepest to shallowest, and ends with the foreground layers and the cursor sprite. Each part
 * gets its depth through draw_set_depth: 12000 for back layers, at most 11000 for the merged
 * items, -12000 for the foreground and -13000 for the cursor.
 */
#include "runner/runtime/room_drawing.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/three_d_mode.h"
#include "runner/particles/particle_drawing.h"
#include "runner/platform/window.h"
#include "runner/resources/background_list.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/room.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/game_control.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/step_loop.h"

#include <algorithm>
#include <cmath>

namespace {

// At or below this depth no particle system is left to draw.
constexpr double kNoParticles = -100000000;

// A rectangle in room coordinates: the area that tiled layers fill and that tiles are tested
// against.
struct RRegion {
    double left, top, right, bottom;
};

void draw_layers(const CRoom& room, const RRegion& r, bool foreground) {
    for (const CBack& b : room.m_backgrounds) {
        // Layers are drawn in list order. Untiled ones are drawn once at their place, tiled ones
        // across the whole region.
        if (!b.visible || b.foreground != foreground) continue;
        CBackground* image = background_get(b.background);
        if (!image) continue;
        const int texture = image->texture();
        if (texture < 0) continue;
        if (!b.htiled && !b.vtiled)
            draw_texture_transformed(texture, b.blend, b.alpha, b.x, b.y, b.xscale, b.yscale, 0, 0,
                                     0);
        else
            draw_texture_tiled(texture, b.htiled, b.vtiled, b.blend, b.alpha, b.x, b.y, b.xscale,
                               b.yscale, 0, 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

void draw_tile(const RTile& t, const RRegion& r) {
    // Capped at 11000 so a tile stays under the 12000 given to the back layers.
    draw_set_depth(std::min(t.depth, 11000.0));
    const double right = t.x + t.width * t.xscale, bottom = t.y + t.height * t.yscale;
    // With a negative scale the tile extends left or up: x 100, width 32 and xscale -1 give right
    // 68, so the span 68 to 100 is tested.
    const double left = std::min(t.x, right), top = std::min(t.y, bottom);
    if (std::max(t.x, right) < r.left || left > r.right || std::max(t.y, bottom) < r.top ||
        top > r.bottom)
        return;
    CBackground* image = background_get(t.background);
    if (!image) return;
    const int texture = image->texture();
    if (texture >= 0)
        draw_texture_part(texture, t.blend, t.alpha, t.left, t.top, t.width, t.height, t.x, t.y,
                          t.xscale, t.yscale, 0);
}

// The default drawing of an instance is its sprite; a draw event with actions replaces it.
void draw_instance(CInstance* inst) {
    draw_set_depth(std::min(inst->m_depth, 11000.0));
    // A draw event that is present replaces the sprite completely.
    if (const CEvent* e = find_event(inst->m_object_index, ev_draw, 0); e && e->present()) {
        perform_event(inst, inst, ev_draw, 0);
        return;
    }
    CSprite* sprite = sprite_get(inst->m_sprite_index);
    if (!sprite) return;
    // image_index is floored, so 2.7 shows frame 2.
    const int texture = sprite->texture(int(std::floor(inst->m_image_index)));
    if (texture < 0) return;
    // The plain draw is used only when every image setting has the listed value; any other value
    // goes through the transformed draw with the sprite origin.
    if (inst->m_image_xscale == 1 && inst->m_image_yscale == 1 && inst->m_image_angle == 0 &&
        inst->m_image_blend == 16777215 && inst->m_image_alpha == 1)
        draw_texture_simple(texture, inst->m_x - sprite->m_xorigin, inst->m_y - sprite->m_yorigin);
    else
        draw_texture_transformed(texture, inst->m_image_blend, inst->m_image_alpha, inst->m_x,
                                 inst->m_y, inst->m_image_xscale, inst->m_image_yscale,
                                 inst->m_image_angle, sprite->m_xorigin, sprite->m_yorigin);
}

void sort_tiles(std::vector<RTile>& tiles) {
    auto deeper = [](const RTile& a, const RTile& b) { return a.depth > b.depth; };
    // Tiles go deepest first. The stable sort keeps tiles of equal depth in list order, and an
    // already sorted list is left alone.
    if (!std::is_sorted(tiles.begin(), tiles.end(), deeper))
        std::stable_sort(tiles.begin(), tiles.end(), deeper);
}

// The instance the view follows: an instance id, or the first of an object's family.
CInstance* followed(int target) {
    // Numbers from kFirstInstanceId up are instance ids and smaller ones are objects; destroyed
    // instances are never followed.
    if (target >= kFirstInstanceId) {
        for (CInstance* inst : instance_lists().active)
            if (inst->m_id == target && !inst->m_destroyed) return inst;
        return nullptr;
    }
    for (CInstance* inst : instance_lists().family_of(target))
        if (!inst->m_destroyed) return inst;
    return nullptr;
}

// One axis of a followed view: the new edge for position p.
int follow_axis(int p, int edge, int size, int border, int limit, int room_size) {
    int e;
    // Example with size 640, border 64 and edge 0: p 600 gives 536, past the edge, and since 640 <
    // 664 the edge moves to 24, keeping 64 pixels right of p. p 300 keeps the edge at 0. A border
    // of half the size or more centres p instead.
    if (2 * border < size) {
        e = p - border;
        if (e >= edge) e = edge + size < p + border ? p + border - size : edge;
    } else {
        e = p - size / 2;
    }
    e = std::max(e, 0);
    // This comes after the 0 floor, so a room narrower than the view gives a negative edge: room
    // 500 and view 640 give -140.
    if (e + size > room_size) e = room_size - size;
    // A limit of 0 or more caps the move in one call, so with limit 10 the 24 above becomes 10; a
    // negative limit lets the view jump.
    if (limit >= 0) e = std::clamp(e, edge - limit, edge + limit);
    return e;
}

void map_view(int v, const CView& view) {
    RViewMapping& m = view_mapping(v);
    m.used = view.visible;
    m.view_x = view.xview;
    m.view_y = view.yview;
    m.view_width = view.wview;
    m.view_height = view.hview;
    m.port_x = view.xport;
    m.port_y = view.yport;
    m.port_width = view.wport;
    m.port_height = view.hport;
    m.angle = view.angle;
}

} // namespace

void move_views() {
    CRoom* room = running_room();
    // Every mapping starts unused, so with no room or views disabled, none is left over from an
    // earlier call.
    for (int v = 0; v < kViewMappings && v < kRoomViews; ++v)
        view_mapping(v).used = false;
    if (!room || !room->m_views_enabled) return;
    for (int v = 0; v < kRoomViews; ++v) {
        CView& view = room->m_views[size_t(v)];
        if (!view.visible || view.object < 0) continue;
        CInstance* inst = followed(view.object);
        if (!inst) continue;
        view.xview = follow_axis(int(std::nearbyint(inst->m_x)), view.xview, view.wview,
                                 view.hborder, view.hspeed, room->m_width);
        view.yview = follow_axis(int(std::nearbyint(inst->m_y)), view.yview, view.hview,
                                 view.vborder, view.vspeed, room->m_height);
    }
    // Mappings are written after every view has moved, so they hold this frame's positions.
    for (int v = 0; v < kRoomViews; ++v)
        if (room->m_views[size_t(v)].visible) map_view(v, room->m_views[size_t(v)]);
}

void draw_region(double left, double top, double right, double bottom) {
    CRoom* room = running_room();
    if (!room) return;
    const RRegion r{left, top, right, bottom};
    three_d_begin_view();
    if (room->m_show_colour) {
        if (room->m_views_enabled) {
            // Clearing reaches the whole target; a view paints only its own part.
            const uint32_t c = vertex_color(room->m_colour, 1);
            draw_rectangle(left, top, right, bottom, c, c, c, c, false);
        } else {
            draw_clear(room->m_colour);
        }
    }
    draw_set_depth(12000);
    draw_layers(*room, r, false);

    auto& active = instance_lists().active;
    auto& tiles = room->m_tiles;
    size_t i = 0, t = 0;
    // The highest particle depth, or kNoParticles or below when no system is left.
    double p = particle_highest_depth();
    // Deepest first, by the order of sort_by_depth and sort_tiles: an instance or tile goes only
    // when deeper than p, so particles go first at equal depth. Example: tile 10, particles 5,
    // instance 0 draw as tile, particles, instance. The loop ends once both lists are used up and
    // p has fallen to kNoParticles.
    while (i < active.size() || t < tiles.size() || p > kNoParticles) {
        // Destroyed and invisible entries are passed over before any depth is compared.
        if (i < active.size() && (active[i]->m_destroyed || !active[i]->m_visible)) {
            ++i;
        } else if (t < tiles.size() && !tiles[t].visible) {
            ++t;
        } else if ((i < active.size() && p < active[i]->m_depth) ||
                   (t < tiles.size() && p < tiles[t].depth) || p <= kNoParticles) {
            // Between an instance and a tile, the deeper one goes first; at equal depth the
            // instance does.
            if (i >= active.size() || (t < tiles.size() && active[i]->m_depth < tiles[t].depth)) {
                draw_tile(tiles[t], r);
                ++t;
            } else {
                draw_instance(active[i]);
                ++i;
            }
        } else {
            draw_set_depth(std::min(p, 11000.0));
            particle_systems_draw_at_depth(p);
            p = particle_next_depth_below(p);
        }
    }
    draw_set_depth(-12000);
    draw_layers(*room, r, true);

    draw_set_depth(-13000);
    const int32_t cursor = game_state().cursor_sprite;
    if (CSprite* sprite = sprite_get(cursor)) {
        int mx = 0, my = 0, rx = 0, ry = 0;
        // Without a window the mouse is taken as 0, 0; the point is then mapped through the region
        // and the views into room coordinates.
        if (platform::Window* w = attached_window()) w->get_mouse(&mx, &my);
        window_to_region(mx, my, rx, ry);
        int x = 0, y = 0;
        region_to_room_through_views(rx, ry, x, y);
        const int texture = sprite->texture(run_state().cursor_counter);
        if (texture >= 0)
            draw_texture_simple(texture, x - sprite->m_xorigin, y - sprite->m_yorigin);
    }
}

std::string room_caption(const CRoom& room) {
    const RCaptionState& c = caption_state();
    const RGameState& g = game_state();
    std::string caption = room.m_caption;
    // The score shows only once it is assigned or above 0. Lives always show when enabled, and
    // health is rounded to a whole number.
    if (c.show_score && (c.show_score_assigned || g.score > 0))
        caption += " " + c.caption_score + std::to_string(g.score);
    if (c.show_lives) caption += " " + c.caption_lives + std::to_string(g.lives);
    if (c.show_health)
        caption += " " + c.caption_health + std::to_string(int64_t(std::nearbyint(g.health)));
    return caption;
}

void draw_room() {
    CRoom* room = running_room();
    if (!room) return;
    // Views move and lists are sorted before anything is drawn, so every view draws the final
    // order and positions of the frame.
    move_views();
    sort_by_depth();
    sort_tiles(room->m_tiles);
    if (room->m_views_enabled) {
        // The whole target is cleared first because the views' ports need not cover it.
        draw_clear(window_state().color);
        for (int v = 0; v < kRoomViews; ++v) {
            // Both indices are set even for an invisible view, before it is skipped.
            view_current() = v;
            drawing_view() = v;
            const CView& view = room->m_views[size_t(v)];
            if (!view.visible) continue;
            set_viewport(view.xport, view.yport, view.wport, view.hport);
            set_view_projection(view.xview, view.yview, view.wview, view.hview, view.angle);
            // A turned view draws a wider region: wider by half its height on the left and right,
            // and by half its width above and below. A 640 by 480 view at 0, 0 covers -240 to 880
            // and -320 to 800, so tiles and tiled layers around it are drawn too.
            if (std::fabs(view.angle) < 0.01)
                draw_region(view.xview, view.yview, view.xview + view.wview,
                            view.yview + view.hview);
            else
                draw_region(view.xview - view.hview / 2, view.yview - view.wview / 2,
                            view.xview + view.wview + view.hview / 2,
                            view.yview + view.hview + view.wview / 2);
        }
        // Viewport and projection return to the whole device after the views.
        set_viewport(0, 0, device_width(), device_height());
        set_view_projection(0, 0, device_width(), device_height(), 0);
    } else {
        view_current() = 0;
        drawing_view() = -1;
        // Without views the room is drawn at its own size, with drawing_view -1.
        set_viewport(0, 0, room->m_width, room->m_height);
        set_view_projection(0, 0, room->m_width, room->m_height, 0);
        draw_region(0, 0, room->m_width, room->m_height);
    }
    drawing_view() = -1;
    // The caption is rebuilt on every draw.
    if (platform::Window* w = attached_window()) w->set_caption(room_caption(*room));
    view_current() = 0;
}

void scroll_backgrounds() {
    CRoom* room = running_room();
    if (!room) return;
    for (CBack& b : room->m_backgrounds) {
        // Each call moves every layer by its speeds once.
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}
