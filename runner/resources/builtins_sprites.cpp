// The sprite functions of the scripting language: sprite_*, draw_sprite* and sprite_get_texture.
#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/surfaces.h"
#include "runner/resources/resource_fields.h"
#include "runner/resources/sprite_list.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/instance.h"

#include <cmath>
#include <memory>

namespace {

constexpr const char* kNoSprite = "Trying to draw non-existing sprite.";

// The sub-image a drawing call asks for: a negative one means the calling instance's current
// image index, rounded down (0 without an instance).
int subimage_arg(const CInstance* self, const RValue* args, int i) {
    // Any sub-image of 0 or more is used exactly as given, even past the last image.
    int sub = int_arg(args, i);
    if (sub >= 0) return sub;
    if (!self) return 0;
    // Flooring rounds toward minus infinity, so 2.7 gives 2 and -0.5 gives -1.
    double f = std::floor(self->m_image_index);
    // This test is true both for NaN and for values at or below -2147483648, and f != f then sends
    // NaN to 0 and the rest to INT32_MIN.
    if (!(f > -2147483648.0)) return f != f ? 0 : INT32_MIN;
    // Values above the int range saturate, so 3e9 gives INT32_MAX instead of overflowing the cast.
    return f > 2147483647.0 ? INT32_MAX : int(f);
}

// Screen pixels are opaque: the alpha the back buffer holds is not part of the picture.
CBitmap32 screen_image(int x, int y, int w, int h, bool transparent, bool smooth) {
    // An empty region is handed back unchanged, so callers still build a sprite or image from it.
    CBitmap32 region = read_region_pixels(x, y, w, h);
    if (!region.exists()) return region;
    // ORing 0xFF000000 sets the top byte of every pixel, making each screen pixel fully opaque.
    for (int i = 0; i < region.width() * region.height(); ++i)
        region.pixels()[i] |= 0xFF000000u;
    // The last argument is false here and true for surface pixels, which is the only difference
    // between the two image sources.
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
    // A surface that exists but yields no pixels still returns true, leaving out as the caller
    // constructed it.
    CBitmap32 part = surface_read_pixels(id, x, y, w, h);
    if (part.exists())
        out = CBitmap32::from_pixels(part.width(), part.height(), part.pixels(), transparent,
                                     smooth, true);
    return true;
}

// The sprite to draw, or null after reporting that it does not exist.
CSprite* drawn_sprite(const RValue* args) {
    // The error is reported here once, and drawn_texture turns the null sprite into -1 so each
    // draw call skips drawing.
    CSprite* s = sprite_get(int_arg(args, 0));
    if (!s) action_error(kNoSprite, false);
    return s;
}

// The texture of the sub-image a drawing call asks for, -1 when there is nothing to draw.
int drawn_texture(CSprite* s, CInstance* self, const RValue* args) {
    // The sub-image goes through subimage_arg, so a negative argument 1 takes the calling
    // instance's image index.
    return s ? s->texture(subimage_arg(self, args, 1)) : -1;
}

// The getters: the field, or -1 for a sprite that does not exist.
#define SPRITE_GETTER(name, field)                                                                 \
    {                                                                                              \
        name, [](HANDLER_PARAMETERS) { get_field(result, sprite_get(int_arg(args, 0)), field); },  \
            1                                                                                      \
    }

// The origin index depends on the variant; sprite_add (first 0) reads file 0, imgnumb 1, precise
// 2, three flags at 3 to 5 and origin at 6 and 7, while sprite_add_alpha has only preload at 3 and
// origin at 4 and 5.
bool load_into(CSprite& s, const RValue* args, int first, bool transparent, bool smooth,
               bool preload, bool keep_alpha) {
    // first: the file name; then imgnumb and precise; the origin comes last.
    const int last = keep_alpha ? first + 4 : first + 6;
    // The flags come from the caller, not from args, so each script function chooses which
    // arguments feed them.
    return s.load_from_file(file_arg(args, first), int_arg(args, first + 1),
                            bool_arg(args, first + 2), transparent, smooth, preload,
                            int_arg(args, last), int_arg(args, last + 1), keep_alpha);
}

int add_from_file(const RValue* args, bool transparent, bool smooth, bool preload,
                  bool keep_alpha) {
    // The sprite is owned here until append_new, so a failed load frees it without touching the
    // sprite list.
    auto s = std::make_unique<CSprite>();
    if (!load_into(*s, args, 0, transparent, smooth, preload, keep_alpha)) return -1;
    return sprites().append_new(std::move(s));
}

bool replace_from_file(const RValue* args, bool transparent, bool smooth, bool preload,
                       bool keep_alpha) {
    // With first set to 1, argument 0 is the sprite index and every other argument moves up by
    // one: sprite_replace reads its origin at 7 and 8, and sprite_replace_alpha at 5 and 6.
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
    // The target is checked first, so when both are missing only the "merge to" error appears.
    if (!a) return action_error("Trying to merge to non-existing sprite.", false);
    if (!b) return action_error("Trying to merge from non-existing sprite.", false);
    // An empty target takes the source's size, so merging into a fresh sprite keeps the source
    // images at their own dimensions.
    if (a->m_images.empty()) {
        a->m_width = b->m_width;
        a->m_height = b->m_height;
    }
    // Copies first: a sprite may be merged with itself.
    std::vector<CBitmap32> images = b->m_images;
    for (CBitmap32& image : images) {
        // Every merged image is resized to the target's size; merging a 64x64 sprite into a 32x32
        // one adds 32x32 images.
        image.resize(a->m_width, a->m_height);
        a->m_images.push_back(std::move(image));
    }
    // After the image list changes, the textures, bounding box and masks are rebuilt in that
    // order.
    a->make_textures();
    a->compute_bbox();
    a->build_masks();
}

void save_sprite(int index, int subimage, const std::string& file) {
    const CSprite* s = sprite_get(index);
    if (!s) return action_error("Trying to save non-existing sprite bitmap.", false);
    if (file.empty())
        return action_error("Trying to save sprite bitmap to empty image file name.", false);
    // A sub-image outside 0..count()-1 returns silently, with no error unlike the missing-sprite
    // and empty-name cases.
    if (subimage < 0 || subimage >= s->count()) return;
    s->m_images[size_t(subimage)].save_bmp(file, 24); // a file that cannot be written is ignored
}

// These are the sprite property, creation and modification functions; the drawing functions are in
// kSpriteDrawFunctions below.
const RFunctionEntry kSpriteFunctions[] = {
    {"sprite_exists", [](HANDLER_PARAMETERS) { set_bool(result, sprite_exists(int_arg(args, 0))); },
     1},
    {"sprite_get_name", [](HANDLER_PARAMETERS) { result = sprite_name(int_arg(args, 0)); }, 1},
    {"sprite_name", [](HANDLER_PARAMETERS) { result = sprite_name(int_arg(args, 0)); }, 1},
    FIELD_GETTER("sprite_get_number", sprite_get, &CSprite::count),
    FIELD_GETTER("sprite_get_width", sprite_get, &CSprite::m_width),
    FIELD_GETTER("sprite_get_height", sprite_get, &CSprite::m_height),
    FIELD_GETTER("sprite_get_transparent", sprite_get, &CSprite::m_transparent),
    FIELD_GETTER("sprite_get_smooth", sprite_get, &CSprite::m_smooth),
    FIELD_GETTER("sprite_get_preload", sprite_get, &CSprite::m_preload),
    FIELD_GETTER("sprite_get_xoffset", sprite_get, &CSprite::m_xorigin),
    FIELD_GETTER("sprite_get_yoffset", sprite_get, &CSprite::m_yorigin),
    FIELD_GETTER("sprite_get_bbox_mode", sprite_get, &CSprite::m_bbox_mode),
    FIELD_GETTER("sprite_get_bbox_left", sprite_get, &CSprite::m_bbox_left),
    FIELD_GETTER("sprite_get_bbox_right", sprite_get, &CSprite::m_bbox_right),
    FIELD_GETTER("sprite_get_bbox_top", sprite_get, &CSprite::m_bbox_top),
    FIELD_GETTER("sprite_get_bbox_bottom", sprite_get, &CSprite::m_bbox_bottom),
    FIELD_GETTER("sprite_get_precise", sprite_get, &CSprite::m_precise),
    {"sprite_set_offset",
     [](HANDLER_PARAMETERS) {
         // A missing sprite is ignored with no error and no result.
         if (CSprite* s = sprite_get(int_arg(args, 0))) {
             s->m_xorigin = int_arg(args, 1);
             s->m_yorigin = int_arg(args, 2);
         }
     },
     3},
    {"sprite_set_bbox_mode",
     [](HANDLER_PARAMETERS) {
         if (CSprite* s = sprite_get(int_arg(args, 0))) s->set_bbox_mode(int_arg(args, 1));
     },
     2},
    {"sprite_set_bbox",
     [](HANDLER_PARAMETERS) {
         CSprite* s = sprite_get(int_arg(args, 0));
         // Manual box values are accepted only in the manual bounding-box mode; in any other mode
         // the call does nothing.
         if (!s || s->m_bbox_mode != int(BBoxMode::manual)) return;
         s->m_bbox_left = int_arg(args, 1);
         s->m_bbox_top = int_arg(args, 2);
         s->m_bbox_right = int_arg(args, 3);
         s->m_bbox_bottom = int_arg(args, 4);
     },
     5},
    {"sprite_set_precise",
     [](HANDLER_PARAMETERS) {
         if (CSprite* s = sprite_get(int_arg(args, 0))) s->set_precise(bool_arg(args, 1));
     },
     2},
    {"sprite_set_alpha_from_sprite",
     [](HANDLER_PARAMETERS) {
         CSprite* s = sprite_get(int_arg(args, 0));
         const CSprite* from = sprite_get(int_arg(args, 1));
         // Both sprites must exist; otherwise nothing changes and no error is reported.
         if (s && from) s->set_alpha_from(*from);
     },
     2},
    {"sprite_add",
     [](HANDLER_PARAMETERS) {
         // Transparency is read with bool_arg, while smooth and preload go through above_half, so
         // the same numeric argument can convert differently across these three flags.
         result = add_from_file(args, bool_arg(args, 3), above_half(args, 4), above_half(args, 5),
                                false);
     },
     8},
    {"sprite_add_alpha",
     [](HANDLER_PARAMETERS) {
         // The alpha variant always passes transparent true and smooth false, and only preload
         // comes from the arguments.
         result = add_from_file(args, true, false, above_half(args, 3), true);
     },
     6},
    {"sprite_replace",
     [](HANDLER_PARAMETERS) {
         // Unlike sprite_add, all three flags here go through bool_arg.
         set_bool(result, replace_from_file(args, bool_arg(args, 4), bool_arg(args, 5),
                                            bool_arg(args, 6), false));
     },
     9},
    {"sprite_replace_alpha",
     [](HANDLER_PARAMETERS) {
         set_bool(result, replace_from_file(args, true, false, bool_arg(args, 4), true));
     },
     7},
    {"sprite_create_from_screen",
     [](HANDLER_PARAMETERS) {
         // Arguments 0 to 3 give the screen region, 4 goes to create_from_image, 5 to 7 are flags
         // and 8 and 9 the origin.
         bool transparent = above_half(args, 5), smooth = above_half(args, 6);
         auto s = std::make_unique<CSprite>();
         s->create_from_image(screen_image(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2),
                                           int_arg(args, 3), transparent, smooth),
                              above_half(args, 4), transparent, smooth, above_half(args, 7),
                              int_arg(args, 8), int_arg(args, 9));
         // The sprite is appended and its index returned even when the screen read produced an
         // empty region.
         result = sprites().append_new(std::move(s));
     },
     10},
    {"sprite_add_from_screen",
     [](HANDLER_PARAMETERS) {
         CSprite* s = sprite_get(int_arg(args, 0));
         if (!s) return action_error("Trying to add to non-existing sprite.", false);
         // The added image is read with the target sprite's own transparent and smooth settings,
         // not with extra arguments.
         s->add_image(screen_image(int_arg(args, 1), int_arg(args, 2), int_arg(args, 3),
                                   int_arg(args, 4), s->m_transparent, s->m_smooth));
     },
     5},
    {"sprite_create_from_surface",
     [](HANDLER_PARAMETERS) {
         bool transparent = above_half(args, 6), smooth = above_half(args, 7);
         CBitmap32 image;
         if (!surface_image(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2), int_arg(args, 3),
                            int_arg(args, 4), transparent, smooth, image)) {
             // A missing surface gives -1, the same result as a failed sprite_add.
             result = -1.0;
             return;
         }
         auto s = std::make_unique<CSprite>();
         s->create_from_image(std::move(image), above_half(args, 5), transparent, smooth,
                              above_half(args, 8), int_arg(args, 9), int_arg(args, 10));
         result = sprites().append_new(std::move(s));
     },
     11},
    {"sprite_add_from_surface",
     [](HANDLER_PARAMETERS) {
         CSprite* s = sprite_get(int_arg(args, 0));
         if (!s) return action_error("Trying to add to non-existing sprite.", false);
         CBitmap32 image;
         // A missing surface adds nothing; a surface that exists but yields no pixels adds the
         // image as constructed here.
         if (surface_image(int_arg(args, 1), int_arg(args, 2), int_arg(args, 3), int_arg(args, 4),
                           int_arg(args, 5), s->m_transparent, s->m_smooth, image))
             s->add_image(std::move(image));
     },
     6},
    {"sprite_delete",
     [](HANDLER_PARAMETERS) {
         int index = int_arg(args, 0);
         if (!sprite_exists(index))
             return action_error("Trying to delete non-existing sprite.", false);
         sprites().remove(index); // frees its textures
         result = 1.0;
     },
     1},
    {"sprite_duplicate",
     [](HANDLER_PARAMETERS) {
         const CSprite* s = sprite_get(int_arg(args, 0));
         if (!s) return action_error("Trying to duplicate non-existing sprite.", false);
         auto copy = std::make_unique<CSprite>();
         // assign copies from the source into a fresh sprite, which is then appended under a new
         // index.
         copy->assign(*s);
         result = sprites().append_new(std::move(copy));
     },
     1},
    {"sprite_assign",
     [](HANDLER_PARAMETERS) {
         int index = int_arg(args, 0);
         const CSprite* from = sprite_get(int_arg(args, 1));
         // The target index must lie inside the list's current range; assign never grows the list.
         if (!from || index < 0 || index >= sprites().count())
             return action_error("Error assigning a sprite.", false);
         if (!sprite_exists(index))
             sprites().set(index, std::make_unique<CSprite>(), sprites().new_name(index));
         sprite_get(index)->assign(*from);
     },
     2},
    {"sprite_merge", [](HANDLER_PARAMETERS) { merge_sprites(int_arg(args, 0), int_arg(args, 1)); },
     2},
    {"sprite_save",
     [](HANDLER_PARAMETERS) { save_sprite(int_arg(args, 0), int_arg(args, 1), file_arg(args, 2)); },
     3},
    {"sprite_get_texture",
     [](HANDLER_PARAMETERS) {
         CSprite* s = sprite_get(int_arg(args, 0));
         if (!s) return action_error("Trying to get texture from non-existing sprite.", false);
         // The texture id comes straight from texture() for the resolved sub-image, with no check
         // of its own.
         result = s->texture(subimage_arg(self, args, 1));
     },
     2},
};

