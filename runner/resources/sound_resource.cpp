/*
 * Reads and writes sound records, and turns a sound's data into a sample of the sample list. When
 * the kind is not multimedia, load() first tries to make a sample from the data in memory. If that
 * fails, or the kind is multimedia, it writes the data once to a temporary file and loads that
 * file instead. A sample of -1 means none. The list functions all pass through to the shared slot
 * list in resources_state(). install_sound_loader() hands the sound playback a sample lookup,
 * prepare_sounds and sound_list_clear.
 */
#include "runner/resources/sound_resource.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/platform/temp_folder.h"
#include "runner/resources/resources_state.h"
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
    // A wrong version fails before any field is read; the fields follow in the same order write()
    // uses.
    if (s.read_int() != kSoundRecordVersion) return false;
    kind = s.read_int();
    file_type = s.read_string();
    file_name = s.read_string();
    has_data = s.read_bool();
    data.clear();
    // The compressed block is present only when the flag is set; otherwise data stays empty.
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
    // After a multimedia load, has_data is false, so a sound written then carries no data block.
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
    // ".ogg" passes. "../a" fails because '.' and '/' are not alphanumeric, and "." alone is too
    // short, so both become ".snd".
    const bool plain = file_type.size() >= 2 && file_type.size() <= 16 && file_type[0] == '.' &&
                       std::all_of(file_type.begin() + 1, file_type.end(),
                                   [](unsigned char c) { return std::isalnum(c); });
    return plain ? file_type : ".snd";
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream's state after writing shows whether every byte went out, and also whether the
    // file could be opened.
    return bool(out);
}

} // namespace

void CSound::prepare() {
    if (preload) load();
}

void CSound::load() {
    unload();
    // A negative kind skips the memory attempt. A failed memory sample switches the kind to
    // multimedia, so the next block tries the file route.
    if (kind >= 0 && kind != kSoundMultimedia && has_data) {
        sample = sample_load_memory(data, kind);
        if (sample < 0) kind = kSoundMultimedia;
    }
    if (kind == kSoundMultimedia) {
        if (has_data) {
            const std::string name = platform::unique_temp_file_name(safe_extension(file_type));
            // An empty name or a failed write leaves temporary_file empty, so the sample stays -1.
            if (!name.empty() && write_file(name, data)) temporary_file = name;
            // The data goes in any case: the player only ever plays the file.
            data.clear();
            data.shrink_to_fit();
            has_data = false;
        }
        // On later loads has_data is false, but the kept temporary file is loaded again.
        if (!temporary_file.empty()) sample = sample_load_file(temporary_file, kSoundMultimedia);
    }
    // Effects, volume and pan are applied only to a real sample; effects only when positive.
    if (sample < 0) return;
    if (effects > 0) sample_set_effects(sample, effects);
    sample_volume(sample, 0, volume);
    sample_pan(sample, pan);
}

int CSound::sample_of() {
    // Each call made while there is no sample tries loading again, so a sound that cannot load
    // retries every time.
    if (sample < 0) load();
    return sample;
}

void CSound::unload() {
    if (sample >= 0) sample_free(sample);
    sample = -1;
}

bool CSound::load_from_file(const std::string& file, int32_t new_kind, bool new_preload) {
    std::error_code ec;
    // A missing or unreadable file returns false before the sound is touched, so the old sound
    // stays as it was.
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

int sound_count() {
    return resources_state().sounds.count();
}
bool sound_exists(int index) {
    return resources_state().sounds.exists(index);
}
CSound* sound_get(int index) {
    return resources_state().sounds.get(index);
}
std::string sound_name(int index) {
    return resources_state().sounds.name(index);
}
int find_sound(std::string_view name) {
    return resources_state().sounds.find(name);
}

void sound_set(int index, std::unique_ptr<CSound> sound, std::string name) {
    resources_state().sounds.set(index, std::move(sound), std::move(name));
}

int sound_append_new(std::unique_ptr<CSound> sound) {
    return resources_state().sounds.append_new(std::move(sound));
}

void sound_list_clear() {
    resources_state().sounds.clear();
}

bool read_sound_list(CStream& s) {
    return resources_state().sounds.read(s);
}

void write_sound_list(CStream& s) {
    resources_state().sounds.write(s);
}

void install_sound_loader() {
    set_step_reader(LoadStep::sounds, read_sound_list);
    // nullopt means an empty slot. With load set, the sound is loaded on demand; without it, the
    // current sample is returned, possibly -1.
    set_sound_resource_hooks({[](int index, bool load) -> std::optional<int> {
                                  CSound* sound = sound_get(index);
                                  if (!sound) return std::nullopt;
                                  return load ? sound->sample_of() : sound->sample;
                              },
                              prepare_sounds, sound_list_clear});
}

void prepare_sounds() {
    // The visitor always answers true, so every sound in the list is prepared.
    resources_state().sounds.each([](int, CSound& sound) {
        sound.prepare();
        return true;
    });
}
