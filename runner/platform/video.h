#pragma once
// The video service: a video file decoded picture by picture, for splash screens. Pictures are
// 0xAARRGGBB, top row first, at the video's own size; the caller paces them by their times.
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
    // Back to the first picture; false when the file cannot be read from its start again.
    virtual bool rewind() = 0;
};

// Opens a video file; null with the reason in *error when it is missing, not a video or of a
// kind that cannot be decoded.
std::unique_ptr<VideoDecoder> open_video(const std::string& path, std::string* error);

} // namespace platform
