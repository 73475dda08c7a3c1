// The OpenAL Soft backend of the audio service, with EFX for the effect chains.
#include "runner/platform/audio.h"
#include "runner/platform/audio_decode.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

namespace platform {

double millibels_to_gain(double millibels) {
    return std::pow(10.0, millibels / 2000.0);
}

namespace {

// A sound that is started while all its voices still sound takes the oldest one over; this
// many copies of one sound may overlap.
constexpr int kMaxVoices = 8;
constexpr double kPi = std::numbers::pi;
// The game's master volume starts at +10 dB, which its sounds were mixed for; that level is the
// unchanged signal here, so a sound at full volume does not clip.
constexpr int kMasterHeadroom = 1000;

double clampd(double v, double lo, double hi) {
    return std::clamp(v, lo, hi);
}
double db_to_gain(double db) {
    return std::pow(10.0, db / 20.0);
}

// The standard parameters every effect starts with, in the order of its parameter function.
EffectParameters standard_parameters(AudioEffect effect) {
    switch (effect) {
    case AudioEffect::chorus:
        return {{50, 10, 25, 1.1, 1, 16, 3}};
    case AudioEffect::echo:
        return {{50, 50, 500, 500, 0}};
    case AudioEffect::flanger:
        return {{50, 100, -50, 0.25, 1, 2, 2}};
    case AudioEffect::gargle:
        return {{20, 0}};
    case AudioEffect::equalizer:
        return {{8000, 12, 0}};
    case AudioEffect::reverb:
        return {{0, 0, 1000, 0.001}};
    case AudioEffect::compressor:
        return {{0, 10, 200, -20, 3, 4}};
    default:
        return {};
    }
}

ALint efx_type(AudioEffect effect) {
    switch (effect) {
    case AudioEffect::chorus:
        return AL_EFFECT_CHORUS;
    case AudioEffect::echo:
        return AL_EFFECT_ECHO;
    case AudioEffect::flanger:
        return AL_EFFECT_FLANGER;
    case AudioEffect::gargle:
        return AL_EFFECT_RING_MODULATOR;
    case AudioEffect::equalizer:
        return AL_EFFECT_EQUALIZER;
    case AudioEffect::reverb:
        return AL_EFFECT_REVERB;
    case AudioEffect::compressor:
        return AL_EFFECT_COMPRESSOR;
    case AudioEffect::distortion:
        return AL_EFFECT_DISTORTION;
    case AudioEffect::environmental_reverb:
        return AL_EFFECT_EAXREVERB;
    }
    return AL_EFFECT_NULL;
}

// Sets the EFX effect from the game's parameters and gives the gain of its slot (the wet part).
// Chorus and flanger share their layout: wetdry, depth, feedback, frequency, wave (0 triangle,
// 1 sine), delay in ms, phase (0..4 for -180..180 degrees).
double configure_effect(ALuint fx, AudioEffect effect, const EffectParameters& p) {
    const double* v = p.values;
    switch (effect) {
    case AudioEffect::chorus:
    case AudioEffect::flanger: {
        const bool chorus = effect == AudioEffect::chorus;
        alEffecti(fx, chorus ? AL_CHORUS_WAVEFORM : AL_FLANGER_WAVEFORM, v[4] == 0 ? 1 : 0);
        alEffecti(fx, chorus ? AL_CHORUS_PHASE : AL_FLANGER_PHASE,
                  int(clampd((v[6] - 2) * 90, -180, 180)));
        alEffectf(fx, chorus ? AL_CHORUS_RATE : AL_FLANGER_RATE, float(clampd(v[3], 0, 10)));
        alEffectf(fx, chorus ? AL_CHORUS_DEPTH : AL_FLANGER_DEPTH, float(clampd(v[1] / 100, 0, 1)));
        alEffectf(fx, chorus ? AL_CHORUS_FEEDBACK : AL_FLANGER_FEEDBACK,
                  float(clampd(v[2] / 100, -1, 1)));
        alEffectf(fx, chorus ? AL_CHORUS_DELAY : AL_FLANGER_DELAY,
                  float(clampd(v[5] / 1000, 0, chorus ? 0.016 : 0.004)));
        return clampd(v[0] / 100, 0, 1);
    }
    case AudioEffect::echo: // wetdry, feedback, left delay, right delay (ms), pan delay
        alEffectf(fx, AL_ECHO_DELAY, float(clampd(std::min(v[2], v[3]) / 1000, 0, 0.207)));
        alEffectf(fx, AL_ECHO_LRDELAY, float(clampd(std::abs(v[3] - v[2]) / 1000, 0, 0.404)));
        alEffectf(fx, AL_ECHO_FEEDBACK, float(clampd(v[1] / 100, 0, 0.99)));
        alEffectf(fx, AL_ECHO_DAMPING, 0);
        alEffectf(fx, AL_ECHO_SPREAD, v[4] != 0 ? -1.0f : 0.0f);
        return clampd(v[0] / 100, 0, 1);
    case AudioEffect::gargle: // rate in Hz, wave (0 triangle, 1 square)
        alEffectf(fx, AL_RING_MODULATOR_FREQUENCY, float(clampd(v[0], 0, 8000)));
        alEffectf(fx, AL_RING_MODULATOR_HIGHPASS_CUTOFF, 0);
        alEffecti(fx, AL_RING_MODULATOR_WAVEFORM, v[1] == 1 ? 2 : 0);
        return 1;
    case AudioEffect::equalizer: { // centre (Hz), bandwidth (semitones), gain (dB): the nearer mid
                                   // band
        const bool low = v[0] < 1000;
        const float gain = float(clampd(db_to_gain(v[2]), 0.126, 7.943));
        const float width = float(clampd(v[1] / 12, 0.01, 1));
        alEffectf(fx, low ? AL_EQUALIZER_MID1_CENTER : AL_EQUALIZER_MID2_CENTER,
                  float(low ? clampd(v[0], 200, 3000) : clampd(v[0], 1000, 8000)));
        alEffectf(fx, low ? AL_EQUALIZER_MID1_GAIN : AL_EQUALIZER_MID2_GAIN, gain);
        alEffectf(fx, low ? AL_EQUALIZER_MID1_WIDTH : AL_EQUALIZER_MID2_WIDTH, width);
        return 1;
    }
    case AudioEffect::reverb: // in gain (dB), mix (dB), time (ms), high-frequency ratio
        alEffectf(fx, AL_REVERB_GAIN, float(clampd(db_to_gain(v[0]), 0, 1)));
        alEffectf(fx, AL_REVERB_DECAY_TIME, float(clampd(v[2] / 1000, 0.1, 20)));
        // Very short high-frequency decays trip a filter-gain assertion of OpenAL Soft 1.19: the
        // ratio stays at or above 0.3 (the rest of the tail is damped all the same).
        alEffectf(fx, AL_REVERB_DECAY_HFRATIO, float(clampd(v[3], 0.3, 2)));
        return clampd(db_to_gain(v[1]), 0, 1);
    case AudioEffect::compressor: // gain (dB), ...: EFX's compressor is only on or off
        alEffecti(fx, AL_COMPRESSOR_ONOFF, 1);
        return clampd(db_to_gain(v[0]), 0, 1);
    case AudioEffect::distortion: // has no parameter function: the standard distortion
        alEffectf(fx, AL_DISTORTION_EDGE, 0.15f);
        alEffectf(fx, AL_DISTORTION_GAIN, float(db_to_gain(-18)));
        alEffectf(fx, AL_DISTORTION_LOWPASS_CUTOFF, 8000);
        alEffectf(fx, AL_DISTORTION_EQCENTER, 2400);
        alEffectf(fx, AL_DISTORTION_EQBANDWIDTH, 2400);
        return 1;
    case AudioEffect::environmental_reverb:
        return 1;
    }
    return 1;
}

struct EffectSlot {
    AudioEffect effect;
    ALuint slot = 0;
    ALuint fx = 0;
};

struct Channel {
    bool used = false;
    ChannelKind kind = ChannelKind::normal;
    ALuint buffer = 0;
    int buffer_channels = 1;
    std::vector<ALuint> voices; // sources playing the buffer, oldest first
    // Volume in millibels, moving linearly from `from` to `to` between fade_start and fade_end.
    double from = 0, to = 0, fade_start = 0, fade_end = 0;
    int pan = 0;
    double speed = 1;
    std::vector<EffectSlot> chain;
    Vector3 position, velocity, direction{0, 0, 1};
    double min_distance = 1, max_distance = 1e9;
    double cone_inside = 360, cone_outside = 360;
    int cone_outside_mb = 0;
    // A streaming channel: its one voice plays the queued blocks, each with its frame count,
    // oldest first.
    int stream_rate = 0;
    std::deque<std::pair<ALuint, int>> stream_blocks;
};

class OpenALAudio final : public Audio {
  public:
    OpenALAudio(ALCdevice* device, ALCcontext* context, bool loopback, int rate)
        : m_device(device), m_context(context), m_loopback(loopback), m_rate(rate),
          m_epoch(std::chrono::steady_clock::now()) {
        alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &m_sends);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    ~OpenALAudio() override {
        for (int i = 0; i < int(m_channels.size()); ++i)
            free(i);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }

