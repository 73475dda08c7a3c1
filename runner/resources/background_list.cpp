#include "runner/resources/background_list.h"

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

// A background made at run time is named after its slot.
int append_new_background(std::unique_ptr<CBackground> background) {
    CResourceList<CBackground>& list = backgrounds();
    int index = list.count();
    list.set(index, std::move(background), "__newbackground" + std::to_string(index));
    return index;
}

int append_image(CBitmap32 image, bool transparent, bool smooth, bool preload) {
    auto b = std::make_unique<CBackground>();
    b->set_image(std::move(image), transparent, smooth, preload);
    return append_new_background(std::move(b));
}

// Filled backgrounds keep the size asked for, so one of size 0 draws nothing when stretched,
// although its image has at least one pixel.
int append_filled(CBitmap32 image, int width, int height, bool preload) {
    int index = append_image(std::move(image), false, false, preload);
    backgrounds().get(index)->m_width = width;
    backgrounds().get(index)->m_height = height;
    return index;
}

// The background to draw: its texture, or -1 after reporting that it does not exist.
int drawn_texture(const RValue* args, CBackground** out = nullptr) {
    CBackground* b = background_get(int_arg(args, 0));
    if (!b) action_error("Trying to draw non-existing background.", false);
    if (out) *out = b;
    return b ? b->texture() : -1;
}

template <typename Field> void get_field(RValue& result, const RValue* args, Field field) {
    const CBackground* b = background_get(int_arg(args, 0));
    result = b ? double(field(*b)) : -1.0;
}

#define BACKGROUND_GETTER(name, expr)                                                              \
    {                                                                                              \
        name, RESOURCE_HANDLER {                                                                   \
            get_field(result, args, [](const CBackground& b) { return expr; });                    \
        }                                                                                          \
        , 1                                                                                        \
    }

int add_from_file(const std::string& file, bool transparent, bool smooth, bool preload,
                  bool keep_alpha) {
    auto b = std::make_unique<CBackground>();
    if (!b->load_from_file(file, transparent, smooth, preload, keep_alpha)) return -1;
    return append_new_background(std::move(b));
}

bool replace_from_file(int index, const std::string& file, bool transparent, bool smooth,
                       bool preload, bool keep_alpha) {
    CBackground* b = background_get(index);
    if (!b) {
        action_error("Trying to replace non-existing background.", false);
        return false;
    }
    return b->load_from_file(file, transparent, smooth, preload, keep_alpha);
}

void save_background(int index, const std::string& file) {
    const CBackground* b = background_get(index);
    if (!b) return action_error("Trying to save non-existing background bitmap.", false);
    if (file.empty())
        return action_error("Trying to save background bitmap to empty image file name.", false);
    if (b->m_image.exists())
        b->m_image.save_bmp(file, 24); // a file that cannot be written is ignored
}

