/*
 * Moves fonts between PROJECT/fonts, the runner's global font list and the game data. A font file
 * carries either a made glyph table and alpha sheet, or only a system-font description that
 * font_from_file rasterises while reading. Dumping writes the table only when it holds a non-zero
 * value. It writes the sheet as a white PNG whose alpha is the coverage, which read_sheet turns
 * back into the same bytes.
 */
#include "tools/tamberlo/project_font.h"

#include "runner/resources/font.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/project_sprite.h"
#include "tools/tamberlo/resource_files.h"

using nlohmann::json;
namespace fs = std::filesystem;
using namespace project_files;
using namespace project_image;

namespace {

const char* const kGlyphShape =
    "must be 256 arrays [x, y, width, height, advance, offset] of integers";

// Accepts exactly kFontCharacters entries, each of six integers in the order x, y, width, height,
// advance, offset. Any other shape throws the one kGlyphShape message.
void read_glyphs(const json& glyphs, CFont& font) {
    if (!glyphs.is_array() || glyphs.size() != size_t(kFontCharacters))
        throw FieldError{"glyphs", kGlyphShape};
    for (size_t c = 0; c < glyphs.size(); ++c) {
        const json& g = glyphs[c];
        if (!g.is_array() || g.size() != 6) throw FieldError{"glyphs", kGlyphShape};
        int32_t v[6];
        for (size_t k = 0; k < 6; ++k) {
            if (!g[k].is_number_integer()) throw FieldError{"glyphs", kGlyphShape};
            // The value is read as 64 bits so that an out-of-range number such as 3000000000 is
            // refused rather than cut down to 32 bits.
            const int64_t n = g[k].get<int64_t>();
            if (n < INT32_MIN || n > INT32_MAX)
                throw FieldError{"glyphs", "values must fit in 32 bits"};
            v[k] = int32_t(n);
        }
        font.m_glyphs[c] = RGlyph{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
}

// The sheet's coverage is the alpha of the picture.
void read_sheet(const fs::path& file, CFont& font) {
    // All three flags are off, so no colour key changes the alpha the file holds.
    const CBitmap32 image = read_picture(file, false, false, false);
    if (!image.exists())
        throw FieldError{"sheet", "cannot read " + file.filename().string() + " as a picture"};
    font.m_sheet_width = image.width();
    font.m_sheet_height = image.height();
    // There is one coverage byte per pixel, taken from the top byte of each 32-bit pixel; a 256 ×
    // 128 sheet gives 32768 bytes.
    font.m_alpha.resize(size_t(image.width()) * size_t(image.height()));
    for (size_t i = 0; i < font.m_alpha.size(); ++i)
        font.m_alpha[i] = uint8_t(image.pixels()[i] >> 24);
}

// Fields left out keep the defaults of a new CFont. first and last must each lie in 0..255. glyphs
// and sheet are taken before f.finish() but decoded after it, and either may be given alone.
std::unique_ptr<CFont> font_from_file(const ResourceFile& file, std::string& name) {
    Fields f(file.fields);
    auto font = std::make_unique<CFont>();
    name = take_resource_name(f, file.stem);
    font->m_name = f.take_string("font", font->m_name);
    font->m_size = f.take_int("size", font->m_size);
    font->m_bold = f.take_bool("bold", font->m_bold);
    font->m_italic = f.take_bool("italic", font->m_italic);
    font->m_first = f.take_int("first", font->m_first);
    font->m_last = f.take_int("last", font->m_last);
    if (font->m_first < 0 || font->m_first > 255)
        throw FieldError{"first", "must be from 0 to 255"};
    if (font->m_last < 0 || font->m_last > 255) throw FieldError{"last", "must be from 0 to 255"};
    const json glyphs = f.take("glyphs");
    const json sheet = f.take("sheet");
    f.finish();
    if (!glyphs.is_null()) read_glyphs(glyphs, *font);
    if (!sheet.is_null()) {
        if (!sheet.is_string()) throw FieldError{"sheet", "must be a file name"};
        read_sheet(file.path.parent_path() / sheet.get<std::string>(), *font);
    }
    // A description without a made sheet is rasterised here, by the same code as fonts added
    // while a game runs, so the stored sheet looks like the runner's own.
    if (glyphs.is_null() && sheet.is_null() && !font->m_name.empty()) {
        std::string why;
        // A rasterising failure is reported under "font", with the reason that build_from_system
        // gave.
        if (!font->build_from_system(font->m_name, font->m_size, font->m_bold, font->m_italic,
                                     font->m_first, font->m_last, &why))
            throw FieldError{"font", why};
    }
    return font;
}

bool write_sheet(const CFont& font, const fs::path& file) {
    CBitmap32 image(font.m_sheet_width, font.m_sheet_height);
    // Each pixel is white, with the coverage byte as its alpha; this is the inverse of
    // read_sheet's >> 24.
    for (size_t i = 0; i < font.m_alpha.size(); ++i)
        image.pixels()[i] = uint32_t(font.m_alpha[i]) << 24 | 0xFFFFFF;
    return write_png(image, file);
}

} // namespace

bool read_fonts(const fs::path& project, std::string& error) {
    font_list_clear();
    // Room for every index is made by setting the highest slot, slots - 1, to no font, so 5 slots
    // sets slot 4. With no slots, nothing is set.
    const auto reserve = [](int slots) {
        if (slots > 0) font_set(slots - 1, nullptr, {});
    };
    return read_resource_folder(project / "fonts", error, reserve, [](const ResourceFile& file) {
        std::string name;
        auto font = font_from_file(file, name);
        font_set(file.index, std::move(font), std::move(name));
    });
}

void write_fonts(CStream& out) {
    write_font_list(out);
}

bool dump_fonts(const fs::path& project, std::string& error) {
    const fs::path folder = project / "fonts";
    const auto describe = [&](int i, const std::string& stem, json& j) {
        const CFont* font = font_get(i);
        j["font"] = font->m_name;
        j["size"] = font->m_size;
        j["bold"] = font->m_bold;
        j["italic"] = font->m_italic;
        j["first"] = font->m_first;
        j["last"] = font->m_last;
        // A font whose sheet is still to be made has an all-zero table: nothing to write.
        json glyphs = json::array();
        bool any = false;
        for (const RGlyph& g : font->m_glyphs) {
            glyphs.push_back({g.x, g.y, g.width, g.height, g.advance, g.offset});
            // any turns true at the first non-zero value in any glyph, so a table that is zero
            // throughout is left out.
            any = any || g.x || g.y || g.width || g.height || g.advance || g.offset;
        }
        if (any) j["glyphs"] = glyphs;
        // The sheet is written only when both of its dimensions are positive.
        if (font->m_sheet_width > 0 && font->m_sheet_height > 0) {
            j["sheet"] = stem + ".png";
            if (!write_sheet(*font, folder / (stem + ".png")))
                return cannot_write(folder / (stem + ".png"), error);
        }
        return true;
    };
    return dump_resource_folder(
        folder, font_count(), font_name, [&](int i) { return font_get(i) != nullptr; }, describe,
        error);
}
