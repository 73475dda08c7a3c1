#include "tools/tamberlo/project_background.h"

#include "runner/resources/background_list.h"
#include "tools/tamberlo/project_sprite.h"

using nlohmann::json;
namespace fs = std::filesystem;
using namespace project_image;

namespace {

std::unique_ptr<CBackground> background_from_file(const ResourceFile& file, std::string& name) {
    Fields f(file.fields);
    auto b = std::make_unique<CBackground>();
    name = f.take_string("name", file.stem);
    b->m_transparent = f.take_bool("transparent", false);
    b->m_smooth = f.take_bool("smooth", false);
    b->m_preload = f.take_bool("preload", false);
    const bool color_key = f.take_bool("color_key", b->m_transparent);
    const fs::path folder = file.path.parent_path();
    std::string image = file.stem + ".png";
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
    b->m_width = f.take_int("width", b->m_image.width());
    b->m_height = f.take_int("height", b->m_image.height());
    f.finish();
    return b;
}

} // namespace

bool read_backgrounds(const fs::path& project, std::string& error) {
    background_clear_all();
    std::vector<ResourceFile> files;
    int slots = 0;
    if (!list_resource_files(project / "backgrounds", files, slots, error)) return false;
    backgrounds().resize(slots);
    return read_resource_files(files, error, [](const ResourceFile& file) {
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
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::vector<std::string> stems =
        dump_stems(list.count(), [&](int i) { return list.name(i); });
    int used = 0;
    for (int i = 0; i < list.count(); ++i) {
        const CBackground* b = list.get(i);
        if (!b) continue;
        used = i + 1;
        const std::string& stem = stems[size_t(i)];
        json j = json::object();
        j["index"] = i;
        if (list.name(i) != stem) j["name"] = list.name(i);
        if (b->m_image.exists()) {
            if (!write_png(b->m_image, folder / (stem + ".png"))) {
                error = (folder / (stem + ".png")).string() + ": cannot be written";
                return false;
            }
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
        if (!write_json(j, folder / (stem + ".json"))) {
            error = (folder / (stem + ".json")).string() + ": cannot be written";
            return false;
        }
    }
    write_slot_count(folder, list.count(), used);
    return true;
}
