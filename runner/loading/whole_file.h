#pragma once
// Whole-file helpers of the loader.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> read_file(const std::string& path);
// Writes (replacing) the whole file; false when that fails.
bool write_file(const std::string& path, std::span<const uint8_t> data);