    bool active() const override { return true; }

    int load(std::span<const uint8_t> bytes, ChannelKind kind) override {
        PcmSound pcm;
        if (!decode_sound(bytes, pcm)) return -1;
        return make_channel(pcm, kind);
    }

    int load_file(const std::string& path, ChannelKind kind) override {
        std::ifstream in(path, std::ios::binary);
        if (!in) return -1;
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return load(bytes, kind);
    }

    void free(int id) override {
        Channel* c = channel(id);
        if (!c) return;
        for (ALuint v : c->voices) {
            alSourceStop(v);
            alDeleteSources(1, &v);
        }
        for (auto& block : c->stream_blocks)
            alDeleteBuffers(1, &block.first);
        clear_chain(*c);
        alDeleteBuffers(1, &c->buffer);
        *c = Channel{};
    }

    void play(int id, bool loop) override {
        Channel* c = channel(id);
        if (!c) return;
        // A stream plays what is queued on it; it has nothing to loop over.
        if (c->stream_rate > 0) {
            if (!is_playing(c->voices.front())) alSourcePlay(c->voices.front());
            return;
        }
        ALuint voice = free_voice(*c);
        if (!voice) return;
        alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourceRewind(voice);
        alSourcePlay(voice);
    }

    int open_stream(int rate) override {
        if (rate <= 0) return -1;
        ALuint v = 0;
        alGetError();
        alGenSources(1, &v);
        if (alGetError() != AL_NO_ERROR) return -1;
        Channel& c = new_channel();
        c.kind = ChannelKind::music;
        c.buffer_channels = 2;
        c.stream_rate = rate;
        c.voices.push_back(v);
        apply_gain(c, now());
        apply_placement(c, v);
        apply_sends(c, v);
        return int(&c - m_channels.data());
    }

