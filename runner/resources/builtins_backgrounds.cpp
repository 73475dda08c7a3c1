// The background functions of the scripting language: background_*, draw_background* and
// background_get_texture.
#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/surfaces.h"
#include "runner/resources/background_list.h"
#include "runner/resources/resource_fields.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <memory>

namespace {

// Builds a new background around the image and appends it with append_new. The index that
// append_new returns is the value every create function hands back to the script.
int append_image(CBitmap32 image, bool transparent, bool smooth, bool preload) {
    auto b = std::make_unique<CBackground>();
    b->set_image(std::move(image), transparent, smooth, preload);
    return backgrounds().append_new(std::move(b));
}

// Filled backgrounds keep the size asked for, so one of size 0 draws nothing when stretched,
// although its image has at least one pixel.
int append_filled(CBitmap32 image, int width, int height, bool preload) {
    // set_image is called with transparent and smooth off. The width and height are then written
    // back to the values that were asked for, and draw_background_stretched reads these stored
    // values before it divides by them.
    int index = append_image(std::move(image), false, false, preload);
    backgrounds().get(index)->m_width = width;
    backgrounds().get(index)->m_height = height;
    return index;
}

// The background to draw: its texture, or -1 after reporting that it does not exist.
int drawn_texture(const RValue* args, CBackground** out = nullptr) {
    // action_error is called with false and the function goes on, so every caller must test for
    // the -1 before drawing. When out is given it is set even on failure, to null.
    CBackground* b = background_get(int_arg(args, 0));
    if (!b) action_error("Trying to draw non-existing background.", false);
    if (out) *out = b;
    return b ? b->texture() : -1;
}

int add_from_file(const std::string& file, bool transparent, bool smooth, bool preload,
                  bool keep_alpha) {
    // The background is built off the list and is appended only after load_from_file succeeds. A
    // failed load therefore leaves no new slot, and the script receives -1.
    auto b = std::make_unique<CBackground>();
    if (!b->load_from_file(file, transparent, smooth, preload, keep_alpha)) return -1;
    return backgrounds().append_new(std::move(b));
}

bool replace_from_file(int index, const std::string& file, bool transparent, bool smooth,
                       bool preload, bool keep_alpha) {
    // The file is loaded into the existing background, so its index and name stay the same. The
    // bool from load_from_file becomes the script's result.
    CBackground* b = background_get(index);
    if (!b) {
        action_error("Trying to replace non-existing background.", false);
        return false;
    }
    return b->load_from_file(file, transparent, smooth, preload, keep_alpha);
}

// Each failed check reports and returns without writing. A background whose image does not exist
// is skipped with no report.
void save_background(int index, const std::string& file) {
    const CBackground* b = background_get(index);
    if (!b) return action_error("Trying to save non-existing background bitmap.", false);
    if (file.empty())
        return action_error("Trying to save background bitmap to empty image file name.", false);
    if (b->m_image.exists())
        b->m_image.save_bmp(file, 24); // a file that cannot be written is ignored
}

// Each entry holds the script name, the handler and the number of arguments it reads.
// background_get_name and background_name are two names for the same lookup. Each FIELD_GETTER
// reads one CBackground member through background_get.
const RFunctionEntry kBackgroundFunctions[] = {
    {"background_exists",
     [](HANDLER_PARAMETERS) { set_bool(result, background_exists(int_arg(args, 0))); }, 1},
    {"background_get_name", [](HANDLER_PARAMETERS) { result = background_name(int_arg(args, 0)); },
     1},
    {"background_name", [](HANDLER_PARAMETERS) { result = background_name(int_arg(args, 0)); }, 1},
    FIELD_GETTER("background_get_width", background_get, &CBackground::m_width),
    FIELD_GETTER("background_get_height", background_get, &CBackground::m_height),
    FIELD_GETTER("background_get_transparent", background_get, &CBackground::m_transparent),
    FIELD_GETTER("background_get_smooth", background_get, &CBackground::m_smooth),
    FIELD_GETTER("background_get_preload", background_get, &CBackground::m_preload),
    {"background_set_alpha_from_background",
     [](HANDLER_PARAMETERS) {
         // When either index names no background, nothing changes and nothing is reported.
         CBackground* b = background_get(int_arg(args, 0));
         const CBackground* from = background_get(int_arg(args, 1));
         if (b && from) b->set_alpha_from(*from);
     },
     2},
    {"background_create_from_screen",
     [](HANDLER_PARAMETERS) {
         // The arguments are x, y, width, height, then three flags read with above_half.
         // background_add reads two of its flags with bool_arg instead.
         bool transparent = above_half(args, 4), smooth = above_half(args, 5);
         CBitmap32 region = read_region_pixels(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2),
                                               int_arg(args, 3));
         // Screen pixels are opaque: the alpha the back buffer holds is not part of the picture.
         for (int i = 0; i < region.width() * region.height(); ++i)
             region.pixels()[i] |= 0xFF000000u;
         // from_pixels rebuilds only a region that exists, with false as the last argument where
         // the surface version passes true. An empty region is appended as it is.
         if (region.exists())
             region = CBitmap32::from_pixels(region.width(), region.height(), region.pixels(),
                                             transparent, smooth, false);
         // A background is appended even when the region holds no pixels, so the script still
         // receives a new index.
         result = append_image(std::move(region), transparent, smooth, above_half(args, 6));
     },
     7},
    {"background_create_from_surface",
     [](HANDLER_PARAMETERS) {
         // Unlike the screen version, a missing surface returns -1 and adds no background.
         int id = int_arg(args, 0);
         if (!surface_exists(id)) {
             action_error("Trying to use non-existing surface.", false);
             result = -1.0;
             return;
         }
         bool transparent = above_half(args, 5), smooth = above_half(args, 6);
         CBitmap32 part = surface_read_pixels(id, int_arg(args, 1), int_arg(args, 2),
                                              int_arg(args, 3), int_arg(args, 4));
         // The surface version passes true as the last argument of from_pixels, where the screen
         // version passes false.
         if (part.exists())
             part = CBitmap32::from_pixels(part.width(), part.height(), part.pixels(), transparent,
                                           smooth, true);
         result = append_image(std::move(part), transparent, smooth, above_half(args, 7));
     },
     8},
    {"background_create_color",
     [](HANDLER_PARAMETERS) {
         // w and h go both to the solid fill and to the size stored by append_filled. Argument 2
         // is passed to CBitmap32::solid as the fill.
         int w = int_arg(args, 0), h = int_arg(args, 1);
         result =
             append_filled(CBitmap32::solid(w, h, int_arg(args, 2)), w, h, above_half(args, 3));
     },
     4},
    {"background_create_gradient",
     [](HANDLER_PARAMETERS) {
         // Arguments 2 to 4 go to CBitmap32::gradient, and the requested size is stored as in
         // background_create_color.
         int w = int_arg(args, 0), h = int_arg(args, 1);
         result = append_filled(
             CBitmap32::gradient(w, h, int_arg(args, 2), int_arg(args, 3), int_arg(args, 4)), w, h,
             above_half(args, 5));
     },
     6},
    {"background_add",
     [](HANDLER_PARAMETERS) {
         // The file path is read with file_arg, the transparent and smooth flags with bool_arg,
         // and preload with above_half. keep_alpha is off.
         result = add_from_file(file_arg(args, 0), bool_arg(args, 1), bool_arg(args, 2),
                                above_half(args, 3), false);
     },
     4},
    {"background_add_alpha",
     [](HANDLER_PARAMETERS) {
         // The alpha form fixes transparent on and smooth off and loads with keep_alpha. Only the
         // file and preload come from the script.
         result = add_from_file(file_arg(args, 0), true, false, above_half(args, 1), true);
     },
     2},
    {"background_replace",
     [](HANDLER_PARAMETERS) {
         // The result is true only when the background existed and the file loaded.
         set_bool(result, replace_from_file(int_arg(args, 0), file_arg(args, 1), bool_arg(args, 2),
                                            bool_arg(args, 3), bool_arg(args, 4), false));
     },
     5},
    {"background_replace_alpha",
     [](HANDLER_PARAMETERS) {
         set_bool(result, replace_from_file(int_arg(args, 0), file_arg(args, 1), true, false,
                                            bool_arg(args, 2), true));
     },
     3},
    {"background_delete",
     [](HANDLER_PARAMETERS) {
         // Existence is checked first, so remove only ever receives an occupied index. The result
         // is 1 on success and stays unset after the error.
         int index = int_arg(args, 0);
         if (!background_exists(index))
             return action_error("Trying to delete non-existing background.", false);
         backgrounds().remove(index); // frees its texture
         result = 1.0;
     },
     1},
    {"background_duplicate",
     [](HANDLER_PARAMETERS) {
         // The copy is a fresh background filled by assign and appended, so it gets a new index
         // and the source is left unchanged.
         const CBackground* b = background_get(int_arg(args, 0));
         if (!b) return action_error("Trying to duplicate non-existing background.", false);
         auto copy = std::make_unique<CBackground>();
         copy->assign(*b);
         result = backgrounds().append_new(std::move(copy));
     },
     1},
    {"background_assign",
     [](HANDLER_PARAMETERS) {
         // The target must lie inside the list's current count; an index past the end is reported
         // rather than growing the list. An empty slot inside the list is first filled with a
         // blank background named by new_name.
         int index = int_arg(args, 0);
         const CBackground* from = background_get(int_arg(args, 1));
         if (!from || index < 0 || index >= backgrounds().count())
             return action_error("Error assigning a background.", false);
         if (!background_exists(index))
             backgrounds().set(index, std::make_unique<CBackground>(),
                               backgrounds().new_name(index));
         // background_get is non-null here, because the slot was either occupied or was just set.
         background_get(index)->assign(*from);
     },
     2},
    {"background_save",
     [](HANDLER_PARAMETERS) { save_background(int_arg(args, 0), file_arg(args, 1)); }, 2},
    {"background_get_texture",
     [](HANDLER_PARAMETERS) {
         // For a missing background the error is reported and result is left as it was.
         CBackground* b = background_get(int_arg(args, 0));
         if (!b) return action_error("Trying to get texture from non-existing background.", false);
         result = b->texture();
     },
     1},
};

