#pragma once
// Sounds: sound files carried in the game data with their kind, effects, volume, pan and preload
// flag, turned into playable samples of the sample list (runner/sound/sample_list) when they
// are prepared or first used. A sound whose data cannot be made into a sample in memory is
// written to a temporary file and played from there by the player.
#include "runner/resources/slot_list.h"
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CStream;

constexpr int32_t kSoundRecordVersion = 600;
constexpr int32_t kSoundListVersion = 400;

class CSound {
  public:
    // Reads the record (version 600); false for a bad record.
    bool read(CStream& stream);
    void write(CStream& stream) const;

    // Loads the sound when its preload flag is on.
    void prepare();
    // Makes the sample (see sound_resource.cpp); a sample made before is freed first.
    void load();
    // The sample, loading the sound first when it has none; -1 when it cannot be loaded.
    int sample_of();
    // Frees the sample; the data or the temporary file stays for a later load.
    void unload();
    // Takes the file as the sound's new data with the kind and preload flag (effects, volume and
    // pan back to their defaults) and prepares it; false when the file does not exist.
    bool load_from_file(const std::string& file, int32_t kind, bool preload);

    int32_t kind = -1;
    std::string file_type; // extension of the source file, with its dot
    std::string file_name;
    bool has_data = false;
    std::vector<uint8_t> data;
    int32_t effects = 0;
    double volume = 1;
    double pan = 0;
    bool preload = true;
    int32_t sample = -1;
    std::string temporary_file; // the file written for the player
};

// The sound list's part of the slot list (see slot_list.h); a sound gives its sample back when
// it leaves the list.
template <> struct ResourceKind<CSound> {
    static constexpr int32_t kListVersion = kSoundListVersion;
    static constexpr const char* kNewName = "__newsound";
    static constexpr bool kKeepsTrailingSlots = false;
    static void release(CSound& sound) { sound.unload(); }
};

// --- the sound list: one sound and one name per slot; an empty slot holds no sound ---
int sound_count();
bool sound_exists(int index);
CSound* sound_get(int index);      // null when the slot holds no sound
std::string sound_name(int index); // "<undefined>" when absent
// First slot holding a sound with exactly this name, or -1.
int find_sound(std::string_view name);
// Puts a sound with its name at index, growing the list; a null sound empties the slot (its
// sample is freed).
void sound_set(int index, std::unique_ptr<CSound> sound, std::string name);
// Appends a sound named "__newsound" + its index; returns the index.
int sound_append_new(std::unique_ptr<CSound> sound);
// Frees every sample and empties the list.
void sound_list_clear();

// The list as stored in the game data (framing version 400, then the records).
bool read_sound_list(CStream& stream);
void write_sound_list(CStream& stream);
// Installs read_sound_list as the reader of the sounds load step.
// Also hands the sound playback the sound list (sound_resource_hooks.h).
void install_sound_loader();

// Prepares every sound ("Preparing sounds" of the load sequence); the sample list must have
// been started (sound_device_start).
void prepare_sounds();

// The sound resource functions (sound_exists ... sound_delete), in builtins_sounds.cpp.
void register_sound_resource_functions();
