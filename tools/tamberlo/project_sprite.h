#pragma once
// Sprites in a project folder: PROJECT/sprites/<stem>.json with the sprite's properties and its
// sub-images as PNG files beside it. Also the picture files that backgrounds share with sprites.
#include "runner/graphics/bitmap.h"

#include <filesystem>
#include <string>

class CStream;

bool read_sprites(const std::filesystem::path& project, std::string& error);
void write_sprites(CStream& out);
bool dump_sprites(const std::filesystem::path& project, std::string& error);

namespace project_image {

// The pixels of a PNG (or other picture) file; with color_key the lower-left colour becomes
// transparent (and smooth softens the edges), else the file's own alpha is kept as it is.
CBitmap32 read_picture(const std::filesystem::path& file, bool color_key, bool transparent,
                       bool smooth);
// Writes the pixels with their alpha as a PNG file.
bool write_png(const CBitmap32& image, const std::filesystem::path& file);

} // namespace project_image
