#pragma once
// The sample list: every loaded sound of the game is a sample, one channel of the audio service
// with its own volume, pan, effects and 3D placement. Background music plays as the one music
// of the game (a new one replaces it); normal and 3D sounds overlap. Samples that the service
// cannot decode are played from their file by the player, one file at a time.
#include "runner/platform/audio.h"

#include <cstdint>
#include <span>
#include <string>

// Sound kinds, as stored with each sound.
constexpr int kSoundNormal = 0;
constexpr int kSoundBackground = 1;
constexpr int kSound3D = 2;
constexpr int kSoundMultimedia = 3;

// Effect flags of a sound and of sound_effect_set, in chain order.
constexpr int kEffectChorus = 1;
constexpr int kEffectEcho = 2;
constexpr int kEffectFlanger = 4;
constexpr int kEffectGargle = 8;
constexpr int kEffectReverb = 16;
constexpr int kEffectCompressor = 32;
constexpr int kEffectEqualizer = 64;
constexpr int kEffectDistortion = 128;
constexpr int kEffectEnvironmental = 256;

// The player refuses file names this long or longer.
constexpr size_t kPlayerMaxName = 127;

// Empties the sample list and chooses the output the audio service opens on at its first use
// (the null service when no device opens). Called before the sounds are prepared.
void sound_device_start(platform::AudioOutput output);
// Frees every sample and closes the service.
void sound_device_stop();
// The service in use, opened here on first use: the output sound_device_start chose, or the
// null service before the start.
platform::Audio& sound_audio();
// Whether the service has been opened (nothing plays before it is).
bool sound_audio_open();

// A sample of the kind made from a sound file in memory; -1 when it cannot be decoded or the
// kind is the player's.
int sample_load_memory(std::span<const uint8_t> bytes, int kind);
// A sample of the kind made from a file; -1 when the file does not exist. A file that cannot be
// decoded gives a sample of the player's kind that plays the file.
int sample_load_file(const std::string& file_name, int kind);
void sample_free(int sample);
void sample_free_all();
bool sample_exists(int sample);
int sample_kind(int sample); // -1 when the sample does not exist

void sample_play(int sample, bool loop);
void sample_stop(int sample);
void sample_stop_all();
bool sample_is_playing(int sample);

// Volume from 0 (silent) to 1 (full) over fade_ms milliseconds, as v * 9600 - 9600 hundredths
// of decibels; pan from -1 (left) to 1 (right).
void sample_volume(int sample, int fade_ms, double volume);
void sample_pan(int sample, double pan);
// Replaces the effect chain by the effects of the flags (0: no effects).
void sample_set_effects(int sample, int flags);
// Parameters of one effect of the chain; nothing when the effect is not in the chain.
void sample_effect_parameters(int sample, platform::AudioEffect effect,
                              const platform::EffectParameters& parameters);
void sample_3d_position(int sample, double x, double y, double z);
void sample_3d_velocity(int sample, double x, double y, double z);
void sample_3d_distance(int sample, double minimum, double maximum);
void sample_3d_cone(int sample, double x, double y, double z, double inside, double outside,
                    double outside_volume);

// Master volume 0..1 as v * 11000 - 10000 hundredths of decibels, within -10000..1000.
void sound_global_volume(double volume);
// Speed factor of the background music, within 0.01..100.
void sound_background_tempo(double factor);
// Where files named without a folder are looked for when they are not in the current folder.
void sound_set_search_directory(const std::string& directory);

// Moves fades on; the run loop calls it once a step.
void sound_update();

// The hundredths of decibels of the game's volume, pan and master-volume values.
int volume_millibels(double volume);
int pan_millibels(double pan);
int global_volume_millibels(double volume);
