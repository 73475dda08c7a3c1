/*
 * Holds fonts as stored records. A font is a glyph box and advance for each character code plus an
 * alpha map of the glyph sheet; a font can instead use a sprite whose sub-images are the glyphs.
 * Fonts are built from a system font or a sprite, read from and written to the game data, and
 * turned into a texture when a device exists. draw_line then places each glyph along a rotated
 * line by char_advance. The list functions forward to the shared list in resources_state, and
 * install_font_loader also gives the text drawer its font lookup and a fallback font.
 */
#include "runner/resources/font.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/textures.h"
#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/platform/system_font.h"
#include "runner/resources/resources_state.h"
#include "runner/resources/sprite_list.h"
#include "runner/script/error_reporting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// ---------------------------------------------------------------------------------------------
// The record

CFont::~CFont() {
    // m_texture is -1 when no texture is held.
    if (m_texture >= 0) texture_free(m_texture);
}

bool CFont::read(CStream& s) {
    if (s.read_int() != kFontRecordVersion) return false;
    m_name = s.read_string();
    m_size = s.read_int();
    m_bold = s.read_bool();
    m_italic = s.read_bool();
    m_first = s.read_int();
    m_last = s.read_int();
    // Every table entry is read, not only those from m_first to m_last.
    for (RGlyph& g : m_glyphs) {
        g.x = s.read_int();
        g.y = s.read_int();
        g.width = s.read_int();
        g.height = s.read_int();
        g.advance = s.read_int();
        g.offset = s.read_int();
    }
    m_sheet_width = s.read_int();
    m_sheet_height = s.read_int();
    // Negative sizes are refused before the size check multiplies them. A 256 × 64 sheet needs
    // exactly 16384 alpha bytes.
    if (m_sheet_width < 0 || m_sheet_height < 0) return false;
    CStream alpha = s.read_compressed();
    // The map must cover the sheet exactly: drawing reads it by the stored size.
    if (alpha.size() != uint64_t(m_sheet_width) * uint64_t(m_sheet_height)) return false;
    m_alpha = std::move(alpha.bytes());
    return true;
}

void CFont::write(CStream& s) const {
    s.write_int(kFontRecordVersion);
    s.write_string(m_name);
    s.write_int(m_size);
    s.write_bool(m_bold);
    s.write_bool(m_italic);
    s.write_int(m_first);
    s.write_int(m_last);
    for (const RGlyph& g : m_glyphs) {
        s.write_int(g.x);
        s.write_int(g.y);
        s.write_int(g.width);
        s.write_int(g.height);
        s.write_int(g.advance);
        s.write_int(g.offset);
    }
    s.write_int(m_sheet_width);
    s.write_int(m_sheet_height);
    s.write_compressed(m_alpha);
}

void CFont::make_texture() {
    if (m_texture >= 0) texture_free(m_texture);
    m_texture = -1;
    // Sprite fonts draw from the sprite's textures, and a font without name or alpha data gets
    // none, so these keep -1.
    if (m_sprite >= 0 || m_name.empty() || m_alpha.empty()) return;
    m_texture = texture_from_alpha(m_sheet_width, m_sheet_height, m_alpha.data());
}

void CFont::ensure_texture() {
    // Remakes the texture when it has been lost; without a device nothing is made.
    if (device_exists() && !texture_exists(m_texture)) make_texture();
}

namespace {

bool blank(const CBitmap32& image) {
    const uint32_t* p = image.pixels();
    // An image is blank when every pixel's top byte, its alpha, is zero.
    return std::none_of(p, p + size_t(image.width()) * size_t(image.height()),
                        [](uint32_t pixel) { return (pixel >> 24) != 0; });
}

} // namespace

