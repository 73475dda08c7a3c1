/*
 * Rewrites game paths to use "/" and finds the running program's file by reading the
 * /proc/self/exe link; program_directory builds on program_path.
 */
#include "runner/platform/paths.h"

#include <algorithm>
#include <filesystem>

namespace platform {

std::string native_path(std::string_view game_path) {
    std::string path(game_path);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string program_path() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // An unreadable link gives "", and program_directory then returns "" as well.
    return error ? std::string() : self.string();
}

std::string program_directory() {
    return std::filesystem::path(program_path()).parent_path().string();
}

} // namespace platform
