#include "quendrel/download_flags.h"

#include <cmath>

namespace quendrel {

namespace {

// One argument's flag, and whether the value 1 adds it (else 1 removes it and 0 adds it).
struct FlagArgument {
    uint32_t flag;
    bool one_adds;
};

constexpr FlagArgument kConfigArguments[3][4] = {
    {{kBackgroundSounds, true},
     {kImages, true},
     {kNoActiveXDownload, false},
     {kNoFrameDownload, false}},
    {{kNoJava, false}, {kNoActiveXRun, false}, {kNoScripts, false}, {kResynchronize, true}},
    {{kUtf8UrlsOn, true}, {kVideos, true}, {kNoMetaCharset, false}, {kDownloadOnly, true}},
};

uint32_t apply_argument(uint32_t flags, FlagArgument argument, double value) {
    if (value != 1 && value != 0) return flags;
    const bool add = (value == 1) == argument.one_adds;
    return add ? flags | argument.flag : flags & ~argument.flag;
}

} // namespace

uint32_t apply_download_config(uint32_t flags, int which, const double (&values)[4]) {
    if (which < 1 || which > 3) return flags;
    for (int i = 0; i < 4; ++i) {
        // The URL encoding choice is two flags: any value but 0 asks for UTF-8, 0 refuses it;
        // the other flag of the pair is left as it was.
        if (which == 3 && i == 0) {
            flags |= values[0] != 0 ? kUtf8UrlsOn : kUtf8UrlsOff;
            continue;
        }
        flags = apply_argument(flags, kConfigArguments[which - 1][i], values[i]);
    }
    return flags;
}

BrowserContentSettings content_settings(uint32_t flags) {
    // "Download only" fetches pages without showing or running anything in them.
    const bool shows = !(flags & kDownloadOnly);
    return {shows && (flags & kImages) != 0, shows && !(flags & kNoScripts),
            shows && (flags & (kVideos | kBackgroundSounds)) != 0};
}

int pixels(double value) {
    constexpr double kLimit = 1 << 20;
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::nearbyint(std::fmax(-kLimit, std::fmin(kLimit, value))));
}

} // namespace quendrel
