/*
 * Reads and writes room records and manages a room's instances and tiles. A record holds the
 * caption and settings, then up to eight background layers and up to eight views, then counted
 * instance and tile records. Copying is deep: each instance is rebuilt from the source's with its
 * id, and the tile lookup cache is dropped. New instances and tiles take their ids from the shared
 * counters of the room list. find_tile remembers the last position it found, so repeated lookups
 * of one tile skip the scan.
 */
#include "runner/resources/room.h"

#include "runner/loading/stream.h"
#include "runner/resources/background_list.h"
#include "runner/resources/room_list.h"

namespace {

void read_back(CStream& s, const CRoom& room, CBack& b) {
    b = CBack{};
    b.visible = s.read_bool();
    b.foreground = s.read_bool();
    b.background = s.read_int();
    b.x = s.read_int();
    b.y = s.read_int();
    b.htiled = s.read_bool();
    b.vtiled = s.read_bool();
    b.hspeed = s.read_int();
    b.vspeed = s.read_int();
    b.stretch = s.read_bool();
    // The stretch scale is worked out here, not stored. It needs the room's size, which is read
    // before the layers, and a background that is already loaded. A 320-wide background in a
    // 640-wide room gives xscale 2, while a missing background or a zero size leaves the scale at
    // 1.
    const CBackground* image = b.stretch ? background_get(b.background) : nullptr;
    if (image && image->m_width > 0) b.xscale = double(room.m_width) / image->m_width;
    if (image && image->m_height > 0) b.yscale = double(room.m_height) / image->m_height;
}

void write_back(CStream& s, const CBack& b) {
    s.write_bool(b.visible);
    s.write_bool(b.foreground);
    s.write_int(b.background);
    // Positions and speeds are doubles in memory but ints in the record, so they are written
    // rounded. Scales, blend and alpha are not written; on reading they come back as defaults or
    // as stretch scales.
    s.write_int(round_to_int(b.x));
    s.write_int(round_to_int(b.y));
    s.write_bool(b.htiled);
    s.write_bool(b.vtiled);
    s.write_int(round_to_int(b.hspeed));
    s.write_int(round_to_int(b.vspeed));
    s.write_bool(b.stretch);
}

void read_view(CStream& s, CView& v) {
    v = CView{};
    v.visible = s.read_bool();
    for (int32_t* field : {&v.xview, &v.yview, &v.wview, &v.hview, &v.xport, &v.yport, &v.wport,
                           &v.hport, &v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.object})
        *field = s.read_int();
}

void write_view(CStream& s, const CView& v) {
    s.write_bool(v.visible);
    for (int32_t field : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport,
                          v.hborder, v.vborder, v.hspeed, v.vspeed, v.object})
        s.write_int(field);
}

// A count stored before records of at least min_bytes each: more than the data can hold is
// damage, found before anything is allocated.
int32_t read_count(CStream& s, size_t min_bytes) {
    const int32_t count = s.read_int();
    // Dividing the remaining bytes avoids overflowing count * min_bytes. With 150 bytes left and
    // 20-byte records, a count of 10 is more than 7 and throws. A negative count reads as 0.
    if (count > 0 && size_t(count) > s.remaining() / min_bytes) throw StreamError("room count");
    return std::max(count, 0);
}

} // namespace

CRoom& CRoom::operator=(const CRoom& source) {
    copy_from(source);
    return *this;
}

bool CRoom::read(CStream& s) {
    *this = CRoom{};
    if (s.read_int() != kRoomVersion) return false;
    m_caption = s.read_string();
    m_width = s.read_int();
    m_height = s.read_int();
    m_speed = s.read_int();
    m_persistent = s.read_bool();
    m_colour = s.read_int();
    m_show_colour = s.read_bool();
    m_code = s.read_string();
    const int32_t backgrounds = s.read_int();
    // The count bounds the fixed array; layers after it keep their defaults.
    if (backgrounds < 0 || backgrounds > kRoomBackgrounds) return false;
    for (int32_t i = 0; i < backgrounds; ++i)
        read_back(s, *this, m_backgrounds[size_t(i)]);
    m_views_enabled = s.read_bool();
    const int32_t views = s.read_int();
    if (views < 0 || views > kRoomViews) return false;
    for (int32_t i = 0; i < views; ++i)
        read_view(s, m_views[size_t(i)]);
    // 20 is the least size of an instance record (four ints and a string); 36 is the size of a
    // tile record (nine ints).
    const int32_t instances = read_count(s, 20);
    for (int32_t i = 0; i < instances; ++i) {
        const int32_t x = s.read_int(), y = s.read_int();
        const int32_t object = s.read_int(), id = s.read_int();
        auto& instance = m_instances.emplace_back(std::make_unique<CInstance>(id, x, y, object));
        instance->m_creation_code = s.read_string();
    }
    const int32_t tiles = read_count(s, 36);
    m_tiles.resize(size_t(tiles));
    for (RTile& t : m_tiles) {
        t.x = s.read_int();
        t.y = s.read_int();
        t.background = s.read_int();
        t.left = s.read_int();
        t.top = s.read_int();
        t.width = s.read_int();
        t.height = s.read_int();
        t.depth = s.read_int();
        t.id = s.read_int();
    }
    return true;
}

