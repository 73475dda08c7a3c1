/*
 * Moves backgrounds between PROJECT/backgrounds, the runner's global background list and the game
 * data. read_backgrounds empties the list, lets read_resource_folder size it through the reserve
 * callback, and then fills each file's slot from background_from_file. write_backgrounds leaves
 * the encoding to write_background_list. dump_backgrounds turns each filled slot back into a JSON
 * description and a PNG, in a form that reading accepts again.
 */
#include "tools/tamberlo/project_background.h"

#include "runner/resources/background_list.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/project_sprite.h"
#include "tools/tamberlo/resource_files.h"

using nlohmann::json;
namespace fs = std::filesystem;
using namespace project_files;
using namespace project_image;

namespace {

// The name is taken first and defaults to the file stem. color_key defaults to the transparent
// flag, so a file that gives only "transparent": true also gets a colour key.
std::unique_ptr<CBackground> background_from_file(const ResourceFile& file, std::string& name) {
    Fields f(file.fields);
    auto b = std::make_unique<CBackground>();
    name = take_resource_name(f, file.stem);
    b->m_transparent = f.take_bool("transparent", false);
    b->m_smooth = f.take_bool("smooth", false);
    b->m_preload = f.take_bool("preload", false);
    const bool color_key = f.take_bool("color_key", b->m_transparent);
    const fs::path folder = file.path.parent_path();
    std::string image = file.stem + ".png";
    // There are three cases. An "image" string names the picture, and an explicit null means no
    // picture. With no field at all, the stem's PNG beside the JSON is used only if it exists, so
    // stem "sky" looks for sky.png.
    if (f.has("image")) {
        json v = f.take("image");
        if (!v.is_null() && !v.is_string())
            throw FieldError{"image", "must be a file name or null"};
        image = v.is_null() ? std::string() : v.get<std::string>();
    } else if (!fs::exists(folder / image)) {
        image.clear();
    }
    if (!image.empty()) {
        b->m_image = read_picture(folder / image, color_key, b->m_transparent, b->m_smooth);
        if (!b->m_image.exists())
            throw FieldError{"image", "cannot read " + image + " as a picture"};
    }
    // Without explicit sizes, the picture's own width and height are used.
    b->m_width = f.take_int("width", b->m_image.width());
    b->m_height = f.take_int("height", b->m_image.height());
    f.finish();
    return b;
}

} // namespace

bool read_backgrounds(const fs::path& project, std::string& error) {
    background_clear_all();
    // The reserve callback resizes the list to the slot count that read_resource_folder reports,
    // so each file's index can then be set directly.
    const auto reserve = [](int slots) { backgrounds().resize(slots); };
    return read_resource_folder(
        project / "backgrounds", error, reserve, [](const ResourceFile& file) {
            std::string name;
            auto background = background_from_file(file, name);
            backgrounds().set(file.index, std::move(background), std::move(name));
        });
}

void write_backgrounds(CStream& out) {
    write_background_list(out);
}

bool dump_backgrounds(const fs::path& project, std::string& error) {
    const CResourceList<CBackground>& list = backgrounds();
    const fs::path folder = project / "backgrounds";
    const auto describe = [&](int i, const std::string& stem, json& j) {
        const CBackground* b = list.get(i);
        // A background without a picture is written with "image": null, so reading it back does
        // not fall back to a leftover <stem>.png.
        if (b->m_image.exists()) {
            if (!write_png(b->m_image, folder / (stem + ".png")))
                return cannot_write(folder / (stem + ".png"), error);
            j["image"] = stem + ".png";
        } else {
            j["image"] = nullptr;
        }
        j["width"] = b->m_width;
        j["height"] = b->m_height;
        j["transparent"] = b->m_transparent;
        j["color_key"] = false; // the pixels are written with their alpha already applied
        j["smooth"] = b->m_smooth;
        j["preload"] = b->m_preload;
        return true;
    };
    return dump_resource_folder(
        folder, list.count(), [&](int i) { return list.name(i); },
        [&](int i) { return list.get(i) != nullptr; }, describe, error);
}
