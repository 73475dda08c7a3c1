/*
 * Rooms are read from and dumped to one JSON file per room in the project's rooms folder.
 * read_rooms clears the room list and reserves its slots, and read_room fills each CRoom field by
 * field through Fields. Instances and tiles that give no id keep 0 until assign_ids runs after
 * every room is in the list. assign_ids numbers them above the highest id any room gives.
 * dump_rooms goes the other way through room_json, which trims trailing default layers and views.
 */
#include "tools/tamberlo/project_room.h"

#include "runner/resources/room_list.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/project_object.h"
#include "tools/tamberlo/resource_files.h"

#include <algorithm>

using nlohmann::json;
namespace fs = std::filesystem;
using namespace project_files;
using namespace project_ref;

namespace {

// Each field missing from a layer entry takes the fixed fallback given here, with -1 meaning no
// background. Layers that are absent from the array keep whatever the new CRoom holds.
void read_layer(Fields& f, CBack& b) {
    b.visible = f.take_bool("visible", false);
    b.foreground = f.take_bool("foreground", false);
    b.background = take_ref(f, "background", kBackgrounds, -1);
    b.x = f.take_int("x", 0);
    b.y = f.take_int("y", 0);
    b.htiled = f.take_bool("htiled", true);
    b.vtiled = f.take_bool("vtiled", true);
    b.hspeed = f.take_int("hspeed", 0);
    b.vspeed = f.take_int("vspeed", 0);
    b.stretch = f.take_bool("stretch", false);
}

// This is the inverse of read_layer with the same field names. Position and speeds pass through
// round_to_int, so non-whole values are written rounded.
json layer_json(const CBack& b) {
    return {{"visible", b.visible},
            {"foreground", b.foreground},
            {"background", ref_json(b.background, kBackgrounds)},
            {"x", round_to_int(b.x)},
            {"y", round_to_int(b.y)},
            {"htiled", b.htiled},
            {"vtiled", b.vtiled},
            {"hspeed", round_to_int(b.hspeed)},
            {"vspeed", round_to_int(b.vspeed)},
            {"stretch", b.stretch}};
}

// The int fields of a view in their stored order with their names in the project.
const std::pair<const char*, int32_t CView::*> kViewInts[] = {
    {"xview", &CView::xview},     {"yview", &CView::yview},   {"wview", &CView::wview},
    {"hview", &CView::hview},     {"xport", &CView::xport},   {"yport", &CView::yport},
    {"wport", &CView::wport},     {"hport", &CView::hport},   {"hborder", &CView::hborder},
    {"vborder", &CView::vborder}, {"hspeed", &CView::hspeed}, {"vspeed", &CView::vspeed},
};

// Unlike the layer fields, each int field missing here keeps the value the view already holds,
// because v.*member is its own fallback.
void read_view(Fields& f, CView& v) {
    v.visible = f.take_bool("visible", false);
    for (const auto& [name, member] : kViewInts)
        v.*member = f.take_int(name, v.*member);
    // The "follow" field is stored in v.object; it is -1 when absent.
    v.object = take_ref(f, "follow", kObjects, -1);
}

// The view ints are written unrounded, in kViewInts order, so the file lists them in stored order.
json view_json(const CView& v) {
    json out = {{"visible", v.visible}};
    for (const auto& [name, member] : kViewInts)
        out[name] = v.*member;
    out["follow"] = ref_json(v.object, kObjects);
    return out;
}

// Layers and views are written up to the last one that differs from the defaults.
template <typename T, size_t N, typename ToJson>
json leading_json(const std::array<T, N>& items, ToJson to_json) {
    // Only trailing defaults are dropped, so indices stay in place. For example, with 8 views
    // where only views 0 and 2 differ from CView{}, count stops at 3 and the default view 1 is
    // still written.
    size_t count = N;
    while (count > 0 && items[count - 1] == T{})
        --count;
    json out = json::array();
    for (size_t i = 0; i < count; ++i)
        out.push_back(to_json(items[i]));
    return out;
}

// Ids not given in the project: 0 until every room is read.
// Instance ids are unique in the whole game: the rooms read so far and this one.
bool instance_id_taken(const CRoom& room, int id) {
    auto in_room = [id](const CRoom& r) {
        return std::any_of(r.m_instances.begin(), r.m_instances.end(),
                           [id](const auto& in) { return in->m_id == id; });
    };
    // This room is searched first because it is not in the room list yet. Then every room already
    // set is searched; slots reserved but not yet filled are null and skipped.
    if (in_room(room)) return true;
    for (int i = 0; i < room_count(); ++i)
        if (const CRoom* r = room_get(i); r && in_room(*r)) return true;
    return false;
}

void read_room(const ResourceFile& file, CRoom& r) {
    Fields f(file.fields);
    f.take("name"); // taken when the slot was filled
    r.m_caption = f.take_string("caption", "");
    r.m_width = f.take_int("width", 640);
    r.m_height = f.take_int("height", 480);
    r.m_speed = f.take_int("speed", 30);
    r.m_persistent = f.take_bool("persistent", false);
    r.m_colour = f.take_int("colour", 0x00C0C0C0);
    r.m_show_colour = f.take_bool("show_colour", true);
    r.m_code = take_code(f, file.path);
    // The index is checked before m_backgrounds[i] is touched, so an extra entry becomes an error
    // rather than a write beyond the fixed array. The views below do the same.
    take_array(f, "backgrounds", [&](Fields& layer, size_t i) {
        if (i >= size_t(kRoomBackgrounds))
            throw FieldError{"", "a room has at most 8 background layers"};
        read_layer(layer, r.m_backgrounds[i]);
    });
    r.m_views_enabled = f.take_bool("views_enabled", false);
    take_array(f, "views", [&](Fields& view, size_t i) {
        if (i >= size_t(kRoomViews)) throw FieldError{"", "a room has at most 8 views"};
        read_view(view, r.m_views[i]);
    });
    take_array(f, "instances", [&](Fields& in, size_t) {
        const int object = take_ref(in, "object", kObjects, -1);
        const int x = in.take_int("x", 0), y = in.take_int("y", 0);
        // has() must be asked before take_int, because 0 is both the fallback and the mark for an
        // id that was not given. A given id must be positive and unused in this or any earlier
        // room, while a missing id waits for assign_ids.
        const bool given = in.has("id");
        const int id = in.take_int("id", 0);
        if (given && id <= 0) throw FieldError{"id", "must be above 0"};
        if (given && instance_id_taken(r, id))
            throw FieldError{"id", std::to_string(id) + " is already the id of another instance"};
        auto& instance = r.m_instances.emplace_back(std::make_unique<CInstance>(id, x, y, object));
        instance->m_creation_code = take_code(in, file.path);
    });
    take_array(f, "tiles", [&](Fields& in, size_t) {
        RTile& t = r.m_tiles.emplace_back();
        t.background = take_ref(in, "background", kBackgrounds, -1);
        t.x = in.take_int("x", 0);
        t.y = in.take_int("y", 0);
        t.left = in.take_int("left", 0);
        t.top = in.take_int("top", 0);
        t.width = in.take_int("width", 0);
        t.height = in.take_int("height", 0);
        t.depth = in.take_int("depth", 0);
        // A given tile id must be positive; 0 marks the tile for assign_ids, as with instances.
        const bool given = in.has("id");
        t.id = in.take_int("id", 0);
        if (given && t.id <= 0) throw FieldError{"id", "must be above 0"};
    });
    // Any field left untaken counts as unknown, which is why even "name" is taken above.
    f.finish();
}

json room_json(int index, const CRoom& r) {
    json instances = json::array();
    // Ids are always written, including those handed out by assign_ids, so a dumped project reads
    // back with the same ids.
    for (const auto& in : r.m_instances)
        instances.push_back({{"object", ref_json(in->m_object_index, kObjects)},
                             {"x", round_to_int(in->m_x)},
                             {"y", round_to_int(in->m_y)},
                             {"id", in->m_id},
                             {"code", in->m_creation_code}});
    json tiles = json::array();
    for (const RTile& t : r.m_tiles)
        tiles.push_back({{"background", ref_json(t.background, kBackgrounds)},
                         {"x", round_to_int(t.x)},
                         {"y", round_to_int(t.y)},
                         {"left", t.left},
                         {"top", t.top},
                         {"width", t.width},
                         {"height", t.height},
                         {"depth", round_to_int(t.depth)},
                         {"id", t.id}});
    return {{"index", index},
            {"name", room_name(index)},
            {"caption", r.m_caption},
            {"width", r.m_width},
            {"height", r.m_height},
            {"speed", r.m_speed},
            {"persistent", r.m_persistent},
            {"colour", r.m_colour},
            {"show_colour", r.m_show_colour},
            {"code", r.m_code},
            {"backgrounds", leading_json(r.m_backgrounds, layer_json)},
            {"views_enabled", r.m_views_enabled},
            {"views", leading_json(r.m_views, view_json)},
            {"instances", instances},
            {"tiles", tiles}};
}

// Hands out the ids the project left open, above every id it gave, in room and list order;
// the counters end at the last id given out.
void assign_ids() {
    // The counters start from their current values, and the first pass raises them to the highest
    // id any room gives. Only then does the second pass number the zeros, so no given id later in
    // the list is reused. For example, instance ids 5, 0, 3 become 5, 6, 3 with the counter ending
    // at 6.
    int32_t& instance_id = last_instance_id();
    int32_t& tile_id = last_tile_id();
    for (int i = 0; i < room_count(); ++i) {
        if (const CRoom* r = room_get(i)) {
            for (const auto& in : r->m_instances)
                instance_id = std::max(instance_id, in->m_id);
            for (const RTile& t : r->m_tiles)
                tile_id = std::max(tile_id, t.id);
        }
    }
    for (int i = 0; i < room_count(); ++i) {
        if (CRoom* r = room_get(i)) {
            for (auto& in : r->m_instances)
                if (in->m_id == 0) in->m_id = ++instance_id;
            for (RTile& t : r->m_tiles)
                if (t.id == 0) t.id = ++tile_id;
        }
    }
}

} // namespace

