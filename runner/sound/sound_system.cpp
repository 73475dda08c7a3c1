#include "runner/sound/sound_system.h"

#include "runner/resources/sound_resource.h"
#include "runner/sound/sample_list.h"

#include <vector>

namespace {

bool g_loopback = false;

} // namespace

void sound_start(bool headless) {
    g_loopback = headless;
    sound_device_start(headless ? platform::AudioOutput::loopback : platform::AudioOutput::device);
}

void sound_prepare() {
    prepare_sounds();
}

void sound_step(int64_t microseconds) {
    platform::Audio& audio = sound_audio();
    if (!g_loopback || microseconds <= 0) {
        audio.update();
        return;
    }
    // Nobody listens to a headless run: what is rendered only moves the sounds on.
    const int64_t frames = microseconds * audio.sample_rate() / 1000000;
    static std::vector<float> scratch;
    scratch.resize(2 * 4096);
    for (int64_t done = 0; done < frames;) {
        const int n = int(std::min<int64_t>(frames - done, 4096));
        audio.render(scratch.data(), n);
        done += n;
    }
}

void sound_end() {
    sound_list_clear();
    sound_device_stop();
}
