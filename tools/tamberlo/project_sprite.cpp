/*
 * Sprites are read from and dumped to a JSON file per sprite with its flags, origin, size and
 * bounding box, plus PNG sub-images beside it. sprite_from_file takes the fields, loads the images
 * and checks that their sizes agree. It then computes or takes the bounding box and builds the
 * masks last. dump_sprites writes each sub-image as a PNG and sets color_key to false.
 */
#include "tools/tamberlo/project_sprite.h"

#include "runner/loading/stream.h"
#include "runner/resources/sprite_list.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/resource_files.h"

#include <stb_image_write.h>

#include <algorithm>

using nlohmann::json;
namespace fs = std::filesystem;

namespace project_image {

CBitmap32 read_picture(const fs::path& file, bool color_key, bool transparent, bool smooth) {
    // With a color key, transparency and smoothing come from the sprite's flags. Without one, both
    // are off and the last flag is set instead.
    if (color_key) return CBitmap32::from_file(file.string(), transparent, smooth, false);
    return CBitmap32::from_file(file.string(), false, false, true);
}

bool write_png(const CBitmap32& image, const fs::path& file) {
    // Pixels are packed with alpha in the top byte, then red, green and blue, and are unpacked
    // into the RGBA byte order that stbi_write_png takes. For example, 0x80FF0000 becomes FF 00 00
    // 80, and the row stride is width * 4.
    std::vector<uint8_t> rgba(size_t(image.width()) * size_t(image.height()) * 4);
    for (size_t i = 0; i < rgba.size() / 4; ++i) {
        uint32_t p = image.pixels()[i];
        rgba[i * 4] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    return stbi_write_png(file.string().c_str(), image.width(), image.height(), 4, rgba.data(),
                          image.width() * 4) != 0;
}

} // namespace project_image

using namespace project_files;
using namespace project_image;

namespace {

// The sub-images named by "images" (default: <stem>.png when it exists).
std::vector<CBitmap32> read_sprite_images(const ResourceFile& file, Fields& f, bool color_key,
                                          bool transparent, bool smooth) {
    // Image names are relative to the folder of the sprite's JSON.
    const fs::path folder = file.path.parent_path();
    std::vector<std::string> names;
    json list = f.take("images");
    // Without an "images" field, <stem>.png is used only if it exists; otherwise the sprite has no
    // images.
    if (list.is_null()) {
        if (fs::exists(folder / (file.stem + ".png"))) names.push_back(file.stem + ".png");
    } else {
        if (!list.is_array()) throw FieldError{"images", "must be an array of file names"};
        for (const json& name : list) {
            if (!name.is_string()) throw FieldError{"images", "must be an array of file names"};
            names.push_back(name.get<std::string>());
        }
    }
    std::vector<CBitmap32> images;
    for (const std::string& name : names) {
        CBitmap32 image = read_picture(folder / name, color_key, transparent, smooth);
        if (!image.exists()) throw FieldError{"images", "cannot read " + name + " as a picture"};
        // Every sub-image must match the first one's size, so the error names both files.
        if (!images.empty() &&
            (image.width() != images[0].width() || image.height() != images[0].height()))
            throw FieldError{"images", name + " is not as large as " + names[0]};
        images.push_back(std::move(image));
    }
    return images;
}

std::unique_ptr<CSprite> sprite_from_file(const ResourceFile& file, std::string& name) {
    Fields f(file.fields);
    auto s = std::make_unique<CSprite>();
    name = take_resource_name(f, file.stem);
    // Each flag falls back to the value a new CSprite already holds.
    s->m_transparent = f.take_bool("transparent", s->m_transparent);
    s->m_smooth = f.take_bool("smooth", s->m_smooth);
    s->m_preload = f.take_bool("preload", s->m_preload);
    s->m_precise = f.take_bool("precise", s->m_precise);
    s->m_xorigin = f.take_int("xorigin", 0);
    s->m_yorigin = f.take_int("yorigin", 0);
    s->m_bbox_mode = f.take_int("bbox_mode", 0);
    if (s->m_bbox_mode < 0 || s->m_bbox_mode > 2)
        throw FieldError{"bbox_mode", "must be 0, 1 or 2"};
    // Without this field, the pictures are color-keyed exactly when the sprite is transparent.
    const bool color_key = f.take_bool("color_key", s->m_transparent);
    s->m_images = read_sprite_images(file, f, color_key, s->m_transparent, s->m_smooth);
    // The size comes from the first image, or is 1 without images. A width or height given
    // alongside images must equal theirs, so only a sprite without images sets its own size.
    const int width = f.take_int("width", s->m_images.empty() ? 1 : s->m_images[0].width());
    const int height = f.take_int("height", s->m_images.empty() ? 1 : s->m_images[0].height());
    if (!s->m_images.empty() &&
        (width != s->m_images[0].width() || height != s->m_images[0].height()))
        throw FieldError{"width", "differs from the size of the images"};
    s->m_width = width;
    s->m_height = height;
    json box = f.take("bbox");
    // Without a bbox field the box is computed once the images and size are in place. A given one
    // must be four integers and is used as written.
    if (box.is_null()) {
        s->compute_bbox();
    } else {
        if (!box.is_array() || box.size() != 4 ||
            !std::all_of(box.begin(), box.end(),
                         [](const json& v) { return v.is_number_integer(); }))
            throw FieldError{"bbox", "must be [left, top, right, bottom] in whole pixels"};
        s->m_bbox_left = box[0].get<int>();
        s->m_bbox_top = box[1].get<int>();
        s->m_bbox_right = box[2].get<int>();
        s->m_bbox_bottom = box[3].get<int>();
    }
    f.finish();
    // The masks are built last, after the images and the bounding box are final.
    s->build_masks();
    return s;
}

} // namespace

bool read_sprites(const fs::path& project, std::string& error) {
    sprite_clear_all();
    // The sprite list is resized to the slot count before any sprite is placed.
    const auto reserve = [](int slots) { sprites().resize(slots); };
    return read_resource_folder(project / "sprites", error, reserve, [](const ResourceFile& file) {
        std::string name;
        auto sprite = sprite_from_file(file, name);
        sprites().set(file.index, std::move(sprite), std::move(name));
    });
}

void write_sprites(CStream& out) {
    write_sprite_list(out);
}

bool dump_sprites(const fs::path& project, std::string& error) {
    const CResourceList<CSprite>& list = sprites();
    const fs::path folder = project / "sprites";
    const auto describe = [&](int i, const std::string& stem, json& j) {
        const CSprite* s = list.get(i);
        json images = json::array();
        for (int k = 0; k < s->count(); ++k) {
            const CBitmap32& image = s->m_images[size_t(k)];
            // A single image is written as <stem>.png, the name that reading assumes by default.
            // Several images become <stem>.0.png, <stem>.1.png and so on.
            std::string file =
                s->count() == 1 ? stem + ".png" : stem + "." + std::to_string(k) + ".png";
            // The size is checked before any file is written, so a sprite whose sub-image differs
            // from its own size fails with its name rather than being dumped.
            if (!image.exists() || image.width() != s->m_width || image.height() != s->m_height) {
                error = "sprite " + list.name(i) + ": sub-image " + std::to_string(k) +
                        " is not of the sprite's size";
                return false;
            }
            if (!write_png(image, folder / file)) return cannot_write(folder / file, error);
            images.push_back(file);
        }
        j["images"] = images;
        // The size is written only without images, because reading takes it from the first image
        // otherwise.
        if (s->m_images.empty()) {
            j["width"] = s->m_width;
            j["height"] = s->m_height;
        }
        j["xorigin"] = s->m_xorigin;
        j["yorigin"] = s->m_yorigin;
        j["transparent"] = s->m_transparent;
        j["color_key"] = false; // the pixels are written with their alpha already applied
        j["smooth"] = s->m_smooth;
        j["preload"] = s->m_preload;
        j["precise"] = s->m_precise;
        j["bbox_mode"] = s->m_bbox_mode;
        j["bbox"] = {s->m_bbox_left, s->m_bbox_top, s->m_bbox_right, s->m_bbox_bottom};
        return true;
    };
    return dump_resource_folder(
        folder, list.count(), [&](int i) { return list.name(i); },
        [&](int i) { return list.get(i) != nullptr; }, describe, error);
}
