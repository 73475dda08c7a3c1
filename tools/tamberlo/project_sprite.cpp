#include "tools/tamberlo/project_sprite.h"

#include "runner/loading/stream.h"
#include "runner/resources/sprite_list.h"

#include <stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

using nlohmann::json;
namespace fs = std::filesystem;

namespace project_image {

bool Fields::take_bool(const char* name, bool fallback) {
    json v = take(name);
    if (v.is_null()) return fallback;
    if (!v.is_boolean()) throw FieldError{name, "must be true or false"};
    return v.get<bool>();
}

int Fields::take_int(const char* name, int fallback) {
    json v = take(name);
    if (v.is_null()) return fallback;
    if (!v.is_number_integer()) throw FieldError{name, "must be an integer"};
    if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(INT32_MAX)
                               : v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
        throw FieldError{name, "does not fit in 32 bits"};
    return int(v.get<int64_t>());
}

std::string Fields::take_string(const char* name, const std::string& fallback) {
    json v = take(name);
    if (v.is_null()) return fallback;
    if (!v.is_string()) throw FieldError{name, "must be a string"};
    return v.get<std::string>();
}

json Fields::take(const char* name) {
    auto it = m_object.find(name);
    if (it == m_object.end()) return nullptr;
    json v = std::move(*it);
    m_object.erase(it);
    return v;
}

void Fields::finish() const {
    if (!m_object.empty()) throw FieldError{m_object.begin().key(), "is not a field"};
}

namespace {

std::string file_error(const fs::path& file, const FieldError& e) {
    return file.string() + ": " + e.field + ": " + e.reason;
}

bool parse_json(const fs::path& file, json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    out = json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        error = file.string() + ": is not a JSON object";
        return false;
    }
    return true;
}

} // namespace

bool list_resource_files(const fs::path& folder, std::vector<ResourceFile>& files, int& slot_count,
                         std::string& error) {
    files.clear();
    slot_count = 0;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return true; // no folder: no resources of the kind
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());

    std::map<int, fs::path> taken;
    for (const fs::path& path : paths) {
        ResourceFile file{path, path.stem().string(), -1, {}};
        if (!parse_json(path, file.fields, error)) return false;
        if (file.fields.contains("index")) {
            const json& v = file.fields["index"];
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() >= kMaxSlots) {
                error = file_error(path, {"index", "must be an integer from 0 to " +
                                                       std::to_string(kMaxSlots - 1)});
                return false;
            }
            file.index = int(v.get<int64_t>());
            file.fields.erase("index");
            if (auto [it, fresh] = taken.emplace(file.index, path); !fresh) {
                error =
                    file_error(path, {"index", "slot " + std::to_string(file.index) +
                                                   " is already taken by " + it->second.string()});
                return false;
            }
        }
        files.push_back(std::move(file));
    }
    int next = taken.empty() ? 0 : taken.rbegin()->first + 1;
    for (ResourceFile& file : files)
        if (file.index < 0) file.index = next++;
    if (next > kMaxSlots) {
        error = folder.string() + ": too many resources";
        return false;
    }
    slot_count = next;

    const fs::path slots = folder / "slots.txt";
    if (fs::exists(slots, ec)) {
        std::ifstream in(slots);
        long long n = -1;
        if (!(in >> n) || n < slot_count || n > kMaxSlots) {
            error = slots.string() + ": must hold a slot count from " + std::to_string(slot_count) +
                    " to " + std::to_string(kMaxSlots);
            return false;
        }
        slot_count = int(n);
    }
    return true;
}

void write_slot_count(const fs::path& folder, int slot_count, int used_slots) {
    if (slot_count > used_slots) std::ofstream(folder / "slots.txt") << slot_count << "\n";
}

std::vector<std::string> dump_stems(int count, const std::function<std::string(int)>& name_of) {
    std::vector<std::string> stems(static_cast<size_t>(count));
    std::set<std::string> used;
    for (int i = 0; i < count; ++i) {
        std::string stem;
        for (char c : name_of(i))
            stem += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
        if (stem.empty() || stem == "slots") stem = "resource";
        // Names that differ only in unsafe characters or case (on folders that ignore it) get
        // the slot number added.
        std::string key = stem;
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        if (used.count(key)) {
            stem += "_" + std::to_string(i);
            key += "_" + std::to_string(i);
        }
        used.insert(key);
        stems[size_t(i)] = stem;
    }
    return stems;
}

