#pragma once
// Decoding of sound files into 16-bit PCM for the audio backend: libsndfile for WAV, OGG, FLAC
// and MP3, FluidSynth with a General MIDI font for standard MIDI files.
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct PcmSound {
    int channels = 0; // 1 or 2
    int rate = 0;
    std::vector<int16_t> samples; // interleaved
};

// False when the bytes are no sound file that can be decoded (or decode to nothing).
bool decode_sound(std::span<const uint8_t> bytes, PcmSound& out);

} // namespace platform
