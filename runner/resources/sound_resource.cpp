#include "runner/resources/sound_resource.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/platform/temp_folder.h"
#include "runner/resources/slot_list.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/value.h"
#include "runner/sound/sample_list.h"
#include "runner/sound/sound_resource_hooks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The record

bool CSound::read(CStream& s) {
    if (s.read_int() != kSoundRecordVersion) return false;
    kind = s.read_int();
    file_type = s.read_string();
    file_name = s.read_string();
    has_data = s.read_bool();
    data.clear();
    if (has_data) data = std::move(s.read_compressed().bytes());
    effects = s.read_int();
    volume = s.read_real();
    pan = s.read_real();
    preload = s.read_bool();
    return true;
}

void CSound::write(CStream& s) const {
    s.write_int(kSoundRecordVersion);
    s.write_int(kind);
    s.write_string(file_type);
    s.write_string(file_name);
    s.write_bool(has_data);
    if (has_data) s.write_compressed(data);
    s.write_int(effects);
    s.write_real(volume);
    s.write_real(pan);
    s.write_bool(preload);
}

// ---------------------------------------------------------------------------------------------
// Loading into a sample

namespace {

// The extension of the temporary file comes from the game data: anything but a dot followed by
// a few letters and digits could lead the file out of the temp folder, so it is replaced.
std::string safe_extension(const std::string& file_type) {
    const bool plain = file_type.size() >= 2 && file_type.size() <= 16 && file_type[0] == '.' &&
                       std::all_of(file_type.begin() + 1, file_type.end(),
                                   [](unsigned char c) { return std::isalnum(c); });
    return plain ? file_type : ".snd";
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

void CSound::prepare() {
    if (preload) load();
}

void CSound::load() {
    unload();
    if (kind >= 0 && kind != kSoundMultimedia && has_data) {
        sample = sample_load_memory(data, kind);
        if (sample < 0) kind = kSoundMultimedia;
    }
    if (kind == kSoundMultimedia) {
        if (has_data) {
            const std::string name = platform::unique_temp_file_name(safe_extension(file_type));
            if (!name.empty() && write_file(name, data)) temporary_file = name;
            // The data goes in any case: the player only ever plays the file.
            data.clear();
            data.shrink_to_fit();
            has_data = false;
        }
        if (!temporary_file.empty()) sample = sample_load_file(temporary_file, kSoundMultimedia);
    }
    if (sample < 0) return;
    if (effects > 0) sample_set_effects(sample, effects);
    sample_volume(sample, 0, volume);
    sample_pan(sample, pan);
}

int CSound::sample_of() {
    if (sample < 0) load();
    return sample;
}

void CSound::unload() {
    if (sample >= 0) sample_free(sample);
    sample = -1;
}

bool CSound::load_from_file(const std::string& file, int32_t new_kind, bool new_preload) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    unload();
    *this = CSound{};
    const fs::path path(file);
    file_type = path.extension().string();
    file_name = path.filename().string();
    has_data = true;
    data = std::move(bytes);
    kind = new_kind;
    preload = new_preload;
    prepare();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The list

namespace {

CResourceList<CSound> g_sounds;

} // namespace

int sound_count() {
    return g_sounds.count();
}
bool sound_exists(int index) {
    return g_sounds.exists(index);
}
CSound* sound_get(int index) {
    return g_sounds.get(index);
}
std::string sound_name(int index) {
    return g_sounds.name(index);
}
int find_sound(std::string_view name) {
    return g_sounds.find(name);
}

void sound_set(int index, std::unique_ptr<CSound> sound, std::string name) {
    if (index < 0) return;
    if (CSound* old = g_sounds.get(index)) old->unload();
    g_sounds.set(index, std::move(sound), std::move(name));
}

int sound_append_new(std::unique_ptr<CSound> sound) {
    const int index = g_sounds.count();
    return g_sounds.append(std::move(sound), "__newsound" + std::to_string(index));
}

void sound_list_clear() {
    for (int i = 0; i < g_sounds.count(); ++i)
        if (CSound* sound = g_sounds.get(i)) sound->unload();
    g_sounds.clear();
}

bool read_sound_list(CStream& s) {
    sound_list_clear();
    return read_resource_list(s, kSoundListVersion,
                              [](CStream& record, int32_t index, std::string name) {
                                  auto sound = std::make_unique<CSound>();
                                  if (!sound->read(record)) return false;
                                  g_sounds.set(index, std::move(sound), std::move(name));
                                  return true;
                              });
}

void write_sound_list(CStream& s) {
    s.write_int(kSoundListVersion);
    s.write_int(sound_count());
    for (int i = 0; i < sound_count(); ++i) {
        const CSound* sound = sound_get(i);
        s.write_bool(sound != nullptr);
        if (!sound) continue;
        s.write_string(sound_name(i));
        sound->write(s);
    }
}

void install_sound_loader() {
    set_step_reader(LoadStep::sounds, read_sound_list);
    set_sound_resource_hooks({[](int index, bool load) -> std::optional<int> {
                                  CSound* sound = sound_get(index);
                                  if (!sound) return std::nullopt;
                                  return load ? sound->sample_of() : sound->sample;
                              },
                              prepare_sounds, sound_list_clear});
}

void prepare_sounds() {
    for (int i = 0; i < sound_count(); ++i)
        if (CSound* sound = sound_get(i)) sound->prepare();
}

// ---------------------------------------------------------------------------------------------
// Functions of the scripting language

namespace {

int int_arg(const RValue* args, int i) {
    return round_to_int(args[i].real());
}
bool bool_arg(const RValue* args, int i) {
    return args[i].real() >= 0.5;
}

#define HANDLER [](CInstance*, CInstance*, int, RValue& result, RValue* args)

const RFunctionEntry kSoundResourceFunctions[] = {
    {"sound_exists", HANDLER{result.set_real(sound_exists(int_arg(args, 0)) ? 1 : 0);
} // namespace
, 1
}
, {"sound_get_name", HANDLER{result.set_string(sound_name(int_arg(args, 0)));
}
, 1
}
, {"sound_name", HANDLER{result.set_string(sound_name(int_arg(args, 0)));
}
, 1
}
, {"sound_get_kind", HANDLER{const CSound* sound = sound_get(int_arg(args, 0));
result.set_real(sound ? sound->kind : -1);
}
, 1
}
, {"sound_get_preload", HANDLER{const CSound* sound = sound_get(int_arg(args, 0));
result.set_real(sound ? (sound->preload ? 1 : 0) : -1);
}
, 1
}
, {"sound_discard", HANDLER{if (CSound* sound = sound_get(int_arg(args, 0))) sound->unload();
}
, 1
}
, {"sound_restore", HANDLER{if (CSound* sound = sound_get(int_arg(args, 0))) sound->load();
}
, 1
}
, {"sound_add", HANDLER{auto sound = std::make_unique<CSound>();
if (!sound->load_from_file(args[0].str(), int_arg(args, 1), bool_arg(args, 2))) {
    result.set_real(-1);
    return;
}
result.set_real(sound_append_new(std::move(sound)));
}
, 3
}
, {"sound_replace", HANDLER{CSound* sound = sound_get(int_arg(args, 0));
if (!sound) {
    action_error("Trying to replace non-existing sound.", false);
    return;
}
result.set_real(sound->load_from_file(args[1].str(), int_arg(args, 2), bool_arg(args, 3)) ? 1 : 0);
}
, 4
}
, {"sound_delete", HANDLER{const int index = int_arg(args, 0);
if (!sound_exists(index)) {
    action_error("Trying to delete non-existing sound.", false);
    result.set_real(0);
    return;
}
sound_set(index, nullptr, {});
result.set_real(1);
}
, 1
}
,
}
;

#undef HANDLER

} // namespace

void register_sound_resource_functions() {
    register_functions(kSoundResourceFunctions);
}