// The drawing functions: backgrounds have no origin, (x, y) is the top-left corner.
const RFunctionEntry kBackgroundDrawFunctions[] = {
    {"draw_background",
     [](HANDLER_PARAMETERS) {
         // The arguments are index, x and y, drawn at unit scale. The draw is skipped when
         // drawn_texture reported a missing background.
         if (int t = drawn_texture(args); t >= 0)
             draw_texture_simple(t, real_arg(args, 1), real_arg(args, 2));
     },
     3},
    {"draw_background_ext",
     [](HANDLER_PARAMETERS) {
         // Script arguments 6 and 7 are passed ahead of arguments 1 to 5, so the script's order
         // differs from draw_texture_transformed's.
         if (int t = drawn_texture(args); t >= 0)
             draw_texture_transformed(t, int_arg(args, 6), real_arg(args, 7), real_arg(args, 1),
                                      real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
                                      real_arg(args, 5), 0, 0);
     },
     8},
    {"draw_background_stretched",
     [](HANDLER_PARAMETERS) {
         // The scale is the asked size over the stored size. For example, a 32 by 16 background
         // stretched to 64 by 64 draws at scale 2 by 4. A non-positive asked size or a stored size
         // of 0 draws nothing, which also keeps the division from using 0.
         CBackground* b = nullptr;
         int t = drawn_texture(args, &b);
         double w = real_arg(args, 3), h = real_arg(args, 4);
         if (t >= 0 && w > 0 && h > 0 && b->m_width > 0 && b->m_height > 0)
             draw_texture_transformed(t, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2),
                                      w / b->m_width, h / b->m_height, 0, 0, 0);
     },
     5},
    {"draw_background_stretched_ext",
     [](HANDLER_PARAMETERS) {
         // This is the same as draw_background_stretched, except that arguments 5 and 6 replace
         // the fixed 0xFFFFFF and 1.
         CBackground* b = nullptr;
         int t = drawn_texture(args, &b);
         double w = real_arg(args, 3), h = real_arg(args, 4);
         if (t >= 0 && w > 0 && h > 0 && b->m_width > 0 && b->m_height > 0)
             draw_texture_transformed(t, int_arg(args, 5), real_arg(args, 6), real_arg(args, 1),
                                      real_arg(args, 2), w / b->m_width, h / b->m_height, 0, 0, 0);
     },
     7},
    {"draw_background_part",
     [](HANDLER_PARAMETERS) {
         // Arguments 1 to 6 go to draw_texture_part in order, followed by 1 and 1 where
         // draw_background_part_ext passes arguments 7 and 8.
         if (int t = drawn_texture(args); t >= 0)
             draw_texture_part(t, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2),
                               real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                               real_arg(args, 6), 1, 1, 0);
     },
     7},
    {"draw_background_part_ext",
     [](HANDLER_PARAMETERS) {
         // Arguments 9 and 10 come first, then 1 to 8 in order.
         if (int t = drawn_texture(args); t >= 0)
             draw_texture_part(t, int_arg(args, 9), real_arg(args, 10), real_arg(args, 1),
                               real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
                               real_arg(args, 5), real_arg(args, 6), real_arg(args, 7),
                               real_arg(args, 8), 0);
     },
     11},
    {"draw_background_general",
     [](HANDLER_PARAMETERS) {
         // Arguments 10 to 14 are passed first, four as integers and one as a real, then arguments
         // 1 to 9 in order.
         if (int t = drawn_texture(args); t >= 0)
             draw_texture_general(t, int_arg(args, 10), int_arg(args, 11), int_arg(args, 12),
                                  int_arg(args, 13), real_arg(args, 14), real_arg(args, 1),
                                  real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
                                  real_arg(args, 5), real_arg(args, 6), real_arg(args, 7),
                                  real_arg(args, 8), real_arg(args, 9));
     },
     15},
    {"draw_background_tiled",
     [](HANDLER_PARAMETERS) {
         // The texture is tiled in both directions at unit scale from (x, y), over an area sized
         // by draw_room_width and draw_room_height.
         if (int t = drawn_texture(args); t >= 0)
             draw_texture_tiled(t, true, true, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2), 1,
                                1, 0, 0, 0, 0, draw_room_width(), draw_room_height());
     },
     3},
    {"draw_background_tiled_ext",
     [](HANDLER_PARAMETERS) {
         // This is the same as draw_background_tiled, with arguments 3 and 4 as the scale and
         // arguments 5 and 6 in place of 0xFFFFFF and 1.
         if (int t = drawn_texture(args); t >= 0)
             draw_texture_tiled(t, true, true, int_arg(args, 5), real_arg(args, 6),
                                real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                                real_arg(args, 4), 0, 0, 0, 0, draw_room_width(),
                                draw_room_height());
     },
     7},
};

} // namespace

// The general table is registered first and the drawing table second.
void register_background_functions() {
    register_functions(kBackgroundFunctions);
    register_functions(kBackgroundDrawFunctions);
}
