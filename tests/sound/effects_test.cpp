/*
 * Checks the per-sample effect chain by rendering half a second of a one-second 440 Hz sine
 * through a loopback output, with different effect flags and parameters. Results are compared by
 * RMS and by difference from another render. rendered restarts the device, loads the tone, sets
 * the flags, applies optional parameters and plays the tone once. The tests check that each effect
 * alters the tone, that parameters change an effect, and that no flags or a zero wet mix leave the
 * dry signal. They also check that parameters for an effect outside the chain do nothing, and that
 * all flags together give finite output.
 */
#include "tests/sound/audio_fixture.h"

using namespace sound_test;
using platform::AudioEffect;

namespace {

class sound_effects : public AudioTest {
  protected:
    // Renders a fresh tone with the effect flags (and optional parameters) from its start.
    Signal rendered(int flags, void (*configure)(int sample) = nullptr) {
        // Restarting the device before each render lets renders from separate calls be compared
        // from the same starting point.
        sound_device_stop();
        sound_device_start(platform::AudioOutput::loopback);
        const int sample = load(sine_wav(440, 1));
        sample_set_effects(sample, flags);
        // configure runs after the flags are set, so it acts on the chain they built;
        // NoFlagsRemoveEveryEffect depends on this order to clear flags after setting them.
        if (configure) configure(sample);
        sample_play(sample, false);
        return render(0.5);
    }
};

TEST_F(sound_effects, EachEffectChangesTheSignal) {
    const Signal dry = rendered(0);
    // A silent dry signal would make every relative threshold below pass or fail for no reason.
    ASSERT_GT(dry.rms(), 0.1);
    const struct {
        const char* name;
        int flag;
        void (*configure)(int sample);
    } cases[] = {
        {"chorus", kEffectChorus, nullptr},
        {"echo", kEffectEcho, nullptr},
        {"flanger", kEffectFlanger, nullptr},
        {"gargle", kEffectGargle, nullptr},
        {"equalizer", kEffectEqualizer,
         [](int s) {
             // The equalizer is the only case given parameters before it plays; its first value
             // matches the tone's 440 Hz.
             sample_effect_parameters(s, AudioEffect::equalizer, {{440, 12, -15}});
         }},
        {"reverb", kEffectReverb, nullptr},
        {"compressor", kEffectCompressor, nullptr},
        {"distortion", kEffectDistortion, nullptr},
        {"environmental reverb", kEffectEnvironmental, nullptr},
    };
    for (const auto& c : cases) {
        const Signal wet = rendered(c.flag, c.configure);
        // Each wet render must differ from the dry one by more than 1% of the dry RMS.
        EXPECT_GT(wet.difference(dry), 0.01 * dry.rms()) << c.name;
    }
}

TEST_F(sound_effects, ParametersChangeTheEffect) {
    const Signal standard = rendered(kEffectEcho);
    const Signal longer = rendered(kEffectEcho, [](int s) {
        sample_effect_parameters(s, AudioEffect::echo, {{50, 50, 100, 100, 0}});
    });
    // The echo parameters must move the output by over 2% of the standard echo's RMS.
    EXPECT_GT(longer.difference(standard), 0.02 * standard.rms());
    // A wet/dry mix of 0 leaves only the dry signal.
    const Signal dry = rendered(0);
    const Signal no_wet = rendered(kEffectChorus, [](int s) {
        sample_effect_parameters(s, AudioEffect::chorus, {{0, 10, 25, 1.1, 1, 16, 3}});
    });
    // An absolute bound of 1e-4 counts as no audible change.
    EXPECT_LT(no_wet.difference(dry), 1e-4);
}

TEST_F(sound_effects, NoFlagsRemoveEveryEffect) {
    const Signal dry = rendered(0);
    const Signal removed =
        rendered(kEffectEcho | kEffectReverb, [](int s) { sample_set_effects(s, 0); });
    // Clearing the flags inside configure, after echo and reverb were set, must leave the output
    // as dry as no flags at all.
    EXPECT_LT(removed.difference(dry), 1e-4);
}

TEST_F(sound_effects, ParametersOfAnEffectNotInTheChainDoNothing) {
    const Signal chorus = rendered(kEffectChorus);
    const Signal with_echo_parameters = rendered(kEffectChorus, [](int s) {
        sample_effect_parameters(s, AudioEffect::echo, {{100, 90, 50, 50, 1}});
    });
    EXPECT_LT(with_echo_parameters.difference(chorus), 1e-4);
}

TEST_F(sound_effects, AllEffectsAtOnce) {
    const Signal dry = rendered(0);
    // 511 sets each of the low nine bits at once.
    const Signal all = rendered(511);
    EXPECT_GT(all.difference(dry), 0.02 * dry.rms());
    // Stacking every effect must not produce NaN or infinite samples.
    EXPECT_TRUE(std::all_of(all.samples.begin(), all.samples.end(),
                            [](float v) { return std::isfinite(v); }));
}

} // namespace