    bool queue_stream(int id, std::span<const int16_t> samples) override {
        Channel* c = channel(id);
        const int frames = int(samples.size() / 2);
        if (!c || c->stream_rate == 0 || frames == 0) return false;
        const ALuint v = c->voices.front();
        drop_played_blocks(*c);
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_STEREO16, samples.data(),
                     ALsizei(size_t(frames) * 2 * sizeof(int16_t)), c->stream_rate);
        alSourceQueueBuffers(v, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return false;
        }
        c->stream_blocks.emplace_back(buffer, frames);
        if (!is_playing(v)) alSourcePlay(v);
        return true;
    }

    double stream_queued(int id) override {
        Channel* c = channel(id);
        if (!c || c->stream_rate == 0) return 0;
        drop_played_blocks(*c);
        ALint offset = 0;
        alGetSourcei(c->voices.front(), AL_SAMPLE_OFFSET, &offset);
        int64_t frames = -int64_t(offset);
        for (const auto& block : c->stream_blocks)
            frames += block.second;
        return double(std::max<int64_t>(frames, 0)) / c->stream_rate;
    }

    void stop(int id) override {
        if (Channel* c = channel(id))
            for (ALuint v : c->voices)
                alSourceStop(v);
    }

    bool playing(int id) override {
        Channel* c = channel(id);
        if (!c) return false;
        return std::any_of(c->voices.begin(), c->voices.end(),
                           [](ALuint v) { return is_playing(v); });
    }

