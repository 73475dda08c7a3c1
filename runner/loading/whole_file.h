#pragma once
// Whole-file helpers of the loader and the tools: reading a file at once, writing one in place
// through a temporary file, and the reason a path cannot be read, for messages.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The whole file, or nothing when it cannot be read (a folder, a missing or unreadable file).
// Never throws.
std::optional<std::vector<uint8_t>> read_file(const std::string& path);
// The bytes from `offset` to the end of the file (none when it is shorter), or nothing when it
// cannot be read. Never throws.
std::optional<std::vector<uint8_t>> read_file_from(const std::string& path, uint64_t offset);
// Writes (replacing) the whole file; false when that fails.
bool write_file(const std::string& path, std::span<const uint8_t> data);
// Writes the whole file to a temporary file beside it and renames that into place, so an
// interrupted write never leaves a half-written file under the name.
bool write_file_atomically(const std::string& path, std::span<const uint8_t> data);
// Why `path` cannot be read as a file, as words that follow the path in a message
// ("is a directory", "does not exist", "cannot be read").
std::string unreadable_reason(const std::string& path);
// True when the path names an existing folder.
bool is_folder(const std::string& path);
