// Opens videos through the FFmpeg decoder module (librunner_video.so), loaded on the first
// video a game plays. It is looked for beside the program first (a runner installed with its
// module), then where the build wrote it.
#include "runner/platform/video.h"

#include <dlfcn.h>

#include <filesystem>

namespace platform {

namespace {

using OpenVideoFunction = VideoDecoder* (*)(const char* path, std::string* error);

constexpr const char* kModuleName = "librunner_video.so";

// The module's entry point, or null with the reason; loaded once and kept for the program's
// life (decoders made by it must never outlive its code).
OpenVideoFunction video_module(std::string* error) {
    static OpenVideoFunction open = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::error_code ec;
        const auto beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
        void* module = nullptr;
        for (const std::string& path :
             {(beside / kModuleName).string(), std::string(RUNNER_VIDEO_MODULE)}) {
            if ((module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
            failure = dlerror();
        }
        if (module) open = reinterpret_cast<OpenVideoFunction>(dlsym(module, "runner_video_open"));
        if (module && !open) failure = "the video module has no entry point";
        if (!open) failure = "the video decoder cannot be loaded (" + failure + ")";
    }
    if (!open && error) *error = failure;
    return open;
}

} // namespace

std::unique_ptr<VideoDecoder> open_video(const std::string& path, std::string* error) {
    const OpenVideoFunction open = video_module(error);
    return std::unique_ptr<VideoDecoder>(open ? open(path.c_str(), error) : nullptr);
}

} // namespace platform