    void set_volume(int id, int millibels, int fade_ms) override {
        Channel* c = channel(id);
        if (!c) return;
        const double t = now();
        c->from = current_millibels(*c, t);
        c->to = clampd(millibels, -10000, 0);
        c->fade_start = t;
        c->fade_end = t + std::max(fade_ms, 0) / 1000.0;
        apply_gain(*c, t);
    }

    void set_pan(int id, int millibels) override {
        Channel* c = channel(id);
        if (!c) return;
        c->pan = std::clamp(millibels, -10000, 10000);
        for (ALuint v : c->voices)
            apply_placement(*c, v);
    }

    void set_speed(int id, double factor) override {
        Channel* c = channel(id);
        if (!c) return;
        c->speed = clampd(factor, 0.01, 100);
        // The speed is the voice's pitch factor: faster music also sounds higher.
        for (ALuint v : c->voices)
            alSourcef(v, AL_PITCH, float(c->speed));
    }

    void set_effects(int id, std::span<const AudioEffect> chain) override {
        Channel* c = channel(id);
        if (!c) return;
        clear_chain(*c);
        // Effects of the chain run side by side on the voice's auxiliary sends, each mixed with
        // the dry signal: this OpenAL has no serial chaining of effect slots.
        for (AudioEffect effect : chain) {
            if (int(c->chain.size()) >= m_sends) break;
            EffectSlot s{effect};
            alGenAuxiliaryEffectSlots(1, &s.slot);
            alGenEffects(1, &s.fx);
            alEffecti(s.fx, AL_EFFECT_TYPE, efx_type(effect));
            if (alGetError() != AL_NO_ERROR) {
                alDeleteEffects(1, &s.fx);
                alDeleteAuxiliaryEffectSlots(1, &s.slot);
                continue;
            }
            c->chain.push_back(s);
            apply_parameters(s, standard_parameters(effect));
        }
        for (ALuint v : c->voices)
            apply_sends(*c, v);
    }

    void set_effect_parameters(int id, AudioEffect effect, const EffectParameters& p) override {
        Channel* c = channel(id);
        if (!c) return;
        for (EffectSlot& s : c->chain)
            if (s.effect == effect) {
                apply_parameters(s, p);
                return;
            }
    }

    void set_position(int id, Vector3 p) override {
        change_3d(id, [&](Channel& c) { c.position = p; });
    }
    void set_velocity(int id, Vector3 v) override {
        change_3d(id, [&](Channel& c) { c.velocity = v; });
    }
    void set_distance(int id, double minimum, double maximum) override {
        change_3d(id, [&](Channel& c) {
            c.min_distance = std::max(minimum, 0.0);
            c.max_distance = std::max(maximum, c.min_distance);
        });
    }
    void set_cone(int id, Vector3 direction, double inside, double outside,
                  int outside_mb) override {
        change_3d(id, [&](Channel& c) {
            c.direction = direction;
            c.cone_inside = clampd(inside, 0, 360);
            c.cone_outside = clampd(outside, c.cone_inside, 360);
            c.cone_outside_mb = std::clamp(outside_mb, -10000, 0);
        });
    }

    void set_master_volume(int millibels) override {
        alListenerf(AL_GAIN, float(millibels_to_gain(millibels - kMasterHeadroom)));
    }

    void update() override {
        const double t = now();
        for (Channel& c : m_channels)
            if (c.used && t <= c.fade_end + 1) apply_gain(c, t);
    }

    void render(float* out, int frames) override {
        if (!m_loopback) {
            std::fill(out, out + 2 * size_t(std::max(frames, 0)), 0.0f);
            return;
        }
        // Fades move in small blocks, as they would between the periods of a real device.
        constexpr int kBlock = 256;
        while (frames > 0) {
            const int n = std::min(frames, kBlock);
            update();
            alcRenderSamplesSOFT(m_device, out, n);
            m_rendered += n;
            out += 2 * n;
            frames -= n;
        }
    }

    int sample_rate() const override { return m_rate; }

  private:
    Channel* channel(int id) {
        return id >= 0 && id < int(m_channels.size()) && m_channels[size_t(id)].used
                   ? &m_channels[size_t(id)]
                   : nullptr;
    }

