#pragma once
// The video service: a video file decoded picture by picture, with its sound, for splash
// screens. Pictures are 0xAARRGGBB, top row first, at the video's own size; sound comes in
// blocks of interleaved 16-bit stereo. The caller paces both by their times.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class VideoDecoder {
  public:
    virtual ~VideoDecoder() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The next picture in display order and its time in seconds from the start; false at the
    // end of the video (damage further on ends it the same way).
    virtual bool next_picture(std::vector<uint32_t>* pixels, double* seconds) = 0;
    // Sound frames a second of the video's sound; 0 when it has none (or none that decodes).
    virtual int sound_rate() const = 0;
    // The next block of sound as interleaved stereo samples, and the time of its first frame
    // in seconds from the start; false at the end of the sound.
    virtual bool next_sound(std::vector<int16_t>* samples, double* seconds) = 0;
    // Back to the first picture and the first sound; false when the file cannot be read from
    // its start again.
    virtual bool rewind() = 0;
};

// Opens a video file; null with the reason in *error when it is missing, not a video or of a
// kind that cannot be decoded.
std::unique_ptr<VideoDecoder> open_video(const std::string& path, std::string* error);

} // namespace platform