void CRoom::write(CStream& s) const {
    s.write_int(kRoomVersion);
    s.write_string(m_caption);
    s.write_int(m_width);
    s.write_int(m_height);
    s.write_int(m_speed);
    s.write_bool(m_persistent);
    s.write_int(m_colour);
    s.write_bool(m_show_colour);
    s.write_string(m_code);
    // All eight layers and all eight views are always written, so a record read with fewer is
    // written back with the defaults filled in.
    s.write_int(kRoomBackgrounds);
    for (const CBack& b : m_backgrounds)
        write_back(s, b);
    s.write_bool(m_views_enabled);
    s.write_int(kRoomViews);
    for (const CView& v : m_views)
        write_view(s, v);
    s.write_int(int32_t(m_instances.size()));
    for (const auto& instance : m_instances) {
        s.write_int(round_to_int(instance->m_x));
        s.write_int(round_to_int(instance->m_y));
        s.write_int(instance->m_object_index);
        s.write_int(instance->m_id);
        s.write_string(instance->m_creation_code);
    }
    s.write_int(int32_t(m_tiles.size()));
    for (const RTile& t : m_tiles) {
        for (int32_t field : {round_to_int(t.x), round_to_int(t.y), t.background, t.left, t.top,
                              t.width, t.height, round_to_int(t.depth), t.id})
            s.write_int(field);
    }
}

void CRoom::copy_from(const CRoom& source) {
    // This guard is needed because clearing this room's instance lists first would destroy the
    // source.
    if (&source == this) return; // a copy of itself is itself
    m_caption = source.m_caption;
    m_width = source.m_width;
    m_height = source.m_height;
    m_speed = source.m_speed;
    m_persistent = source.m_persistent;
    m_colour = source.m_colour;
    m_show_colour = source.m_show_colour;
    m_code = source.m_code;
    m_backgrounds = source.m_backgrounds;
    m_views_enabled = source.m_views_enabled;
    m_views = source.m_views;
    auto copy_instances = [](const auto& from, auto& to) {
        to.clear();
        for (const auto& instance : from)
            to.push_back(std::make_unique<CInstance>(*instance));
    };
    copy_instances(source.m_instances, m_instances);
    // Each instance is a new object built from the source's, ids included, so the two rooms share
    // no instance.
    copy_instances(source.m_deactivated, m_deactivated);
    m_tiles = source.m_tiles;
    // The cached position belonged to the old tile list, so it is dropped.
    m_last_found_tile = -1;
}

CInstance* CRoom::add_instance(int object, double x, double y) {
    // The counter holds the last id given out, so at N the instance gets N+1 and the counter stays
    // at N+1.
    const int32_t id = ++last_instance_id();
    return m_instances.emplace_back(std::make_unique<CInstance>(id, x, y, object)).get();
}

void CRoom::clear_instances() {
    m_instances.clear();
    m_deactivated.clear();
}

int CRoom::add_tile(RTile tile) {
    tile.id = ++last_tile_id();
    m_tiles.push_back(tile);
    // Caching the new position lets a find_tile for the id just returned succeed without a scan.
    m_last_found_tile = int(m_tiles.size()) - 1;
    return m_last_found_tile;
}

int CRoom::find_tile(int id) {
    const int count = int(m_tiles.size());
    // The cache is checked for range as well as id, because tiles may have been removed since it
    // was set.
    if (m_last_found_tile >= 0 && m_last_found_tile < count &&
        m_tiles[size_t(m_last_found_tile)].id == id)
        return m_last_found_tile;
    for (int i = 0; i < count; ++i)
        if (m_tiles[size_t(i)].id == id) return m_last_found_tile = i;
    return -1;
}

void CRoom::delete_tile(int position) {
    if (position < 0 || position >= int(m_tiles.size())) return;
    m_tiles.erase(m_tiles.begin() + position);
    // Later tiles move down one place, so the cached position may now point at another tile.
    m_last_found_tile = -1;
}