    static bool is_playing(ALuint v) {
        ALint state = 0;
        alGetSourcei(v, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    // Seconds since the start: of rendered frames for the loopback device, else of the clock.
    double now() const {
        if (m_loopback) return double(m_rendered) / m_rate;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_epoch).count();
    }

    int make_channel(const PcmSound& pcm, ChannelKind kind) {
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     pcm.samples.data(), ALsizei(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return -1;
        }
        Channel& c = new_channel();
        c.kind = kind;
        c.buffer = buffer;
        c.buffer_channels = pcm.channels;
        return int(&c - m_channels.data());
    }

    // A free slot, used and in its initial state.
    Channel& new_channel() {
        size_t id = 0;
        while (id < m_channels.size() && m_channels[id].used)
            ++id;
        if (id == m_channels.size()) m_channels.emplace_back();
        Channel& c = m_channels[id];
        c = Channel{};
        c.used = true;
        return c;
    }

    // Takes the blocks the stream's voice has played off its queue and frees them.
    static void drop_played_blocks(Channel& c) {
        const ALuint v = c.voices.front();
        ALint played = 0;
        alGetSourcei(v, AL_BUFFERS_PROCESSED, &played);
        for (; played > 0 && !c.stream_blocks.empty(); --played) {
            ALuint buffer = c.stream_blocks.front().first;
            alSourceUnqueueBuffers(v, 1, &buffer);
            alDeleteBuffers(1, &buffer);
            c.stream_blocks.pop_front();
        }
    }

    // A voice that is not sounding, a new one, or (all busy) the oldest; 0 when none can be made.
    ALuint free_voice(Channel& c) {
        const size_t limit = c.kind == ChannelKind::music ? 1 : kMaxVoices;
        for (ALuint v : c.voices)
            if (!is_playing(v)) return v;
        if (c.voices.size() >= limit) {
            std::rotate(c.voices.begin(), c.voices.begin() + 1, c.voices.end());
            alSourceStop(c.voices.back());
            return c.voices.back();
        }
        ALuint v = 0;
        alGetError();
        alGenSources(1, &v);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcei(v, AL_BUFFER, ALint(c.buffer));
        alSourcef(v, AL_PITCH, float(c.speed));
        c.voices.push_back(v);
        apply_gain(c, now());
        apply_placement(c, v);
        apply_sends(c, v);
        return v;
    }

    static double current_millibels(const Channel& c, double t) {
        if (t >= c.fade_end) return c.to;
        if (t <= c.fade_start) return c.from;
        return c.from + (c.to - c.from) * (t - c.fade_start) / (c.fade_end - c.fade_start);
    }

    static void apply_gain(const Channel& c, double t) {
        const double mb = current_millibels(c, t);
        const float gain = mb <= -10000 ? 0.0f : float(millibels_to_gain(mb));
        for (ALuint v : c.voices)
            alSourcef(v, AL_GAIN, gain);
    }

    // Normal and music voices sit beside the listener, turned by the pan; positional voices are
    // placed in the world. The game's 3D coordinates are left-handed (z into the screen),
    // OpenAL's right-handed, so z changes sign.
    static void apply_placement(const Channel& c, ALuint v) {
        if (c.kind == ChannelKind::positional) {
            alSourcei(v, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(v, AL_POSITION, float(c.position.x), float(c.position.y),
                       float(-c.position.z));
            alSource3f(v, AL_VELOCITY, float(c.velocity.x), float(c.velocity.y),
                       float(-c.velocity.z));
            alSource3f(v, AL_DIRECTION, float(c.direction.x), float(c.direction.y),
                       float(-c.direction.z));
            alSourcef(v, AL_REFERENCE_DISTANCE, float(c.min_distance));
            alSourcef(v, AL_MAX_DISTANCE, float(c.max_distance));
            alSourcef(v, AL_ROLLOFF_FACTOR, 1);
            alSourcef(v, AL_CONE_INNER_ANGLE, float(c.cone_inside));
            alSourcef(v, AL_CONE_OUTER_ANGLE, float(c.cone_outside));
            alSourcef(v, AL_CONE_OUTER_GAIN, float(millibels_to_gain(c.cone_outside_mb)));
            return;
        }
        // The pan attenuates one side by |pan| millibels.
        const double quiet = millibels_to_gain(-std::abs(c.pan)), sign = c.pan < 0 ? -1 : 1;
        alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(v, AL_ROLLOFF_FACTOR, 0);
        if (c.buffer_channels == 2) {
            // Stereo angles count counter-clockwise from the front: left +30, right -30 degrees;
            // the channel of the quiet side moves over towards the other.
            const float shift = float((1 - quiet) * kPi / 3);
            const float angles[2] = {float(kPi / 6) - (sign > 0 ? shift : 0),
                                     float(-kPi / 6) + (sign < 0 ? shift : 0)};
            alSourcefv(v, AL_STEREO_ANGLES, angles);
            alSource3f(v, AL_POSITION, 0, 0, 0);
            return;
        }
        // OpenAL Soft pans a mono voice on stereo output with side gains in proportion to
        // 1 -+ k sin(angle): the angle whose ratio of the two sides is `quiet`.
        constexpr double k = 1.2459;
        const double angle = sign * std::asin(std::min((1 - quiet) / (k * (1 + quiet)), 1.0));
        alSource3f(v, AL_POSITION, float(std::sin(angle)), 0, float(-std::cos(angle)));
    }

    void apply_sends(const Channel& c, ALuint v) const {
        for (int i = 0; i < m_sends; ++i) {
            const ALint slot =
                i < int(c.chain.size()) ? ALint(c.chain[size_t(i)].slot) : AL_EFFECTSLOT_NULL;
            alSource3i(v, AL_AUXILIARY_SEND_FILTER, slot, i, AL_FILTER_NULL);
        }
    }

    static void apply_parameters(const EffectSlot& s, const EffectParameters& p) {
        const double wet = configure_effect(s.fx, s.effect, p);
        // A slot holds a copy of its effect: it is attached again after every change.
        alAuxiliaryEffectSloti(s.slot, AL_EFFECTSLOT_EFFECT, ALint(s.fx));
        alAuxiliaryEffectSlotf(s.slot, AL_EFFECTSLOT_GAIN, float(wet));
    }

    void clear_chain(Channel& c) {
        for (ALuint v : c.voices)
            for (int i = 0; i < m_sends; ++i)
                alSource3i(v, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, i, AL_FILTER_NULL);
        for (EffectSlot& s : c.chain) {
            alDeleteAuxiliaryEffectSlots(1, &s.slot);
            alDeleteEffects(1, &s.fx);
        }
        c.chain.clear();
    }

    template <typename Change> void change_3d(int id, Change change) {
        Channel* c = channel(id);
        if (!c || c->kind != ChannelKind::positional) return;
        change(*c);
        for (ALuint v : c->voices)
            apply_placement(*c, v);
    }

    ALCdevice* m_device;
    ALCcontext* m_context;
    bool m_loopback;
    int m_rate;
    ALCint m_sends = 0;
    std::chrono::steady_clock::time_point m_epoch;
    int64_t m_rendered = 0;
    std::vector<Channel> m_channels;
};

} // namespace

std::unique_ptr<Audio> open_audio(AudioOutput output, int loopback_rate) {
    const bool loopback = output == AudioOutput::loopback;
    if (loopback && !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return make_null_audio();
    ALCdevice* device = loopback ? alcLoopbackOpenDeviceSOFT(nullptr) : alcOpenDevice(nullptr);
    if (!device) return make_null_audio();
    if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) {
        alcCloseDevice(device);
        return make_null_audio();
    }
    // One auxiliary send per effect a chain can hold; no head-related filtering, so that what
    // is rendered is the plain stereo mix.
    std::vector<ALCint> attributes = {ALC_MAX_AUXILIARY_SENDS, kAudioEffectCount, ALC_HRTF_SOFT,
                                      ALC_FALSE};
    if (loopback) {
        if (!alcIsRenderFormatSupportedSOFT(device, loopback_rate, ALC_STEREO_SOFT,
                                            ALC_FLOAT_SOFT)) {
            alcCloseDevice(device);
            return make_null_audio();
        }
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                           ALC_FLOAT_SOFT, ALC_FREQUENCY, loopback_rate});
    }
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return make_null_audio();
    }
    int rate = loopback_rate;
    if (!loopback) alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    return std::make_unique<OpenALAudio>(device, context, loopback, rate);
}

} // namespace platform
