#include "runner/sound/sound_system.h"

#include "runner/sound/sample_list.h"
#include "runner/sound/sound_resource_hooks.h"
#include "runner/sound/sound_state.h"

#include <vector>

namespace {

SoundResourceHooks g_hooks;

} // namespace

void set_sound_resource_hooks(const SoundResourceHooks& hooks) {
    g_hooks = hooks;
}
const SoundResourceHooks& sound_resource_hooks() {
    return g_hooks;
}

void sound_start(bool headless) {
    sound_state().loopback = headless;
    sound_device_start(headless ? platform::AudioOutput::loopback : platform::AudioOutput::device);
}

void sound_prepare() {
    if (g_hooks.prepare_all) g_hooks.prepare_all();
}

void sound_step(int64_t microseconds) {
    // Until a sound is made the device stays closed, and there is nothing to move on.
    if (!sound_audio_open()) return;
    platform::Audio& audio = sound_audio();
    if (!sound_state().loopback || microseconds <= 0) {
        audio.update();
        return;
    }
    // Nobody listens to a headless run: what is rendered only moves the sounds on.
    const int64_t frames = microseconds * audio.sample_rate() / 1000000;
    std::vector<float>& scratch = sound_state().step_buffer;
    scratch.resize(2 * 4096);
    for (int64_t done = 0; done < frames;) {
        const int n = int(std::min<int64_t>(frames - done, 4096));
        audio.render(scratch.data(), n);
        done += n;
    }
}

void sound_end() {
    if (g_hooks.clear_all) g_hooks.clear_all();
    sound_device_stop();
}
