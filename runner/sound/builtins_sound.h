#pragma once
// The built-in functions of sound playback, effects, 3D sound and CD audio, registered after the
// sound resource functions (sound_exists ... sound_delete).
void register_sound_functions();
