#include "runner/resources/sprite_list.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/surfaces.h"
#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/resources/resource_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <memory>

using namespace resource_args;

namespace {

constexpr const char* kNoSprite = "Trying to draw non-existing sprite.";

// A sprite made at run time is named after its slot.
int append_new_sprite(std::unique_ptr<CSprite> sprite) {
    CResourceList<CSprite>& list = sprites();
    int index = list.count();
    list.set(index, std::move(sprite), "__newsprite" + std::to_string(index));
    return index;
}

// Screen pixels are opaque: the alpha the back buffer holds is not part of the picture.
CBitmap32 screen_image(int x, int y, int w, int h, bool transparent, bool smooth) {
    CBitmap32 region = read_region_pixels(x, y, w, h);
    if (!region.exists()) return region;
    for (int i = 0; i < region.width() * region.height(); ++i)
        region.pixels()[i] |= 0xFF000000u;
    return CBitmap32::from_pixels(region.width(), region.height(), region.pixels(), transparent,
                                  smooth, false);
}

// Surface pixels keep their alpha; false (with the message) when the surface does not exist.
bool surface_image(int id, int x, int y, int w, int h, bool transparent, bool smooth,
                   CBitmap32& out) {
    if (!surface_exists(id)) {
        action_error("Trying to use non-existing surface.", false);
        return false;
    }
    CBitmap32 part = surface_read_pixels(id, x, y, w, h);
    if (part.exists())
        out = CBitmap32::from_pixels(part.width(), part.height(), part.pixels(), transparent,
                                     smooth, true);
    return true;
}

// The sprite to draw, or null after reporting that it does not exist.
CSprite* drawn_sprite(const RValue* args) {
    CSprite* s = sprite_get(int_arg(args, 0));
    if (!s) action_error(kNoSprite, false);
    return s;
}

// The texture of the sub-image a drawing call asks for, -1 when there is nothing to draw.
int drawn_texture(CSprite* s, CInstance* self, const RValue* args) {
    return s ? s->texture(subimage_arg(self, args, 1)) : -1;
}

// The getters: the field, or -1 for a sprite that does not exist.
template <typename Field> void get_field(RValue& result, const RValue* args, Field field) {
    const CSprite* s = sprite_get(int_arg(args, 0));
    result = s ? double(field(*s)) : -1.0;
}

#define SPRITE_GETTER(name, expr)                                                                  \
    {                                                                                              \
        name, RESOURCE_HANDLER {                                                                   \
            get_field(result, args, [](const CSprite& s) { return expr; });                        \
        }                                                                                          \
        , 1                                                                                        \
    }

bool load_into(CSprite& s, const RValue* args, int first, bool transparent, bool smooth,
               bool preload, bool keep_alpha) {
    // first: the file name; then imgnumb and precise; the origin comes last.
    const int last = keep_alpha ? first + 4 : first + 6;
    return s.load_from_file(file_arg(args, first), int_arg(args, first + 1),
                            bool_arg(args, first + 2), transparent, smooth, preload,
                            int_arg(args, last), int_arg(args, last + 1), keep_alpha);
}

int add_from_file(const RValue* args, bool transparent, bool smooth, bool preload,
                  bool keep_alpha) {
    auto s = std::make_unique<CSprite>();
    if (!load_into(*s, args, 0, transparent, smooth, preload, keep_alpha)) return -1;
    return append_new_sprite(std::move(s));
}

bool replace_from_file(const RValue* args, bool transparent, bool smooth, bool preload,
                       bool keep_alpha) {
    CSprite* s = sprite_get(int_arg(args, 0));
    if (!s) {
        action_error("Trying to replace non-existing sprite.", false);
        return false;
    }
    return load_into(*s, args, 1, transparent, smooth, preload, keep_alpha);
}

void merge_sprites(int into, int from) {
    CSprite* a = sprite_get(into);
    CSprite* b = sprite_get(from);
    if (!a) return action_error("Trying to merge to non-existing sprite.", false);
    if (!b) return action_error("Trying to merge from non-existing sprite.", false);
    if (a->m_images.empty()) {
        a->m_width = b->m_width;
        a->m_height = b->m_height;
    }
    // Copies first: a sprite may be merged with itself.
    std::vector<CBitmap32> images = b->m_images;
    for (CBitmap32& image : images) {
        image.resize(a->m_width, a->m_height);
        a->m_images.push_back(std::move(image));
    }
    a->make_textures();
    a->compute_bbox();
    a->build_masks();
}

void save_sprite(int index, int subimage, const std::string& file) {
    const CSprite* s = sprite_get(index);
    if (!s) return action_error("Trying to save non-existing sprite bitmap.", false);
    if (file.empty())
        return action_error("Trying to save sprite bitmap to empty image file name.", false);
    if (subimage < 0 || subimage >= s->count()) return;
    s->m_images[size_t(subimage)].save_bmp(file, 24); // a file that cannot be written is ignored
}

const RFunctionEntry kSpriteFunctions[] = {
    {"sprite_exists", RESOURCE_HANDLER{result = sprite_exists(int_arg(args, 0)) ? 1.0 : 0.0;
} // namespace
, 1
}
, {"sprite_get_name", RESOURCE_HANDLER{result = sprite_name(int_arg(args, 0));
}
, 1
}
, {"sprite_name", RESOURCE_HANDLER{result = sprite_name(int_arg(args, 0));
}
, 1
}
, SPRITE_GETTER("sprite_get_number", s.count()), SPRITE_GETTER("sprite_get_width", s.m_width),
    SPRITE_GETTER("sprite_get_height", s.m_height),
    SPRITE_GETTER("sprite_get_transparent", s.m_transparent),
    SPRITE_GETTER("sprite_get_smooth", s.m_smooth),
    SPRITE_GETTER("sprite_get_preload", s.m_preload),
    SPRITE_GETTER("sprite_get_xoffset", s.m_xorigin),
    SPRITE_GETTER("sprite_get_yoffset", s.m_yorigin),
    SPRITE_GETTER("sprite_get_bbox_mode", s.m_bbox_mode),
    SPRITE_GETTER("sprite_get_bbox_left", s.m_bbox_left),
    SPRITE_GETTER("sprite_get_bbox_right", s.m_bbox_right),
    SPRITE_GETTER("sprite_get_bbox_top", s.m_bbox_top),
    SPRITE_GETTER("sprite_get_bbox_bottom", s.m_bbox_bottom),
    SPRITE_GETTER("sprite_get_precise", s.m_precise),
    {"sprite_set_offset", RESOURCE_HANDLER{if (CSprite* s = sprite_get(int_arg(args, 0))){
                              s->m_xorigin = int_arg(args, 1);
s->m_yorigin = int_arg(args, 2);
}
}
, 3
}
, {"sprite_set_bbox_mode", RESOURCE_HANDLER{if (CSprite* s = sprite_get(int_arg(args, 0)))
                                                s->set_bbox_mode(int_arg(args, 1));
}
, 2
}
, {"sprite_set_bbox", RESOURCE_HANDLER{CSprite* s = sprite_get(int_arg(args, 0));
if (!s || s->m_bbox_mode != int(BBoxMode::manual)) return;
s->m_bbox_left = int_arg(args, 1);
s->m_bbox_top = int_arg(args, 2);
s->m_bbox_right = int_arg(args, 3);
s->m_bbox_bottom = int_arg(args, 4);
}
, 5
}
, {"sprite_set_precise", RESOURCE_HANDLER{if (CSprite* s = sprite_get(int_arg(args, 0)))
                                              s->set_precise(bool_arg(args, 1));
}
, 2
}
, {"sprite_set_alpha_from_sprite", RESOURCE_HANDLER{CSprite* s = sprite_get(int_arg(args, 0));
const CSprite* from = sprite_get(int_arg(args, 1));
if (s && from) s->set_alpha_from(*from);
}
, 2
}
, {"sprite_add",
   RESOURCE_HANDLER{result = add_from_file(args, bool_arg(args, 3), above_half(args, 4),
                                           above_half(args, 5), false);
}
, 8
}
, {"sprite_add_alpha",
   RESOURCE_HANDLER{result = add_from_file(args, true, false, above_half(args, 3), true);
}
, 6
}
, {"sprite_replace",
   RESOURCE_HANDLER{result = replace_from_file(args, bool_arg(args, 4), bool_arg(args, 5),
                                               bool_arg(args, 6), false)
                                 ? 1.0
                                 : 0.0;
}
, 9
}
, {"sprite_replace_alpha",
   RESOURCE_HANDLER{result =
                        replace_from_file(args, true, false, bool_arg(args, 4), true) ? 1.0 : 0.0;
}
, 7
}
, {"sprite_create_from_screen",
   RESOURCE_HANDLER{bool transparent = above_half(args, 5), smooth = above_half(args, 6);
auto s = std::make_unique<CSprite>();
s->create_from_image(screen_image(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2),
                                  int_arg(args, 3), transparent, smooth),
                     above_half(args, 4), transparent, smooth, above_half(args, 7),
                     int_arg(args, 8), int_arg(args, 9));
result = append_new_sprite(std::move(s));
}
, 10
}
, {"sprite_add_from_screen", RESOURCE_HANDLER{CSprite* s = sprite_get(int_arg(args, 0));
if (!s) return action_error("Trying to add to non-existing sprite.", false);
s->add_image(screen_image(int_arg(args, 1), int_arg(args, 2), int_arg(args, 3), int_arg(args, 4),
                          s->m_transparent, s->m_smooth));
}
, 5
}
, {"sprite_create_from_surface",
   RESOURCE_HANDLER{bool transparent = above_half(args, 6), smooth = above_half(args, 7);
CBitmap32 image;
if (!surface_image(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2), int_arg(args, 3),
                   int_arg(args, 4), transparent, smooth, image)) {
    result = -1.0;
    return;
}
auto s = std::make_unique<CSprite>();
s->create_from_image(std::move(image), above_half(args, 5), transparent, smooth,
                     above_half(args, 8), int_arg(args, 9), int_arg(args, 10));
result = append_new_sprite(std::move(s));
}
, 11
}
, {"sprite_add_from_surface", RESOURCE_HANDLER{CSprite* s = sprite_get(int_arg(args, 0));
if (!s) return action_error("Trying to add to non-existing sprite.", false);
CBitmap32 image;
if (surface_image(int_arg(args, 1), int_arg(args, 2), int_arg(args, 3), int_arg(args, 4),
                  int_arg(args, 5), s->m_transparent, s->m_smooth, image))
    s->add_image(std::move(image));
}
, 6
}
, {"sprite_delete", RESOURCE_HANDLER{int index = int_arg(args, 0);
CSprite* s = sprite_get(index);
if (!s) return action_error("Trying to delete non-existing sprite.", false);
s->free_textures();
sprites().remove(index);
result = 1.0;
}
, 1
}
, {"sprite_duplicate", RESOURCE_HANDLER{const CSprite* s = sprite_get(int_arg(args, 0));
if (!s) return action_error("Trying to duplicate non-existing sprite.", false);
auto copy = std::make_unique<CSprite>();
copy->assign(*s);
result = append_new_sprite(std::move(copy));
}
, 1
}
, {"sprite_assign", RESOURCE_HANDLER{int index = int_arg(args, 0);
const CSprite* from = sprite_get(int_arg(args, 1));
if (!from || index < 0 || index >= sprites().count())
    return action_error("Error assigning a sprite.", false);
if (!sprite_exists(index))
    sprites().set(index, std::make_unique<CSprite>(), "__newsprite" + std::to_string(index));
sprite_get(index)->assign(*from);
}
, 2
}
, {"sprite_merge", RESOURCE_HANDLER{merge_sprites(int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"sprite_save",
   RESOURCE_HANDLER{save_sprite(int_arg(args, 0), int_arg(args, 1), file_arg(args, 2));
}
, 3
}
, {"sprite_get_texture", RESOURCE_HANDLER{CSprite* s = sprite_get(int_arg(args, 0));
if (!s) return action_error("Trying to get texture from non-existing sprite.", false);
result = s->texture(subimage_arg(self, args, 1));
}
, 2
}
,
}
;

// The drawing functions: the image of sub-image subimg with the sprite's origin.
const RFunctionEntry kSpriteDrawFunctions[] = {
    {"draw_sprite", RESOURCE_HANDLER{CSprite* s = drawn_sprite(args);
if (int t = drawn_texture(s, self, args); t >= 0)
    draw_texture_simple(t, real_arg(args, 2) - s->m_xorigin, real_arg(args, 3) - s->m_yorigin);
}
, 4
}
, {"draw_sprite_ext", RESOURCE_HANDLER{CSprite* s = drawn_sprite(args);
if (int t = drawn_texture(s, self, args); t >= 0)
    draw_texture_transformed(t, int_arg(args, 7), real_arg(args, 8), real_arg(args, 2),
                             real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                             real_arg(args, 6), s->m_xorigin, s->m_yorigin);
}
, 9
}
, {"draw_sprite_stretched", RESOURCE_HANDLER{CSprite* s = drawn_sprite(args);
double w = real_arg(args, 4), h = real_arg(args, 5);
if (int t = drawn_texture(s, self, args);
    t >= 0 && w > 0 && h > 0 && s->m_width > 0 && s->m_height > 0)
    draw_texture_transformed(t, 0xFFFFFF, 1, real_arg(args, 2), real_arg(args, 3), w / s->m_width,
                             h / s->m_height, 0, 0, 0);
}
, 6
}
, {"draw_sprite_stretched_ext", RESOURCE_HANDLER{CSprite* s = drawn_sprite(args);
double w = real_arg(args, 4), h = real_arg(args, 5);
if (int t = drawn_texture(s, self, args);
    t >= 0 && w > 0 && h > 0 && s->m_width > 0 && s->m_height > 0)
    draw_texture_transformed(t, int_arg(args, 6), real_arg(args, 7), real_arg(args, 2),
                             real_arg(args, 3), w / s->m_width, h / s->m_height, 0, 0, 0);
}
, 8
}
, {"draw_sprite_part", RESOURCE_HANDLER{CSprite* s = drawn_sprite(args);
if (int t = drawn_texture(s, self, args); t >= 0)
    draw_texture_part(t, 0xFFFFFF, 1, real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
                      real_arg(args, 5), real_arg(args, 6), real_arg(args, 7), 1, 1, 0);
}
, 8
}
, {"draw_sprite_part_ext", RESOURCE_HANDLER{CSprite* s = drawn_sprite(args);
if (int t = drawn_texture(s, self, args); t >= 0)
    draw_texture_part(t, int_arg(args, 10), real_arg(args, 11), real_arg(args, 2),
                      real_arg(args, 3), real_arg(args, 4), real_arg(args, 5), real_arg(args, 6),
                      real_arg(args, 7), real_arg(args, 8), real_arg(args, 9), 0);
}
, 12
}
, {"draw_sprite_general", RESOURCE_HANDLER{CSprite* s = drawn_sprite(args);
if (int t = drawn_texture(s, self, args); t >= 0)
    draw_texture_general(t, int_arg(args, 11), int_arg(args, 12), int_arg(args, 13),
                         int_arg(args, 14), real_arg(args, 15), real_arg(args, 2),
                         real_arg(args, 3), real_arg(args, 4), real_arg(args, 5), real_arg(args, 6),
                         real_arg(args, 7), real_arg(args, 8), real_arg(args, 9),
                         real_arg(args, 10));
}
, 16
}
, {"draw_sprite_tiled", RESOURCE_HANDLER{CSprite* s = drawn_sprite(args);
if (int t = drawn_texture(s, self, args); t >= 0)
    draw_texture_tiled(t, true, true, 0xFFFFFF, 1, real_arg(args, 2), real_arg(args, 3), 1, 1,
                       s->m_xorigin, s->m_yorigin, 0, 0, draw_room_width(), draw_room_height());
}
, 4
}
, {"draw_sprite_tiled_ext", RESOURCE_HANDLER{CSprite* s = drawn_sprite(args);
if (int t = drawn_texture(s, self, args); t >= 0)
    draw_texture_tiled(t, true, true, int_arg(args, 6), real_arg(args, 7), real_arg(args, 2),
                       real_arg(args, 3), real_arg(args, 4), real_arg(args, 5), s->m_xorigin,
                       s->m_yorigin, 0, 0, draw_room_width(), draw_room_height());
}
, 8
}
,
}
;

} // namespace

