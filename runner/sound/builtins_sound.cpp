#include "runner/sound/builtins_sound.h"

#include "runner/resources/sound_resource.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/value.h"
#include "runner/sound/cd_audio.h"
#include "runner/sound/sample_list.h"

namespace {

using platform::AudioEffect;

// The answer buffer of MCI_command.
constexpr size_t kMciAnswerSize = 255;

int int_arg(const RValue* args, int i) {
    return round_to_int(args[i].real());
}
double real_arg(const RValue* args, int i) {
    return args[i].real();
}

// The sample of the sound in the first argument (loaded on first use); -1 after reporting a
// sound that does not exist.
int sample_arg(const RValue* args) {
    CSound* sound = sound_get(int_arg(args, 0));
    if (!sound) {
        action_error("Sound does not exist.", false);
        return -1;
    }
    return sound->sample_of();
}

// The parameters of an effect function, after the sound; wave, phase, pan delay and the
// gargle's rate and wave are integers.
void set_effect(const RValue* args, AudioEffect effect, int count,
                std::initializer_list<int> integers) {
    const int sample = sample_arg(args);
    if (sample < 0) return;
    platform::EffectParameters p;
    for (int i = 0; i < count; ++i)
        p.values[i] = real_arg(args, i + 1);
    for (int i : integers)
        p.values[i] = round_to_int(p.values[i]);
    sample_effect_parameters(sample, effect, p);
}

#define HANDLER [](CInstance*, CInstance*, int, RValue& result, RValue* args)
#define VOID_HANDLER [](CInstance*, CInstance*, int, RValue&, RValue* args)
#define NO_ARGS [](CInstance*, CInstance*, int, RValue&, RValue*)
#define CD_QUERY(call)                                                                             \
    [](CInstance*, CInstance*, int, RValue& result, RValue*) { result.set_real(call); }

const RFunctionEntry kSoundFunctions[] = {
    {"sound_play", VOID_HANDLER{sample_play(sample_arg(args), false);
} // namespace
, 1
}
, {"sound_loop", VOID_HANDLER{sample_play(sample_arg(args), true);
}
, 1
}
, {"sound_stop", VOID_HANDLER{sample_stop(sample_arg(args));
}
, 1
}
, {"sound_stop_all", NO_ARGS{sample_stop_all();
}
, 0
}
, {"sound_isplaying", HANDLER{// Asking never loads a sound nor reports a missing one.
                              const CSound* sound = sound_get(int_arg(args, 0));
result.set_real(sound&& sample_is_playing(sound->sample) ? 1 : 0);
}
, 1
}
, {"sound_volume", VOID_HANDLER{sample_volume(sample_arg(args), 0, real_arg(args, 1));
}
, 2
}
, {"sound_fade", VOID_HANDLER{sample_volume(sample_arg(args), int_arg(args, 2), real_arg(args, 1));
}
, 3
}
, {"sound_pan", VOID_HANDLER{sample_pan(sample_arg(args), real_arg(args, 1));
}
, 2
}
, {"sound_background_tempo", VOID_HANDLER{sound_background_tempo(real_arg(args, 0));
}
, 1
}
, {"sound_global_volume", VOID_HANDLER{sound_global_volume(real_arg(args, 0));
}
, 1
}
, {"sound_set_search_directory", VOID_HANDLER{sound_set_search_directory(args[0].str());
}
, 1
}
, {"sound_effect_set", VOID_HANDLER{sample_set_effects(sample_arg(args), int_arg(args, 1));
}
, 2
}
, {"sound_effect_chorus", VOID_HANDLER{set_effect(args, AudioEffect::chorus, 7, {4, 6});
}
, 8
}
, {"sound_effect_compressor", VOID_HANDLER{set_effect(args, AudioEffect::compressor, 6, {});
}
, 7
}
, {"sound_effect_echo", VOID_HANDLER{set_effect(args, AudioEffect::echo, 5, {4});
}
, 6
}
, {"sound_effect_flanger", VOID_HANDLER{set_effect(args, AudioEffect::flanger, 7, {4, 6});
}
, 8
}
, {"sound_effect_gargle", VOID_HANDLER{set_effect(args, AudioEffect::gargle, 2, {0, 1});
}
, 3
}
, {"sound_effect_equalizer", VOID_HANDLER{set_effect(args, AudioEffect::equalizer, 3, {});
}
, 4
}
, {"sound_effect_reverb", VOID_HANDLER{set_effect(args, AudioEffect::reverb, 4, {});
}
, 5
}
, {"sound_3d_set_sound_position",
   VOID_HANDLER{sample_3d_position(sample_arg(args), real_arg(args, 1), real_arg(args, 2),
                                   real_arg(args, 3));
}
, 4
}
, {"sound_3d_set_sound_velocity",
   VOID_HANDLER{sample_3d_velocity(sample_arg(args), real_arg(args, 1), real_arg(args, 2),
                                   real_arg(args, 3));
}
, 4
}
, {"sound_3d_set_sound_distance",
   VOID_HANDLER{sample_3d_distance(sample_arg(args), real_arg(args, 1), real_arg(args, 2));
}
, 3
}
, {"sound_3d_set_sound_cone",
   VOID_HANDLER{sample_3d_cone(sample_arg(args), real_arg(args, 1), real_arg(args, 2),
                               real_arg(args, 3), int_arg(args, 4), int_arg(args, 5),
                               real_arg(args, 6));
}
, 7
}
, {"cd_init", NO_ARGS{cd_init();
}
, 0
}
, {"cd_present", CD_QUERY(cd_present() ? 1 : 0), 0}, {"cd_number", CD_QUERY(cd_number()), 0},
    {"cd_playing", CD_QUERY(cd_playing() ? 1 : 0), 0},
    {"cd_paused", CD_QUERY(cd_paused() ? 1 : 0), 0}, {"cd_track", CD_QUERY(cd_track()), 0},
    {"cd_length", CD_QUERY(cd_length()), 0},
    {"cd_track_length", HANDLER{result.set_real(cd_track_length(int_arg(args, 0)));
}
, 1
}
, {"cd_position", CD_QUERY(cd_position()), 0},
    {"cd_track_position", CD_QUERY(cd_track_position()), 0},
    {"cd_play", VOID_HANDLER{cd_play(int_arg(args, 0), int_arg(args, 1));
}
, 2
}
, {"cd_stop", NO_ARGS{cd_stop();
}
, 0
}
, {"cd_pause", NO_ARGS{cd_pause();
}
, 0
}
, {"cd_resume", NO_ARGS{cd_resume();
}
, 0
}
, {"cd_set_position", VOID_HANDLER{cd_set_position(int_arg(args, 0));
}
, 1
}
, {"cd_set_track_position", VOID_HANDLER{cd_set_track_position(int_arg(args, 0));
}
, 1
}
, {"cd_open_door", NO_ARGS{cd_open_door();
}
, 0
}
, {"cd_close_door", NO_ARGS{cd_close_door();
}
, 0
}
, {"MCI_command", HANDLER{result.set_string(mci_send(args[0].str(), kMciAnswerSize));
}
, 1
}
,
}
;

#undef HANDLER
#undef VOID_HANDLER
#undef NO_ARGS
#undef CD_QUERY

} // namespace

void register_sound_functions() {
    register_sound_resource_functions();
    register_functions(kSoundFunctions);
}
