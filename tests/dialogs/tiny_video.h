#pragma once
// Writes small test videos with the encoder: every picture one solid colour, with a sound
// track of tones when asked.
#include <cstdint>
#include <string>
#include <vector>

// The sound of a tiny video: mono 16-bit samples at kTinyVideoSoundRate, one sine tone (or
// silence for 0) of `tones_hz[i]` for the time of picture i, at half the full level. Entries
// beyond the pictures are sound that goes on after the last picture, a picture's time each.
constexpr int kTinyVideoSoundRate = 22050;

// Writes an MPEG-4 video in an AVI file of width × height at `rate` pictures a second, one
// picture per colour (0xRRGGBB), with a sound track when `tones_hz` is not empty; false with
// the reason in *error when it cannot. The sound is written in blocks of `sound_block` frames
// (0: one block per picture's time), each a packet of its own in the file.
bool write_tiny_video(const std::string& path, int width, int height, int rate,
                      const std::vector<uint32_t>& colors, std::string* error,
                      const std::vector<double>& tones_hz = {}, int sound_block = 0);