CResourceList<CSprite>& sprites() {
    static CResourceList<CSprite> list;
    return list;
}

bool sprite_exists(int index) {
    return sprites().exists(index);
}
CSprite* sprite_get(int index) {
    return sprites().get(index);
}
const std::string& sprite_name(int index) {
    return sprites().name(index);
}
int find_sprite(std::string_view name) {
    return sprites().find(name);
}

void sprite_clear_all() {
    CResourceList<CSprite>& list = sprites();
    for (int i = 0; i < list.count(); ++i)
        if (CSprite* s = list.get(i)) s->free_textures();
    list.clear();
}

bool read_sprite_list(CStream& stream) {
    sprite_clear_all();
    // The slot count, read ahead: deleted slots at the end still belong to the list.
    const size_t start = stream.position();
    stream.skip(4);
    const int32_t count = stream.read_int();
    stream.seek(start);
    bool ok = read_resource_list(stream, kSpriteListVersion,
                                 [](CStream& s, int32_t index, std::string name) {
                                     auto sprite = std::make_unique<CSprite>();
                                     if (!sprite->read(s)) return false;
                                     sprites().set(index, std::move(sprite), std::move(name));
                                     return true;
                                 });
    // Every slot of a list that was read took at least four bytes, so count is that small.
    if (ok && count > sprites().count()) sprites().resize(count);
    return ok;
}

void write_sprite_list(CStream& stream) {
    const CResourceList<CSprite>& list = sprites();
    stream.write_int(kSpriteListVersion);
    stream.write_int(list.count());
    for (int i = 0; i < list.count(); ++i) {
        const CSprite* s = list.get(i);
        stream.write_bool(s != nullptr);
        if (!s) continue;
        stream.write_string(list.name(i));
        s->write(stream);
    }
}

void install_sprite_loader() {
    set_step_reader(LoadStep::sprites, read_sprite_list);
}

void prepare_sprites() {
    CResourceList<CSprite>& list = sprites();
    for (int i = 0; i < list.count(); ++i)
        if (CSprite* s = list.get(i)) s->make_textures();
}

void register_sprite_functions() {
    register_functions(kSpriteFunctions);
    register_functions(kSpriteDrawFunctions);
}