// The drawing functions: the image of sub-image subimg with the sprite's origin.
const RFunctionEntry kSpriteDrawFunctions[] = {
    {"draw_sprite",
     [](HANDLER_PARAMETERS) {
         // The origin is subtracted from the position, so a sprite with origin (16,16) drawn at
         // (100,50) starts its texture at (84,34).
         CSprite* s = drawn_sprite(args);
         if (int t = drawn_texture(s, self, args); t >= 0)
             draw_texture_simple(t, real_arg(args, 2) - s->m_xorigin,
                                 real_arg(args, 3) - s->m_yorigin);
     },
     4},
    {"draw_sprite_ext",
     [](HANDLER_PARAMETERS) {
         CSprite* s = drawn_sprite(args);
         // Arguments 7 and 8 are passed first, then arguments 2 to 6 in order, then the sprite
         // origin for draw_texture_transformed to apply.
         if (int t = drawn_texture(s, self, args); t >= 0)
             draw_texture_transformed(t, int_arg(args, 7), real_arg(args, 8), real_arg(args, 2),
                                      real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                                      real_arg(args, 6), s->m_xorigin, s->m_yorigin);
     },
     9},
    {"draw_sprite_stretched",
     [](HANDLER_PARAMETERS) {
         CSprite* s = drawn_sprite(args);
         double w = real_arg(args, 4), h = real_arg(args, 5);
         // The scale is the target size over the sprite size: a 32x16 sprite stretched to 64x64
         // uses 2 and 4. Non-positive sizes skip the draw and rule out division by zero, and the
         // origin is passed as 0, so the stretch starts at x,y.
         if (int t = drawn_texture(s, self, args);
             t >= 0 && w > 0 && h > 0 && s->m_width > 0 && s->m_height > 0)
             draw_texture_transformed(t, 0xFFFFFF, 1, real_arg(args, 2), real_arg(args, 3),
                                      w / s->m_width, h / s->m_height, 0, 0, 0);
     },
     6},
    {"draw_sprite_stretched_ext",
     [](HANDLER_PARAMETERS) {
         CSprite* s = drawn_sprite(args);
         double w = real_arg(args, 4), h = real_arg(args, 5);
         // Only arguments 6 and 7 differ from draw_sprite_stretched; they replace the fixed
         // 0xFFFFFF and 1.
         if (int t = drawn_texture(s, self, args);
             t >= 0 && w > 0 && h > 0 && s->m_width > 0 && s->m_height > 0)
             draw_texture_transformed(t, int_arg(args, 6), real_arg(args, 7), real_arg(args, 2),
                                      real_arg(args, 3), w / s->m_width, h / s->m_height, 0, 0, 0);
     },
     8},
    {"draw_sprite_part",
     [](HANDLER_PARAMETERS) {
         CSprite* s = drawn_sprite(args);
         // Arguments 2 to 7 go through in order with scales fixed at 1 and 0 as the last argument.
         if (int t = drawn_texture(s, self, args); t >= 0)
             draw_texture_part(t, 0xFFFFFF, 1, real_arg(args, 2), real_arg(args, 3),
                               real_arg(args, 4), real_arg(args, 5), real_arg(args, 6),
                               real_arg(args, 7), 1, 1, 0);
     },
     8},
    {"draw_sprite_part_ext",
     [](HANDLER_PARAMETERS) {
         CSprite* s = drawn_sprite(args);
         // Arguments 8 and 9 take the place of the fixed 1 and 1 of draw_sprite_part, and
         // arguments 10 and 11 the first two.
         if (int t = drawn_texture(s, self, args); t >= 0)
             draw_texture_part(t, int_arg(args, 10), real_arg(args, 11), real_arg(args, 2),
                               real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                               real_arg(args, 6), real_arg(args, 7), real_arg(args, 8),
                               real_arg(args, 9), 0);
     },
     12},
    {"draw_sprite_general",
     [](HANDLER_PARAMETERS) {
         CSprite* s = drawn_sprite(args);
         // Arguments 11 to 15 are passed before 2 to 10, so the script's argument order differs
         // from the call's parameter order.
         if (int t = drawn_texture(s, self, args); t >= 0)
             draw_texture_general(t, int_arg(args, 11), int_arg(args, 12), int_arg(args, 13),
                                  int_arg(args, 14), real_arg(args, 15), real_arg(args, 2),
                                  real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                                  real_arg(args, 6), real_arg(args, 7), real_arg(args, 8),
                                  real_arg(args, 9), real_arg(args, 10));
     },
     16},
    {"draw_sprite_tiled",
     [](HANDLER_PARAMETERS) {
         CSprite* s = drawn_sprite(args);
         // Tiling is requested on both axes over the rectangle from 0,0 to the room size given by
         // draw_room_width and draw_room_height, with the sprite origin passed as an offset.
         if (int t = drawn_texture(s, self, args); t >= 0)
             draw_texture_tiled(t, true, true, 0xFFFFFF, 1, real_arg(args, 2), real_arg(args, 3), 1,
                                1, s->m_xorigin, s->m_yorigin, 0, 0, draw_room_width(),
                                draw_room_height());
     },
     4},
    {"draw_sprite_tiled_ext",
     [](HANDLER_PARAMETERS) {
         CSprite* s = drawn_sprite(args);
         // This is the same tiled draw with arguments 4 and 5 in place of the fixed 1, 1, and 6
         // and 7 in place of 0xFFFFFF and 1.
         if (int t = drawn_texture(s, self, args); t >= 0)
             draw_texture_tiled(t, true, true, int_arg(args, 6), real_arg(args, 7),
                                real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
                                real_arg(args, 5), s->m_xorigin, s->m_yorigin, 0, 0,
                                draw_room_width(), draw_room_height());
     },
     8},
};

} // namespace

void register_sprite_functions() {
    // Both tables are registered by this one call, so registering this file adds the drawing
    // functions too.
    register_functions(kSpriteFunctions);
    register_functions(kSpriteDrawFunctions);
}
