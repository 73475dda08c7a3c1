#pragma once
// Fonts in a project folder: PROJECT/fonts/<stem>.json with the system font ("font"), size,
// style and character range, and, for a glyph sheet already made, the glyph table ("glyphs":
// 256 × [x, y, width, height, advance, offset]) and the sheet as an alpha PNG ("sheet").
// A font with a system font name but neither table nor sheet is rasterised when it is read.
#include <filesystem>
#include <string>

class CStream;

bool read_fonts(const std::filesystem::path& project, std::string& error);
void write_fonts(CStream& out);
bool dump_fonts(const std::filesystem::path& project, std::string& error);
