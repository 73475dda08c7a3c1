#pragma once
// Installed system fonts: a family name is matched through fontconfig (so "Arial" finds its
// metric-compatible stand-in) and rasterised with FreeType into a glyph sheet: one alpha map
// holding every character of a range, white on black, with a table of where each glyph lies
// and how the pen moves over it. The runner and tamberlo both build sheets here, so a game's
// text looks the same wherever it was built.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr int kSheetCharacters = 256; // characters are the bytes of a string
constexpr int kSheetStartWidth = 128; // a sheet starts this wide and doubles as needed
// Larger sizes would make sheets beyond what a texture can hold; requests are clamped to this.
constexpr int kMaxFontPointSize = 200;
// Point sizes are turned into pixels at the usual desktop resolution.
constexpr int kFontDpi = 96;

struct SheetGlyph {
    int32_t x = 0, y = 0, width = 0, height = 0; // the cell in the sheet
    int32_t advance = 0;                         // pen movement after the character
    int32_t offset = 0;                          // horizontal shift of the cell from the pen
};

struct GlyphSheet {
    std::array<SheetGlyph, kSheetCharacters> glyphs{};
    int32_t width = 0, height = 0;
    std::vector<uint8_t> alpha; // width × height coverage bytes, top row first
};

struct SystemFontRequest {
    std::string name; // family name; fontconfig picks the closest installed face
    int size = 12;    // points; clamped to 1 .. kMaxFontPointSize
    bool bold = false;
    bool italic = false;
    int first = 32, last = 127; // range of characters, clamped to 0 .. 255
};

// Builds the sheet of the characters first..last (other entries stay 0). False, with a reason
// in *error, when no installed font can be opened; `sheet` is then left empty.
bool build_glyph_sheet(const SystemFontRequest& request, GlyphSheet& sheet, std::string* error);

// The file fontconfig chooses for a family and style ("" when none); for messages and tests.
std::string match_font_file(const std::string& name, bool bold, bool italic);

} // namespace platform