bool read_rooms(const fs::path& project, std::string& error) {
    // Clearing first means instance_id_taken sees only this project's rooms. reserve places an
    // empty entry in the last slot so the list spans every slot before any room is placed.
    room_list_clear();
    const auto reserve = [](int slots) {
        if (slots > 0) room_set(slots - 1, nullptr, {});
    };
    const bool read =
        read_resource_folder(project / "rooms", error, reserve, [](const ResourceFile& file) {
            auto room = std::make_unique<CRoom>();
            read_room(file, *room);
            // A second Fields over the same JSON takes the name, because read_room only discards
            // it.
            Fields names(file.fields);
            room_set(file.index, std::move(room), take_resource_name(names, file.stem));
        });
    if (!read) return false;
    // This runs only after a successful read, since it needs every given id from every room.
    assign_ids();
    return true;
}

void write_rooms(CStream& out) {
    write_room_list(out);
}

bool dump_rooms(const fs::path& project, std::string& error) {
    // The resource's JSON holds its index and its name already.
    const auto describe = [](int i, const std::string&, json& j) {
        // Assigning j replaces the whole object; room_get(i) is dereferenced directly.
        j = room_json(i, *room_get(i));
        return true;
    };
    return dump_resource_folder(
        project / "rooms", room_count(), room_name, [](int i) { return room_get(i) != nullptr; },
        describe, error);
}
