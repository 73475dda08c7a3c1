#include "runner/platform/system_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// Strings hold the Windows Western code page; bytes 128..159 are not Latin-1 there.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t code_point(int c) {
    if (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80] != 0) return kCp1252High[c - 0x80];
    return char32_t(c);
}

// One FreeType library for the whole program; faces are opened per sheet.
FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

struct MatchedFace {
    std::string file;
    int index = 0;
    bool embolden = false; // the face found is not bold: thicken the outlines
    bool oblique = false;  // the face found is upright: slant the outlines
};

MatchedFace match_face(const std::string& name, bool bold, bool italic) {
    MatchedFace out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return out;
    // The name goes in as a plain value, never through FcNameParse: ':' or '=' in a game's
    // font name cannot add properties to the request.
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        out.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        out.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
        out.oblique = italic && slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return out;
}

// A rendered character: its coverage and where it sits relative to the pen and the baseline.
struct Rendered {
    int left = 0, top = 0; // bitmap origin: pen x + left, baseline y − top
    int width = 0, rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

Rendered render_character(FT_Face face, int c, const MatchedFace& style) {
    Rendered r;
    const FT_UInt index = FT_Get_Char_Index(face, code_point(c));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return r;
    FT_GlyphSlot slot = face->glyph;
    if (style.oblique) FT_GlyphSlot_Oblique(slot);
    if (style.embolden) FT_GlyphSlot_Embolden(slot);
    r.advance = int((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return r;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return r;
    r.left = slot->bitmap_left;
    r.top = slot->bitmap_top;
    r.width = int(bm.width);
    r.rows = int(bm.rows);
    r.coverage.resize(size_t(r.width) * size_t(r.rows));
    const int pitch = std::abs(bm.pitch);
    for (int y = 0; y < r.rows; ++y) {
        // A negative pitch stores the rows bottom first.
        const int src_row = bm.pitch >= 0 ? y : r.rows - 1 - y;
        std::copy_n(bm.buffer + size_t(src_row) * size_t(pitch), r.width,
                    r.coverage.begin() + ptrdiff_t(size_t(y) * size_t(r.width)));
    }
    return r;
}

// Places the cells of first..last left to right, one pixel apart, in rows of line height + 1;
// a cell that would reach the sheet width starts a new row unless it is the row's first.
// Returns the sheet height.
int layout_cells(GlyphSheet& sheet, int first, int last, int line_height) {
    int x = 0, y = 0;
    for (int c = first; c <= last; ++c) {
        SheetGlyph& g = sheet.glyphs[size_t(c)];
        if (x > 0 && x + g.width >= sheet.width) {
            x = 0;
            y += line_height + 1;
        }
        g.x = x;
        g.y = y;
        x += g.width + 1;
    }
    return y + line_height + 1;
}

} // namespace

std::string match_font_file(const std::string& name, bool bold, bool italic) {
    return match_face(name, bold, italic).file;
}

bool build_glyph_sheet(const SystemFontRequest& request, GlyphSheet& sheet, std::string* error) {
    // FreeType faces of one library must not be used from two threads at once.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    sheet = GlyphSheet{};
    const auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    FT_Library library = freetype();
    if (!library) return fail("the font rasteriser cannot start");
    const MatchedFace style = match_face(request.name, request.bold, request.italic);
    if (style.file.empty()) return fail("no installed font matches \"" + request.name + "\"");
    FT_Face face = nullptr;
    if (FT_New_Face(library, style.file.c_str(), style.index, &face) != 0)
        return fail("cannot open the font file " + style.file);
    const int points = std::clamp(request.size, 1, kMaxFontPointSize);
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(points) * 64, kFontDpi, kFontDpi) != 0) {
        FT_Done_Face(face);
        return fail("cannot size the font " + style.file);
    }

    // The line height is the height of the text "W": ascent plus descent of the face.
    const FT_Size_Metrics& metrics = face->size->metrics;
    const int ascent = int((metrics.ascender + 63) >> 6);
    const int line_height = std::max(1, ascent + int((-metrics.descender + 63) >> 6));
    const int first = std::clamp(request.first, 0, 255);
    const int last = std::clamp(request.last, 0, 255);

    // The ABC widths of a character: A is the bitmap's left bearing, B its width, A + B + C
    // the advance.
    std::vector<Rendered> rendered;
    for (int c = first; c <= last; ++c) {
        Rendered r = render_character(face, c, style);
        SheetGlyph& g = sheet.glyphs[size_t(c)];
        g.width = r.width + 1;
        g.height = line_height;
        g.advance = r.advance;
        g.offset = r.left;
        rendered.push_back(std::move(r));
    }
    FT_Done_Face(face);

    sheet.width = kSheetStartWidth;
    sheet.height = layout_cells(sheet, first, last, line_height);
    while (sheet.width < sheet.height) {
        sheet.width *= 2;
        sheet.height = layout_cells(sheet, first, last, line_height);
    }

    // Each character is drawn white on black with its bitmap at the cell's left edge and its
    // baseline at the cell's ascent; the coverage is the alpha. (Drawing it again black on
    // white and taking the mean of the two coverages gives the same bytes for a grey-level
    // rasteriser, so one pass serves.) A glyph reaching outside its cell is clipped to the sheet.
    sheet.alpha.assign(size_t(sheet.width) * size_t(sheet.height), 0);
    for (int c = first; c <= last; ++c) {
        const Rendered& r = rendered[size_t(c - first)];
        const SheetGlyph& g = sheet.glyphs[size_t(c)];
        const int top = g.y + ascent - r.top;
        for (int y = 0; y < r.rows; ++y) {
            const int sy = top + y;
            if (sy < 0 || sy >= sheet.height) continue;
            for (int x = 0; x < r.width; ++x) {
                const int sx = g.x + x;
                if (sx < 0 || sx >= sheet.width) continue;
                uint8_t& dst = sheet.alpha[size_t(sy) * size_t(sheet.width) + size_t(sx)];
                dst = std::max(dst, r.coverage[size_t(y) * size_t(r.width) + size_t(x)]);
            }
        }
    }
    return true;
}

} // namespace platform
