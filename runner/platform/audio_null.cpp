// The null backend of the audio service: chosen when no output device opens. Nothing can be
// loaded, so the game's sounds fall back to the player, which is silent too; the game runs on.
#include "runner/platform/audio.h"

#include <algorithm>

namespace platform {
namespace {

class NullAudio final : public Audio {
  public:
    bool active() const override { return false; }
    int load(std::span<const uint8_t>, ChannelKind) override { return -1; }
    int load_file(const std::string&, ChannelKind) override { return -1; }
    void free(int) override {}
    void play(int, bool) override {}
    void stop(int) override {}
    bool playing(int) override { return false; }
    int open_stream(int) override { return -1; }
    bool queue_stream(int, std::span<const int16_t>) override { return false; }
    double stream_queued(int) override { return 0; }
    void set_volume(int, int, int) override {}
    void set_pan(int, int) override {}
    void set_speed(int, double) override {}
    void set_effects(int, std::span<const AudioEffect>) override {}
    void set_effect_parameters(int, AudioEffect, const EffectParameters&) override {}
    void set_position(int, Vector3) override {}
    void set_velocity(int, Vector3) override {}
    void set_distance(int, double, double) override {}
    void set_cone(int, Vector3, double, double, int) override {}
    void set_master_volume(int) override {}
    void update() override {}
    void render(float* out, int frames) override {
        std::fill(out, out + 2 * std::max(frames, 0), 0.0f);
    }
    int sample_rate() const override { return 44100; }
};

} // namespace

std::unique_ptr<Audio> make_null_audio() {
    return std::make_unique<NullAudio>();
}

} // namespace platform
