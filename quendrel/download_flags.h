#pragma once
// The download-control flags a game sets with DownloadConfig1..3, and what they become in the
// browser's settings. Each of the four arguments of a configuration function controls one
// flag; 1 and 0 each mean "add" or "remove" (which one depends on the flag), any other value
// leaves the flag as it is.
#include <cstdint>

namespace quendrel {

enum DownloadFlag : uint32_t {
    kBackgroundSounds = 1u << 0,
    kImages = 1u << 1,
    kNoActiveXDownload = 1u << 2,
    kNoFrameDownload = 1u << 3,
    kNoJava = 1u << 4,
    kNoActiveXRun = 1u << 5,
    kNoScripts = 1u << 6,
    kResynchronize = 1u << 7,
    kUtf8UrlsOn = 1u << 8,
    kUtf8UrlsOff = 1u << 9,
    kVideos = 1u << 10,
    kNoMetaCharset = 1u << 11,
    kDownloadOnly = 1u << 12,
};

// A fresh browser shows images and plays media and scripts.
constexpr uint32_t kDefaultDownloadFlags = kBackgroundSounds | kImages | kVideos;

// Applies DownloadConfig<which> (1..3) with its four arguments to flags.
uint32_t apply_download_config(uint32_t flags, int which, const double (&values)[4]);

// What the flags mean for the browser: the settings it has a counterpart for.
struct BrowserContentSettings {
    bool images;
    bool scripts;
    bool media;
};
BrowserContentSettings content_settings(uint32_t flags);

// A pixel argument: the real rounded to the nearest integer, halves to even, and held within
// the range a window size can take (a NaN is 0).
int pixels(double value);

} // namespace quendrel
