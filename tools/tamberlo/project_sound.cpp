#include "tools/tamberlo/project_sound.h"

#include "runner/loading/stream.h"
#include "runner/resources/sound_resource.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/resource_files.h"

#include <fstream>
#include <iterator>

using nlohmann::json;
using namespace project_files;
namespace fs = std::filesystem;

// Fields of a sound file (all optional):
//   "index"      slot of the sound
//   "name"       the sound's name (default: the file's stem)
//   "file"       the sound file beside the JSON; without it the sound has no data
//   "kind"       0 normal, 1 background music, 2 3D, 3 played by the multimedia player (0)
//   "file_type"  the extension recorded for the sound (default: the file's, with its dot)
//   "file_name"  the source file name recorded for the sound (default: the file's name)
//   "effects"    bit set of the sound effects (0)
//   "volume"     0..1 (1);  "pan"  -1..1 (0);  "preload"  true/false (true)

namespace {

double take_real(Fields& f, const char* name, double fallback) {
    json v = f.take(name);
    if (v.is_null()) return fallback;
    if (!v.is_number()) throw FieldError{name, "must be a number"};
    return v.get<double>();
}

std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FieldError{"file", path.string() + " cannot be read"};
    return {std::istreambuf_iterator<char>(in), {}};
}

std::unique_ptr<CSound> sound_from_file(const ResourceFile& file, std::string& name) {
    Fields f(file.fields);
    name = take_resource_name(f, file.stem);
    auto s = std::make_unique<CSound>();
    const std::string data_file = f.take_string("file", "");
    if (!data_file.empty()) {
        const fs::path path = file.path.parent_path() / data_file;
        s->data = read_bytes(path);
        s->has_data = true;
    }
    s->kind = f.take_int("kind", 0);
    if (s->kind < -1 || s->kind > 3) throw FieldError{"kind", "must be 0, 1, 2 or 3 (-1: none)"};
    s->file_type = f.take_string("file_type", fs::path(data_file).extension().string());
    s->file_name = f.take_string("file_name", fs::path(data_file).filename().string());
    s->effects = f.take_int("effects", 0);
    if (s->effects < 0 || s->effects > 511)
        throw FieldError{"effects", "must be a bit set from 0 to 511"};
    s->volume = take_real(f, "volume", 1);
    s->pan = take_real(f, "pan", 0);
    s->preload = f.take_bool("preload", true);
    f.finish();
    return s;
}

// The extension of the dumped sound file: the recorded one when it is plain, else ".snd".
std::string dump_extension(const CSound& s) {
    const std::string& t = s.file_type;
    const bool plain =
        t.size() >= 2 && t.size() <= 16 && t[0] == '.' &&
        std::all_of(t.begin() + 1, t.end(), [](unsigned char c) { return std::isalnum(c); });
    return plain ? t : ".snd";
}

} // namespace

bool read_sounds(const fs::path& project, std::string& error) {
    sound_list_clear();
    const auto reserve = [](int slots) {
        if (slots > 0) sound_set(slots - 1, nullptr, {});
    };
    return read_resource_folder(project / "sounds", error, reserve, [](const ResourceFile& file) {
        std::string name;
        auto sound = sound_from_file(file, name);
        sound_set(file.index, std::move(sound), std::move(name));
    });
}

void write_sounds(CStream& out) {
    write_sound_list(out);
}

bool dump_sounds(const fs::path& project, std::string& error) {
    const fs::path folder = project / "sounds";
    const auto describe = [&](int i, const std::string& stem, json& j) {
        const CSound* s = sound_get(i);
        if (s->has_data) {
            const std::string file = stem + dump_extension(*s);
            if (!write_bytes(s->data, folder / file)) return cannot_write(folder / file, error);
            j["file"] = file;
        }
        j["kind"] = s->kind;
        j["file_type"] = s->file_type;
        j["file_name"] = s->file_name;
        j["effects"] = s->effects;
        j["volume"] = s->volume;
        j["pan"] = s->pan;
        j["preload"] = s->preload;
        return true;
    };
    return dump_resource_folder(
        folder, sound_count(), [](int i) { return sound_name(i); },
        [&](int i) { return sound_get(i) != nullptr; }, describe, error);
}