const RFunctionEntry kBackgroundFunctions[] = {
    {"background_exists", RESOURCE_HANDLER{result = background_exists(int_arg(args, 0)) ? 1.0 : 0.0;
} // namespace
, 1
}
, {"background_get_name", RESOURCE_HANDLER{result = background_name(int_arg(args, 0));
}
, 1
}
, {"background_name", RESOURCE_HANDLER{result = background_name(int_arg(args, 0));
}
, 1
}
, BACKGROUND_GETTER("background_get_width", b.m_width),
    BACKGROUND_GETTER("background_get_height", b.m_height),
    BACKGROUND_GETTER("background_get_transparent", b.m_transparent),
    BACKGROUND_GETTER("background_get_smooth", b.m_smooth),
    BACKGROUND_GETTER("background_get_preload", b.m_preload),
    {"background_set_alpha_from_background",
     RESOURCE_HANDLER{CBackground* b = background_get(int_arg(args, 0));
const CBackground* from = background_get(int_arg(args, 1));
if (b && from) b->set_alpha_from(*from);
}
, 2
}
, {"background_create_from_screen",
   RESOURCE_HANDLER{bool transparent = above_half(args, 4), smooth = above_half(args, 5);
CBitmap32 region =
    read_region_pixels(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2), int_arg(args, 3));
// Screen pixels are opaque: the alpha the back buffer holds is not part of the picture.
for (int i = 0; i < region.width() * region.height(); ++i)
    region.pixels()[i] |= 0xFF000000u;
if (region.exists())
    region = CBitmap32::from_pixels(region.width(), region.height(), region.pixels(), transparent,
                                    smooth, false);
result = append_image(std::move(region), transparent, smooth, above_half(args, 6));
}
, 7
}
, {"background_create_from_surface", RESOURCE_HANDLER{int id = int_arg(args, 0);
if (!surface_exists(id)) {
    action_error("Trying to use non-existing surface.", false);
    result = -1.0;
    return;
}
bool transparent = above_half(args, 5), smooth = above_half(args, 6);
CBitmap32 part =
    surface_read_pixels(id, int_arg(args, 1), int_arg(args, 2), int_arg(args, 3), int_arg(args, 4));
if (part.exists())
    part = CBitmap32::from_pixels(part.width(), part.height(), part.pixels(), transparent, smooth,
                                  true);
result = append_image(std::move(part), transparent, smooth, above_half(args, 7));
}
, 8
}
, {"background_create_color", RESOURCE_HANDLER{int w = int_arg(args, 0), h = int_arg(args, 1);
result = append_filled(CBitmap32::solid(w, h, int_arg(args, 2)), w, h, above_half(args, 3));
}
, 4
}
, {"background_create_gradient", RESOURCE_HANDLER{int w = int_arg(args, 0), h = int_arg(args, 1);
result =
    append_filled(CBitmap32::gradient(w, h, int_arg(args, 2), int_arg(args, 3), int_arg(args, 4)),
                  w, h, above_half(args, 5));
}
, 6
}
, {"background_add",
   RESOURCE_HANDLER{result = add_from_file(file_arg(args, 0), bool_arg(args, 1), bool_arg(args, 2),
                                           above_half(args, 3), false);
}
, 4
}
, {"background_add_alpha", RESOURCE_HANDLER{result = add_from_file(file_arg(args, 0), true, false,
                                                                   above_half(args, 1), true);
}
, 2
}
, {"background_replace",
   RESOURCE_HANDLER{result =
                        replace_from_file(int_arg(args, 0), file_arg(args, 1), bool_arg(args, 2),
                                          bool_arg(args, 3), bool_arg(args, 4), false)
                            ? 1.0
                            : 0.0;
}
, 5
}
, {"background_replace_alpha",
   RESOURCE_HANDLER{result = replace_from_file(int_arg(args, 0), file_arg(args, 1), true, false,
                                               bool_arg(args, 2), true)
                                 ? 1.0
                                 : 0.0;
}
, 3
}
, {"background_delete", RESOURCE_HANDLER{int index = int_arg(args, 0);
CBackground* b = background_get(index);
if (!b) return action_error("Trying to delete non-existing background.", false);
b->free_texture();
backgrounds().remove(index);
result = 1.0;
}
, 1
}
, {"background_duplicate", RESOURCE_HANDLER{const CBackground* b = background_get(int_arg(args, 0));
if (!b) return action_error("Trying to duplicate non-existing background.", false);
auto copy = std::make_unique<CBackground>();
copy->assign(*b);
result = append_new_background(std::move(copy));
}
, 1
}
, {"background_assign", RESOURCE_HANDLER{int index = int_arg(args, 0);
const CBackground* from = background_get(int_arg(args, 1));
if (!from || index < 0 || index >= backgrounds().count())
    return action_error("Error assigning a background.", false);
if (!background_exists(index))
    backgrounds().set(index, std::make_unique<CBackground>(),
                      "__newbackground" + std::to_string(index));
background_get(index)->assign(*from);
}
, 2
}
, {"background_save", RESOURCE_HANDLER{save_background(int_arg(args, 0), file_arg(args, 1));
}
, 2
}
, {"background_get_texture", RESOURCE_HANDLER{CBackground* b = background_get(int_arg(args, 0));
if (!b) return action_error("Trying to get texture from non-existing background.", false);
result = b->texture();
}
, 1
}
,
}
;