CBitmap32 read_picture(const fs::path& file, bool color_key, bool transparent, bool smooth) {
    if (color_key) return CBitmap32::from_file(file.string(), transparent, smooth, false);
    return CBitmap32::from_file(file.string(), false, false, true);
}

bool write_png(const CBitmap32& image, const fs::path& file) {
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

bool write_json(const json& value, const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << value.dump(2) << "\n";
    return bool(out);
}

} // namespace project_image

using namespace project_image;

namespace {

// The sub-images named by "images" (default: <stem>.png when it exists).
std::vector<CBitmap32> read_sprite_images(const ResourceFile& file, Fields& f, bool color_key,
                                          bool transparent, bool smooth) {
    const fs::path folder = file.path.parent_path();
    std::vector<std::string> names;
    json list = f.take("images");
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
    name = f.take_string("name", file.stem);
    s->m_transparent = f.take_bool("transparent", s->m_transparent);
    s->m_smooth = f.take_bool("smooth", s->m_smooth);
    s->m_preload = f.take_bool("preload", s->m_preload);
    s->m_precise = f.take_bool("precise", s->m_precise);
    s->m_xorigin = f.take_int("xorigin", 0);
    s->m_yorigin = f.take_int("yorigin", 0);
    s->m_bbox_mode = f.take_int("bbox_mode", 0);
    if (s->m_bbox_mode < 0 || s->m_bbox_mode > 2)
        throw FieldError{"bbox_mode", "must be 0, 1 or 2"};
    const bool color_key = f.take_bool("color_key", s->m_transparent);
    s->m_images = read_sprite_images(file, f, color_key, s->m_transparent, s->m_smooth);
    const int width = f.take_int("width", s->m_images.empty() ? 1 : s->m_images[0].width());
    const int height = f.take_int("height", s->m_images.empty() ? 1 : s->m_images[0].height());
    if (!s->m_images.empty() &&
        (width != s->m_images[0].width() || height != s->m_images[0].height()))
        throw FieldError{"width", "differs from the size of the images"};
    s->m_width = width;
    s->m_height = height;
    json box = f.take("bbox");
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
    s->build_masks();
    return s;
}

} // namespace

bool read_sprites(const fs::path& project, std::string& error) {
    sprite_clear_all();
    std::vector<ResourceFile> files;
    int slots = 0;
    if (!list_resource_files(project / "sprites", files, slots, error)) return false;
    sprites().resize(slots);
    return read_resource_files(files, error, [](const ResourceFile& file) {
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
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::vector<std::string> stems =
        dump_stems(list.count(), [&](int i) { return list.name(i); });
    int used = 0;
    for (int i = 0; i < list.count(); ++i) {
        const CSprite* s = list.get(i);
        if (!s) continue;
        used = i + 1;
        const std::string& stem = stems[size_t(i)];
        json j = json::object();
        j["index"] = i;
        if (list.name(i) != stem) j["name"] = list.name(i);
        json images = json::array();
        for (int k = 0; k < s->count(); ++k) {
            const CBitmap32& image = s->m_images[size_t(k)];
            std::string file =
                s->count() == 1 ? stem + ".png" : stem + "." + std::to_string(k) + ".png";
            if (!image.exists() || image.width() != s->m_width || image.height() != s->m_height) {
                error = "sprite " + list.name(i) + ": sub-image " + std::to_string(k) +
                        " is not of the sprite's size";
                return false;
            }
            if (!write_png(image, folder / file)) {
                error = (folder / file).string() + ": cannot be written";
                return false;
            }
            images.push_back(file);
        }
        j["images"] = images;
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
        if (!write_json(j, folder / (stem + ".json"))) {
            error = (folder / (stem + ".json")).string() + ": cannot be written";
            return false;
        }
    }
    write_slot_count(folder, list.count(), used);
    return true;
}
