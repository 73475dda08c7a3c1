/*
 * Keeps the game's samples in a vector of the shared sound state, each either a channel of the
 * audio service or, for the multimedia kind, a file name played by one shared player channel. A
 * freed slot is cleared and the next added sample takes the first free slot, so indices are
 * reused. The audio service is opened lazily by sound_audio: on the chosen output, or as a null
 * service when none was chosen, so any call that reaches it may open it. Volume, pan and cone
 * values from the game's 0..1 or -1..1 scales become hundredths of decibels.
 */
#include "runner/sound/sample_list.h"

#include "runner/platform/ui.h"
#include "runner/script/value.h"
#include "runner/sound/sound_state.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

SoundState& state() {
    return sound_state();
}

// Every other kind, the multimedia one included, maps to a normal channel.
platform::ChannelKind channel_kind(int kind) {
    if (kind == kSoundBackground) return platform::ChannelKind::music;
    if (kind == kSound3D) return platform::ChannelKind::positional;
    return platform::ChannelKind::normal;
}

// Out-of-range and freed indices give null, so -1 and stale indices act as no sample everywhere.
RSoundSample* sample(int index) {
    return index >= 0 && index < int(state().samples.size()) &&
                   state().samples[size_t(index)].exists
               ? &state().samples[size_t(index)]
               : nullptr;
}

// A sample that has a channel (not the player's kind).
int channel_of(int index) {
    const RSoundSample* s = sample(index);
    // Multimedia samples get -1 here, so volume, pan and effects never reach the player's channel.
    return s && s->kind != kSoundMultimedia ? s->channel : -1;
}

int add_sample(RSoundSample s) {
    s.exists = true;
    // The first freed slot is reused: with samples 0, 1 and 2 where 1 was freed, the new sample
    // becomes 1.
    for (size_t i = 0; i < state().samples.size(); ++i)
        if (!state().samples[i].exists) {
            state().samples[i] = std::move(s);
            return int(i);
        }
    state().samples.push_back(std::move(s));
    return int(state().samples.size()) - 1;
}

std::string located(const std::string& file_name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A name found as given, or any name when no search directory is set, is kept; otherwise the
    // search directory is tried and the original name is the fallback. The error_code overloads
    // report failure instead of throwing.
    if (fs::exists(file_name, ec) || state().search_directory.empty()) return file_name;
    const fs::path in_search = fs::path(state().search_directory) / file_name;
    return fs::exists(in_search, ec) ? in_search.string() : file_name;
}

void player_close() {
    if (state().player.channel >= 0) sound_audio().free(state().player.channel);
    state().player = RSoundPlayer{};
}

void player_play(const RSoundSample& s, bool loop) {
    // Names of 127 characters or more are refused with a message and nothing is played.
    if (s.file_name.size() >= kPlayerMaxName) {
        platform::ui().message("Music file name too long for player.");
        return;
    }
    std::error_code ec;
    // A missing file is ignored before the player is closed, so whatever the player had keeps
    // playing.
    if (!std::filesystem::exists(s.file_name, ec)) return;
    player_close();
    state().player.file = s.file_name;
    // When loading fails the channel stays -1 with the file still recorded; stop and is-playing
    // check the channel before using it.
    state().player.channel = sound_audio().load_file(s.file_name, platform::ChannelKind::normal);
    // Looping is the channel's own: the file starts again when it has played its length.
    if (state().player.channel >= 0) sound_audio().play(state().player.channel, loop);
}

} // namespace

void sound_device_start(platform::AudioOutput output) {
    // Stopping first frees the old samples and closes the old service, so starting twice leaves
    // nothing behind.
    sound_device_stop();
    state().output = output;
    state().output_chosen = true;
}

void sound_device_stop() {
    // Samples are freed while the service is still open, since freeing gives their channels back
    // to it.
    sample_free_all();
    player_close();
    state().samples.clear();
    state().music = -1;
    state().tempo = 1;
    // With output_chosen false the next sound_audio call opens the null service.
    state().audio.reset();
    state().output_chosen = false;
}

platform::Audio& sound_audio() {
    if (state().audio) return *state().audio;
    if (!state().output_chosen) {
        state().audio = platform::make_null_audio();
        return *state().audio;
    }
    state().audio = platform::open_audio(state().output);
    // A real output opens at full master volume: global_volume_millibels(1) is 1000. The null
    // service skips this.
    sound_global_volume(1);
    return *state().audio;
}

bool sound_audio_open() {
    return state().audio != nullptr;
}

int sample_load_memory(std::span<const uint8_t> bytes, int kind) {
    // The player plays only from a file, so the multimedia kind cannot be made from memory.
    if (kind == kSoundMultimedia) return -1;
    const int channel = sound_audio().load(bytes, channel_kind(kind));
    if (channel < 0) return -1;
    return add_sample({true, kind, channel, {}});
}

int sample_load_file(const std::string& file_name, int kind) {
    const std::string path = located(file_name);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return -1;
    const int channel =
        kind == kSoundMultimedia ? -1 : sound_audio().load_file(path, channel_kind(kind));
    // Any kind whose file the service cannot decode becomes a multimedia sample that plays the
    // file by path.
    if (channel < 0) return add_sample({true, kSoundMultimedia, -1, path});
    return add_sample({true, kind, channel, path});
}

void sample_free(int index) {
    RSoundSample* s = sample(index);
    if (!s) return;
    sample_stop(index);
    if (s->channel >= 0) sound_audio().free(s->channel);
    // Clearing music keeps sound_background_tempo from aiming at a freed index.
    if (state().music == index) state().music = -1;
    *s = RSoundSample{};
}

void sample_free_all() {
    for (int i = 0; i < int(state().samples.size()); ++i)
        sample_free(i);
}

