/*
 * Binds script function names to handlers for sample playback, effects, 3D placement and CD audio,
 * and registers the whole table in one call. A sound handler turns its first argument, a game
 * sound, into a sample through the resource hook, loading it on first use. It then passes the
 * remaining arguments to the sample-list functions. A missing sound is reported and the handler
 * goes on with sample -1, which those functions treat as no sample, so nothing plays or changes.
 * The cd_* handlers forward to the media-control functions and store any answer in the result as a
 * real.
 */
#include "runner/sound/builtins_sound.h"

#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/value.h"
#include "runner/sound/cd_audio.h"
#include "runner/sound/sample_list.h"
#include "runner/sound/sound_resource_hooks.h"

#include <optional>

namespace {

using platform::AudioEffect;

// The answer buffer of MCI_command.
constexpr size_t kMciAnswerSize = 255;

// The sample of the sound in the first argument, loaded first when `load`; no value when the
// sound does not exist.
std::optional<int> sound_sample(const RValue* args, bool load) {
    // Until the resources install their hooks sample_of is null, so every sound counts as missing
    // instead of being called through a null pointer.
    const auto sample_of = sound_resource_hooks().sample_of;
    return sample_of ? sample_of(int_arg(args, 0), load) : std::nullopt;
}

// The sample of the sound in the first argument (loaded on first use); -1 after reporting a
// sound that does not exist.
int sample_arg(const RValue* args) {
    const std::optional<int> sample = sound_sample(args, true);
    if (!sample) {
        // The -1 still reaches the caller's sample function, which finds no sample at that index
        // and does nothing.
        action_error("Sound does not exist.", false);
        return -1;
    }
    return *sample;
}

// The parameters of an effect function, after the sound; wave, phase, pan delay and the
// gargle's rate and wave are integers.
void set_effect(const RValue* args, AudioEffect effect, int count,
                std::initializer_list<int> integers) {
    // A missing sound is reported by sample_arg and the effect is left unchanged.
    const int sample = sample_arg(args);
    if (sample < 0) return;
    platform::EffectParameters p;
    // Argument 0 is the sound, so parameter i is read from argument i + 1; each registered arity
    // is therefore count + 1, e.g. chorus has 7 parameters and 8 arguments.
    for (int i = 0; i < count; ++i)
        p.values[i] = real_arg(args, i + 1);
    // The listed indices are into p.values, not into the arguments: for chorus, {4, 6} rounds the
    // values read from arguments 5 and 7.
    for (int i : integers)
        p.values[i] = round_to_int(p.values[i]);
    sample_effect_parameters(sample, effect, p);
}

// Wraps a CD query whose answer becomes the real result; the `? 1 : 0` in the bool queries turns
// true and false into 1 and 0.
#define CD_QUERY(call) [](HANDLER_PARAMETERS) { result.set_real(call); }

// Each entry is the script name, its handler and its argument count, the count including the sound
// argument where there is one.
const RFunctionEntry kSoundFunctions[] = {
    {"sound_play", [](HANDLER_PARAMETERS) { sample_play(sample_arg(args), false); }, 1},
    {"sound_loop", [](HANDLER_PARAMETERS) { sample_play(sample_arg(args), true); }, 1},
    {"sound_stop", [](HANDLER_PARAMETERS) { sample_stop(sample_arg(args)); }, 1},
    {"sound_stop_all", [](HANDLER_PARAMETERS) { sample_stop_all(); }, 0},
    {"sound_isplaying",
     [](HANDLER_PARAMETERS) {
         // Asking never loads a sound nor reports a missing one.
         const std::optional<int> sample = sound_sample(args, false);
         // sample_is_playing is only asked when the sound has a sample, and a sound not yet loaded
         // reads as not playing.
         set_bool(result, sample && sample_is_playing(*sample));
     },
     1},
    {"sound_volume",
     [](HANDLER_PARAMETERS) { sample_volume(sample_arg(args), 0, real_arg(args, 1)); }, 2},
    {"sound_fade",
     [](HANDLER_PARAMETERS) {
         // The script gives the volume before the fade time (arguments 1 and 2), while
         // sample_volume takes the time first.
         sample_volume(sample_arg(args), int_arg(args, 2), real_arg(args, 1));
     },
     3},
    {"sound_pan", [](HANDLER_PARAMETERS) { sample_pan(sample_arg(args), real_arg(args, 1)); }, 2},
    {"sound_background_tempo",
     [](HANDLER_PARAMETERS) { sound_background_tempo(real_arg(args, 0)); }, 1},
    {"sound_global_volume", [](HANDLER_PARAMETERS) { sound_global_volume(real_arg(args, 0)); }, 1},
    {"sound_set_search_directory",
     [](HANDLER_PARAMETERS) { sound_set_search_directory(string_arg(args, 0)); }, 1},
    {"sound_effect_set",
     [](HANDLER_PARAMETERS) { sample_set_effects(sample_arg(args), int_arg(args, 1)); }, 2},
    {"sound_effect_chorus",
     [](HANDLER_PARAMETERS) {
         // Seven real parameters follow the sound; the fifth and seventh (values 4 and 6) are
         // rounded to integers.
         set_effect(args, AudioEffect::chorus, 7, {4, 6});
     },
     8},
    {"sound_effect_compressor",
     [](HANDLER_PARAMETERS) { set_effect(args, AudioEffect::compressor, 6, {}); }, 7},
    {"sound_effect_echo", [](HANDLER_PARAMETERS) { set_effect(args, AudioEffect::echo, 5, {4}); },
     6},
    {"sound_effect_flanger",
     [](HANDLER_PARAMETERS) {
         set_effect(args, AudioEffect::flanger, 7, {4, 6});
     },
     8},
    {"sound_effect_gargle",
     [](HANDLER_PARAMETERS) {
         // Both gargle parameters are integers: arguments 1 and 2 become values 0 and 1, each
         // rounded.
         set_effect(args, AudioEffect::gargle, 2, {0, 1});
     },
     3},
    {"sound_effect_equalizer",
     [](HANDLER_PARAMETERS) { set_effect(args, AudioEffect::equalizer, 3, {}); }, 4},
    {"sound_effect_reverb",
     [](HANDLER_PARAMETERS) { set_effect(args, AudioEffect::reverb, 4, {}); }, 5},
    {"sound_3d_set_sound_position",
     [](HANDLER_PARAMETERS) {
         sample_3d_position(sample_arg(args), real_arg(args, 1), real_arg(args, 2),
                            real_arg(args, 3));
     },
     4},
    {"sound_3d_set_sound_velocity",
     [](HANDLER_PARAMETERS) {
         sample_3d_velocity(sample_arg(args), real_arg(args, 1), real_arg(args, 2),
                            real_arg(args, 3));
     },
     4},
    {"sound_3d_set_sound_distance",
     [](HANDLER_PARAMETERS) {
         sample_3d_distance(sample_arg(args), real_arg(args, 1), real_arg(args, 2));
     },
     3},
    {"sound_3d_set_sound_cone",
     [](HANDLER_PARAMETERS) {
         // The two cone angles are read as integers; the outside volume stays a real and is turned
         // into hundredths of decibels by sample_3d_cone.
         sample_3d_cone(sample_arg(args), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                        int_arg(args, 4), int_arg(args, 5), real_arg(args, 6));
     },
     7},
    {"cd_init", [](HANDLER_PARAMETERS) { cd_init(); }, 0},
    {"cd_present", CD_QUERY(cd_present() ? 1 : 0), 0},
    {"cd_number", CD_QUERY(cd_number()), 0},
    {"cd_playing", CD_QUERY(cd_playing() ? 1 : 0), 0},
    {"cd_paused", CD_QUERY(cd_paused() ? 1 : 0), 0},
    {"cd_track", CD_QUERY(cd_track()), 0},
    {"cd_length", CD_QUERY(cd_length()), 0},
    {"cd_track_length",
     [](HANDLER_PARAMETERS) { result.set_real(cd_track_length(int_arg(args, 0))); }, 1},
    {"cd_position", CD_QUERY(cd_position()), 0},
    {"cd_track_position", CD_QUERY(cd_track_position()), 0},
    {"cd_play", [](HANDLER_PARAMETERS) { cd_play(int_arg(args, 0), int_arg(args, 1)); }, 2},
    {"cd_stop", [](HANDLER_PARAMETERS) { cd_stop(); }, 0},
    {"cd_pause", [](HANDLER_PARAMETERS) { cd_pause(); }, 0},
    {"cd_resume", [](HANDLER_PARAMETERS) { cd_resume(); }, 0},
    {"cd_set_position", [](HANDLER_PARAMETERS) { cd_set_position(int_arg(args, 0)); }, 1},
    {"cd_set_track_position", [](HANDLER_PARAMETERS) { cd_set_track_position(int_arg(args, 0)); },
     1},
    {"cd_open_door", [](HANDLER_PARAMETERS) { cd_open_door(); }, 0},
    {"cd_close_door", [](HANDLER_PARAMETERS) { cd_close_door(); }, 0},
    {"MCI_command",
     [](HANDLER_PARAMETERS) { result.set_string(mci_send(string_arg(args, 0), kMciAnswerSize)); },
     1},
};

#undef CD_QUERY

} // namespace

// The table is handed over as a whole array, so its size comes from the array type.
void register_sound_functions() {
    register_functions(kSoundFunctions);
}