void CFont::clear() {
    if (m_texture >= 0) texture_free(m_texture);
    m_texture = -1;
    m_name.clear();
    m_size = 12;
    m_bold = m_italic = false;
    m_first = 32;
    m_last = 128;
    m_sprite = -1;
    m_glyphs = {};
    m_sheet_width = m_sheet_height = 0;
    m_alpha.clear();
}

bool CFont::build_from_system(std::string name, int size, bool bold, bool italic, int first,
                              int last, std::string* error) {
    // Cleared before building, so a failed platform call leaves a font that holds only the name,
    // size, style and clamped range.
    clear();
    m_name = std::move(name);
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    m_first = std::clamp(first, 0, 255);
    m_last = std::clamp(last, 0, 255);
    platform::GlyphSheet sheet;
    const platform::SystemFontRequest request{m_name, size, bold, italic, m_first, m_last};
    if (!platform::build_glyph_sheet(request, sheet, error)) return false;
    for (int c = 0; c < kFontCharacters; ++c) {
        const platform::SheetGlyph& g = sheet.glyphs[size_t(c)];
        m_glyphs[size_t(c)] = RGlyph{g.x, g.y, g.width, g.height, g.advance, g.offset};
    }
    m_sheet_width = sheet.width;
    m_sheet_height = sheet.height;
    m_alpha = std::move(sheet.alpha);
    return true;
}

bool CFont::build_from_sprite(int sprite, int first, bool proportional, int separation) {
    CSprite* source = sprite_get(sprite);
    // A missing sprite returns false and leaves the font untouched.
    if (!source) return false;
    clear();
    m_sprite = sprite;
    m_first = std::clamp(first, 0, 255);
    // The last code is capped at 255: first 32 with 96 sub-images gives last 127.
    m_last = std::min(255, m_first + source->count() - 1);
    for (RGlyph& g : m_glyphs)
        g.height = source->m_height;
    for (int c = m_first; c <= m_last; ++c) {
        RGlyph& g = m_glyphs[size_t(c)];
        const CBitmap32& image = source->m_images[size_t(c - m_first)];
        // A blank sub-image (a space) keeps the starting box (width − 1, 0), which would move
        // the pen backwards; it advances like a fixed-width glyph instead.
        if (proportional && !blank(image)) {
            const RBoundingBox box = image.bounding_box();
            // Left 2, right 9 and separation 1 give advance 8. The offset of −2 then shifts the
            // image left, so the ink starts at the pen.
            g.advance = box.right + separation - box.left;
            g.offset = -box.left;
        } else {
            g.advance = source->m_width + separation;
        }
    }
    return true;
}

int CFont::first_char() const {
    return std::clamp(m_first, 0, kFontCharacters - 1);
}
int CFont::last_char() const {
    return std::clamp(m_last, 0, kFontCharacters - 1);
}

int CFont::char_advance(unsigned char c) const {
    // A code outside the range advances like a space, or like the first code when space is outside
    // the range too.
    if (in_range(c)) return m_glyphs[c].advance;
    if (in_range(' ')) return m_glyphs[size_t(' ')].advance;
    return m_glyphs[size_t(first_char())].advance;
}

int CFont::line_width(std::string_view line) const {
    // Summed wide: a damaged glyph table may hold any advances.
    int64_t width = 0;
    for (unsigned char c : line)
        width += char_advance(c);
    return int(std::clamp<int64_t>(width, -INT32_MAX, INT32_MAX)); // negating stays defined
}