bool sample_exists(int index) {
    return sample(index) != nullptr;
}

int sample_kind(int index) {
    const RSoundSample* s = sample(index);
    return s ? s->kind : -1;
}

void sample_play(int index, bool loop) {
    const RSoundSample* s = sample(index);
    if (!s) return;
    if (s->kind == kSoundMultimedia) {
        player_play(*s, loop);
        return;
    }
    if (s->kind == kSoundBackground) {
        // There is one background music: a new one replaces what plays.
        if (state().music != index) sample_stop(state().music);
        state().music = index;
        sound_audio().set_speed(s->channel, state().tempo);
    }
    sound_audio().play(s->channel, loop);
}

void sample_stop(int index) {
    const RSoundSample* s = sample(index);
    if (!s) return;
    if (s->kind != kSoundMultimedia) {
        sound_audio().stop(s->channel);
        return;
    }
    // The player is stopped only when it has this sample's file open; samples with the same file
    // share it.
    if (state().player.file == s->file_name && state().player.channel >= 0)
        sound_audio().stop(state().player.channel);
}

void sample_stop_all() {
    for (int i = 0; i < int(state().samples.size()); ++i)
        sample_stop(i);
}

bool sample_is_playing(int index) {
    const RSoundSample* s = sample(index);
    if (!s) return false;
    if (s->kind != kSoundMultimedia) return sound_audio().playing(s->channel);
    return state().player.file == s->file_name && state().player.channel >= 0 &&
           sound_audio().playing(state().player.channel);
}

int volume_millibels(double volume) {
    // 1 gives 0, 0.5 gives -4800 and 0 gives -9600; values outside 0..1 are not clamped.
    return round_to_int(volume * 9600 - 9600);
}
int pan_millibels(double pan) {
    // -1 gives -10000, 0 gives 0 and 1 gives 10000.
    return round_to_int(pan * 10000);
}
int global_volume_millibels(double volume) {
    // 1 gives 1000, 0.5 gives -4500 and 0 gives -10000; the clamp caps anything past those ends.
    return std::clamp(round_to_int(volume * 11000 - 10000), -10000, 1000);
}

void sample_volume(int index, int fade_ms, double volume) {
    const int channel = channel_of(index);
    if (channel >= 0) sound_audio().set_volume(channel, volume_millibels(volume), fade_ms);
}

void sample_pan(int index, double pan) {
    const int channel = channel_of(index);
    if (channel >= 0) sound_audio().set_pan(channel, pan_millibels(pan));
}

void sample_set_effects(int index, int flags) {
    const int channel = channel_of(index);
    if (channel < 0) return;
    // The flags in the order of the chain.
    using platform::AudioEffect;
    // The chain order is not the bit order: equalizer (64) comes before reverb (16) and compressor
    // (32), so flags 81 = 1 + 16 + 64 give chorus, equalizer, reverb.
    static const std::pair<int, AudioEffect> order[] = {
        {kEffectChorus, AudioEffect::chorus},
        {kEffectEcho, AudioEffect::echo},
        {kEffectFlanger, AudioEffect::flanger},
        {kEffectGargle, AudioEffect::gargle},
        {kEffectEqualizer, AudioEffect::equalizer},
        {kEffectReverb, AudioEffect::reverb},
        {kEffectCompressor, AudioEffect::compressor},
        {kEffectDistortion, AudioEffect::distortion},
        {kEffectEnvironmental, AudioEffect::environmental_reverb},
    };
    std::vector<AudioEffect> chain;
    for (auto [flag, effect] : order)
        if (flags & flag) chain.push_back(effect);
    sound_audio().set_effects(channel, chain);
}

void sample_effect_parameters(int index, platform::AudioEffect effect,
                              const platform::EffectParameters& p) {
    const int channel = channel_of(index);
    if (channel >= 0) sound_audio().set_effect_parameters(channel, effect, p);
}

// The 3D settings act only on 3D samples (the service ignores other channels).
void sample_3d_position(int index, double x, double y, double z) {
    if (sample_kind(index) == kSound3D) sound_audio().set_position(channel_of(index), {x, y, z});
}

void sample_3d_velocity(int index, double x, double y, double z) {
    if (sample_kind(index) == kSound3D) sound_audio().set_velocity(channel_of(index), {x, y, z});
}

void sample_3d_distance(int index, double minimum, double maximum) {
    // A negative minimum distance is raised to 0; the maximum passes as given.
    if (sample_kind(index) == kSound3D)
        sound_audio().set_distance(channel_of(index), std::max(minimum, 0.0), maximum);
}

void sample_3d_cone(int index, double x, double y, double z, double inside, double outside,
                    double outside_volume) {
    if (sample_kind(index) != kSound3D) return;
    // The outside volume maps from 0..1 to -10000..0 hundredths of decibels: 1 gives 0, 0.5 gives
    // -5000.
    sound_audio().set_cone(channel_of(index), {x, y, z}, inside, outside,
                           round_to_int(outside_volume * 10000 - 10000));
}

void sound_global_volume(double volume) {
    sound_audio().set_master_volume(global_volume_millibels(volume));
}

void sound_background_tempo(double factor) {
    // 0 becomes 0.01 and 500 becomes 100.
    state().tempo = std::clamp(factor, 0.01, 100.0);
    // The current music changes speed at once; with no music the tempo waits for the next
    // background play.
    if (const int channel = channel_of(state().music); channel >= 0)
        sound_audio().set_speed(channel, state().tempo);
}

void sound_set_search_directory(const std::string& directory) {
    state().search_directory = directory;
}

void sound_update() {
    // Like every call through sound_audio, this opens the service when it is not yet open.
    sound_audio().update();
}
