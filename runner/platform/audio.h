#pragma once
// The audio service: channels of decoded sound that play once or looped, with a volume in
// hundredths of decibels (faded over time), a pan, a chain of standard effects and 3D placement,
// and a master volume. A channel is what the game's samples stand on: one decoded sound with its
// own settings; a normal or 3D channel may sound several times at once, a music channel once.
//
// Two backends stand behind it: OpenAL Soft with EFX (a real output device, or the loopback
// device that renders into memory for tests and headless runs), and a null backend that is
// chosen when no device opens: loads then fail and the game runs silently. Nothing of OpenAL,
// libsndfile or FluidSynth shows through this header.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

enum class ChannelKind { normal, music, positional };

// The effects of a chain, in the order in which a chain lists them.
enum class AudioEffect {
    chorus,
    echo,
    flanger,
    gargle,
    equalizer,
    reverb,
    compressor,
    distortion,
    environmental_reverb,
};
constexpr int kAudioEffectCount = int(AudioEffect::environmental_reverb) + 1;

// The parameters of one effect in the order of its parameter function; unused entries are 0.
// The units are the game's (milliseconds, percent, decibels, hertz).
struct EffectParameters {
    double values[7] = {};
};

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

enum class AudioOutput {
    device,   // the system's default output device
    loopback, // rendered into memory by render(), for tests and headless runs
};

class Audio {
  public:
    virtual ~Audio() = default;

    // False for the null backend: nothing is heard and every load fails.
    virtual bool active() const = 0;

    // A channel made from a sound file in memory (WAV, OGG, FLAC, MP3 or a standard MIDI file),
    // or from a file on disk; -1 when the data cannot be decoded.
    virtual int load(std::span<const uint8_t> bytes, ChannelKind kind) = 0;
    virtual int load_file(const std::string& path, ChannelKind kind) = 0;
    virtual void free(int channel) = 0;

    virtual void play(int channel, bool loop) = 0;
    virtual void stop(int channel) = 0;
    virtual bool playing(int channel) = 0;

    // A streaming channel: sound handed over block by block while it plays (a video's sound),
    // as interleaved 16-bit stereo at `rate` frames a second; -1 when none can be made. Volume
    // and stop act on it as on the others; free ends it.
    virtual int open_stream(int rate) = 0;
    // Queues a block behind what the stream still has to play and keeps the stream playing
    // (it starts again by itself after running dry); false when the block cannot be queued.
    virtual bool queue_stream(int channel, std::span<const int16_t> samples) = 0;
    // Seconds of sound queued on the stream that have not been played yet.
    virtual double stream_queued(int channel) = 0;

    // Volume in hundredths of decibels (0 full, -10000 silent), reached over fade_ms.
    virtual void set_volume(int channel, int millibels, int fade_ms) = 0;
    // Pan in hundredths of decibels: positive lowers the left side, negative the right.
    virtual void set_pan(int channel, int millibels) = 0;
    // Playback speed factor of a music channel (1 normal).
    virtual void set_speed(int channel, double factor) = 0;

    // Replaces the channel's effect chain; an empty chain removes every effect. Each effect
    // starts with its standard parameters.
    virtual void set_effects(int channel, std::span<const AudioEffect> chain) = 0;
    // Sets the parameters of an effect in the channel's chain; nothing when it is not there.
    virtual void set_effect_parameters(int channel, AudioEffect effect,
                                       const EffectParameters& parameters) = 0;

    // 3D placement of a positional channel.
    virtual void set_position(int channel, Vector3 position) = 0;
    virtual void set_velocity(int channel, Vector3 velocity) = 0;
    virtual void set_distance(int channel, double minimum, double maximum) = 0;
    // Cone orientation, inside and outside angles in degrees, outside volume in millibels.
    virtual void set_cone(int channel, Vector3 direction, double inside, double outside,
                          int outside_millibels) = 0;

    // Master volume in hundredths of decibels; the game starts at +1000, which leaves the
    // signal as it is (lower values attenuate it, nothing amplifies beyond the signal).
    virtual void set_master_volume(int millibels) = 0;

    // Moves fades on by the time that has passed (the device clock, or the rendered frames).
    virtual void update() = 0;

    // Loopback output only: renders frames of interleaved stereo floats into out.
    virtual void render(float* out, int frames) = 0;
    virtual int sample_rate() const = 0;
};

// Opens OpenAL on the chosen output; falls back to the null backend when that fails.
std::unique_ptr<Audio> open_audio(AudioOutput output, int loopback_rate = 44100);
std::unique_ptr<Audio> make_null_audio();

// Gain factor of hundredths of decibels.
double millibels_to_gain(double millibels);

} // namespace platform
