#pragma once
// Writes small test videos with the encoder: every picture one solid colour.
#include <cstdint>
#include <string>
#include <vector>

// Writes an MPEG-4 video in an AVI file of width × height at `rate` pictures a second, one
// picture per colour (0xRRGGBB); false with the reason in *error when it cannot.
bool write_tiny_video(const std::string& path, int width, int height, int rate,
                      const std::vector<uint32_t>& colors, std::string* error);
