/*
 * Holds the single sound state record and resets it in place.
 */
#include "runner/sound/sound_state.h"

namespace {

SoundState g_sound;

} // namespace

SoundState& sound_state() {
    return g_sound;
}

void SoundState::reset() {
    // Stopping the device first frees channels before the fields are overwritten.
    sound_device_stop();
    *this = SoundState{};
}