void CFont::draw_line(std::string_view line, double x, double y, double xscale, double yscale,
                      double angle, const RTextPaint& paint) const {
    CSprite* sprite = m_sprite >= 0 ? sprite_get(m_sprite) : nullptr;
    if (m_sprite >= 0 && !sprite) return;
    // Positions run along the rotated line, with y subtracted because screen y grows downwards. At
    // 90 degrees, cos is 0 and sin is 1, so px stays x and py = y − xscale × (p + offset): the
    // text runs upwards.
    const double a = angle * std::numbers::pi / 180.0;
    const double cos_a = std::cos(a), sin_a = std::sin(a);
    // Gradients run across the whole line: each character takes the colours at its own span.
    const double total = paint.gradient ? line_width(line) : 0;
    // A zero total width maps every pen position to the start colours.
    const auto along = [total](int p) { return total != 0 ? p / total : 0.0; };
    int p = 0; // distance of the pen from the line start, unscaled
    for (unsigned char c : line) {
        const int advance = char_advance(c);
        // Codes outside the range are not drawn but still move the pen.
        if (in_range(c)) {
            const RGlyph& g = m_glyphs[c];
            const double px = x + xscale * (p + g.offset) * cos_a;
            const double py = y - xscale * (p + g.offset) * sin_a;
            if (!paint.gradient && sprite) {
                draw_texture_transformed(sprite->texture(c - m_first), paint.c1, paint.alpha, px,
                                         py, xscale, yscale, angle, sprite->m_xorigin,
                                         sprite->m_yorigin);
            } else if (!paint.gradient) {
                draw_texture_part(m_texture, paint.c1, paint.alpha, g.x, g.y, g.width, g.height, px,
                                  py, xscale, yscale, angle);
            } else {
                // Top corners blend c1 into c2 and bottom corners blend c4 into c3, by the
                // fraction of the line. With total 100, a glyph at pen 20 with advance 10 takes
                // 0.2 on its left and 0.3 on its right.
                const int32_t tl = merge_color(paint.c1, paint.c2, along(p));
                const int32_t tr = merge_color(paint.c1, paint.c2, along(p + advance));
                const int32_t br = merge_color(paint.c4, paint.c3, along(p + advance));
                const int32_t bl = merge_color(paint.c4, paint.c3, along(p));
                if (sprite)
                    draw_texture_general(sprite->texture(c - m_first), tl, tr, br, bl, paint.alpha,
                                         0, 0, sprite->m_width, sprite->m_height, px, py, xscale,
                                         yscale, angle);
                else
                    draw_texture_general(m_texture, tl, tr, br, bl, paint.alpha, g.x, g.y, g.width,
                                         g.height, px, py, xscale, yscale, angle);
            }
        }
        p += advance;
    }
}

// ---------------------------------------------------------------------------------------------
// The font list

int font_count() {
    return resources_state().fonts.count();
}
bool font_exists(int index) {
    return resources_state().fonts.exists(index);
}
CFont* font_get(int index) {
    return resources_state().fonts.get(index);
}
std::string font_name(int index) {
    return resources_state().fonts.name(index);
}
int find_font(std::string_view name) {
    return resources_state().fonts.find(name);
}

void font_set(int index, std::unique_ptr<CFont> font, std::string name) {
    resources_state().fonts.set(index, std::move(font), std::move(name));
}

int font_append_new(std::unique_ptr<CFont> font) {
    return resources_state().fonts.append_new(std::move(font));
}

void font_list_clear() {
    resources_state().fonts.clear();
}

// The whole font list as stored in the game data, read and written by the shared list in
// resources_state.
bool read_font_list(CStream& s) {
    return resources_state().fonts.read(s);
}

void write_font_list(CStream& s) {
    resources_state().fonts.write(s);
}

void install_font_loader() {
    set_step_reader(LoadStep::fonts, read_font_list);
    // While no font is chosen, text is drawn in "Arial" 12 with characters 32 to 127.
    set_text_font_source({[](int index) -> TextFont* { return font_get(index); },
                          [] {
                              auto font = std::make_unique<CFont>();
                              font->build_from_system("Arial", 12, false, false, 32, 127);
                              return std::unique_ptr<TextFont>(std::move(font));
                          }});
}

void prepare_fonts() {
    // Each font's texture is remade, freeing any old one first; returning true carries on through
    // every font.
    resources_state().fonts.each([](int, CFont& font) {
        font.make_texture();
        return true;
    });
}
