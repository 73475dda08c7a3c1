#pragma once
// Paths as games write them and as this system needs them.
#include <string>
#include <string_view>

namespace platform {

// Games written for Windows separate folders with "\"; here both "\" and "/" are accepted
// and the result uses "/".
std::string native_path(std::string_view game_path);

// Full path of the running program's own file, and the folder it lies in (no final "/").
std::string program_path();
std::string program_directory();

} // namespace platform