// The drawing functions: backgrounds have no origin, (x, y) is the top-left corner.
const RFunctionEntry kBackgroundDrawFunctions[] = {
    {"draw_background",
     RESOURCE_HANDLER{if (int t = drawn_texture(args); t >= 0)
                          draw_texture_simple(t, real_arg(args, 1), real_arg(args, 2));
}
, 3
}
, {"draw_background_ext",
   RESOURCE_HANDLER{if (int t = drawn_texture(args); t >= 0) draw_texture_transformed(
       t, int_arg(args, 6), real_arg(args, 7), real_arg(args, 1), real_arg(args, 2),
       real_arg(args, 3), real_arg(args, 4), real_arg(args, 5), 0, 0);
}
, 8
}
, {"draw_background_stretched", RESOURCE_HANDLER{CBackground* b = nullptr;
int t = drawn_texture(args, &b);
double w = real_arg(args, 3), h = real_arg(args, 4);
if (t >= 0 && w > 0 && h > 0 && b->m_width > 0 && b->m_height > 0)
    draw_texture_transformed(t, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2), w / b->m_width,
                             h / b->m_height, 0, 0, 0);
}
, 5
}
, {"draw_background_stretched_ext", RESOURCE_HANDLER{CBackground* b = nullptr;
int t = drawn_texture(args, &b);
double w = real_arg(args, 3), h = real_arg(args, 4);
if (t >= 0 && w > 0 && h > 0 && b->m_width > 0 && b->m_height > 0)
    draw_texture_transformed(t, int_arg(args, 5), real_arg(args, 6), real_arg(args, 1),
                             real_arg(args, 2), w / b->m_width, h / b->m_height, 0, 0, 0);
}
, 7
}
, {"draw_background_part",
   RESOURCE_HANDLER{if (int t = drawn_texture(args); t >= 0) draw_texture_part(
       t, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2), real_arg(args, 3), real_arg(args, 4),
       real_arg(args, 5), real_arg(args, 6), 1, 1, 0);
}
, 7
}
, {"draw_background_part_ext",
   RESOURCE_HANDLER{if (int t = drawn_texture(args); t >= 0) draw_texture_part(
       t, int_arg(args, 9), real_arg(args, 10), real_arg(args, 1), real_arg(args, 2),
       real_arg(args, 3), real_arg(args, 4), real_arg(args, 5), real_arg(args, 6),
       real_arg(args, 7), real_arg(args, 8), 0);
}
, 11
}
, {"draw_background_general",
   RESOURCE_HANDLER{if (int t = drawn_texture(args); t >= 0) draw_texture_general(
       t, int_arg(args, 10), int_arg(args, 11), int_arg(args, 12), int_arg(args, 13),
       real_arg(args, 14), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
       real_arg(args, 4), real_arg(args, 5), real_arg(args, 6), real_arg(args, 7),
       real_arg(args, 8), real_arg(args, 9));
}
, 15
}
, {"draw_background_tiled",
   RESOURCE_HANDLER{if (int t = drawn_texture(args); t >= 0) draw_texture_tiled(
       t, true, true, 0xFFFFFF, 1, real_arg(args, 1), real_arg(args, 2), 1, 1, 0, 0, 0, 0,
       draw_room_width(), draw_room_height());
}
, 3
}
, {"draw_background_tiled_ext",
   RESOURCE_HANDLER{if (int t = drawn_texture(args); t >= 0) draw_texture_tiled(
       t, true, true, int_arg(args, 5), real_arg(args, 6), real_arg(args, 1), real_arg(args, 2),
       real_arg(args, 3), real_arg(args, 4), 0, 0, 0, 0, draw_room_width(), draw_room_height());
}
, 7
}
,
}
;

} // namespace

CResourceList<CBackground>& backgrounds() {
    static CResourceList<CBackground> list;
    return list;
}

bool background_exists(int index) {
    return backgrounds().exists(index);
}
CBackground* background_get(int index) {
    return backgrounds().get(index);
}
const std::string& background_name(int index) {
    return backgrounds().name(index);
}
int find_background(std::string_view name) {
    return backgrounds().find(name);
}

void background_clear_all() {
    CResourceList<CBackground>& list = backgrounds();
    for (int i = 0; i < list.count(); ++i)
        if (CBackground* b = list.get(i)) b->free_texture();
    list.clear();
}

bool read_background_list(CStream& stream) {
    background_clear_all();
    // The slot count, read ahead: deleted slots at the end still belong to the list.
    const size_t start = stream.position();
    stream.skip(4);
    const int32_t count = stream.read_int();
    stream.seek(start);
    bool ok = read_resource_list(
        stream, kBackgroundListVersion, [](CStream& s, int32_t index, std::string name) {
            auto background = std::make_unique<CBackground>();
            if (!background->read(s)) return false;
            backgrounds().set(index, std::move(background), std::move(name));
            return true;
        });
    // Every slot of a list that was read took at least four bytes, so count is that small.
    if (ok && count > backgrounds().count()) backgrounds().resize(count);
    return ok;
}

void write_background_list(CStream& stream) {
    const CResourceList<CBackground>& list = backgrounds();
    stream.write_int(kBackgroundListVersion);
    stream.write_int(list.count());
    for (int i = 0; i < list.count(); ++i) {
        const CBackground* b = list.get(i);
        stream.write_bool(b != nullptr);
        if (!b) continue;
        stream.write_string(list.name(i));
        b->write(stream);
    }
}

void install_background_loader() {
    set_step_reader(LoadStep::backgrounds, read_background_list);
}

void prepare_backgrounds() {
    CResourceList<CBackground>& list = backgrounds();
    for (int i = 0; i < list.count(); ++i)
        if (CBackground* b = list.get(i)) b->make_texture();
}

void register_background_functions() {
    register_functions(kBackgroundFunctions);
    register_functions(kBackgroundDrawFunctions);
}
