#pragma once
// The sound subsystem's part in the life of the game: started before the sounds are prepared,
// moved on once a step, stopped at the end.
#include <cstdint>

// Starts the sample list on the real output device, or (headless) on the loopback device, which
// renders only as far as sound_step says, so a headless run stays deterministic. Without a
// device the game runs silently.
void sound_start(bool headless);
// Prepares every sound of the game (the "Preparing sounds" step).
void sound_prepare();
// Lets `microseconds` of sound pass: fades move on, and the loopback device renders that long.
void sound_step(int64_t microseconds);
// Frees every sample and closes the audio service.
void sound_end();
