#pragma once
// Fonts: glyph sheets made by the game-making tool from a system font (an alpha map with a
// table of glyph rectangles), or fonts built at run time from a system font or a sprite.
// Reading a font never touches the graphics device; its texture is made when the graphics are
// prepared.
#include "runner/graphics/text_font.h"
#include "runner/resources/slot_list.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CStream;

constexpr int32_t kFontRecordVersion = 540;
constexpr int32_t kFontListVersion = 540;
constexpr int kFontCharacters = 256;

// Where a character's glyph lies in the sheet and how it is placed when drawn.
struct RGlyph {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t advance = 0; // pen movement after the character
    int32_t offset = 0;  // horizontal offset of the glyph from the pen
};

class CFont : public TextFont {
  public:
    CFont() = default;
    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Reads the record (version 540); false for a bad record.
    bool read(CStream& stream);
    void write(CStream& stream) const;

    // Frees the texture held; a font that is not a sprite font and has a system font name gets
    // a new texture from its alpha map (white, the map as alpha).
    void make_texture();
    void ensure_texture() override;
    // Frees the texture and puts every field back to its default.
    void clear();

    // Becomes a font built from an installed system font: the range clamped to 0..255 and the
    // glyph sheet rasterised (no texture yet: see make_texture). False when no system font
    // could be opened; the font then has an empty sheet and draws nothing. The name is taken
    // by value: callers may pass the font's own m_name, which clearing empties.
    bool build_from_system(std::string name, int size, bool bold, bool italic, int first, int last,
                           std::string* error = nullptr);
    // Becomes a font whose glyphs are the sub-images of a sprite, from character `first` on.
    // Proportional glyphs advance by their opaque width plus the separation, others by the
    // sprite width plus the separation. False when the sprite does not exist.
    bool build_from_sprite(int sprite, int first, bool proportional, int separation);

    // The range as it can index the glyph table (a damaged record may hold anything).
    int first_char() const;
    int last_char() const;
    bool in_range(unsigned char c) const { return c >= first_char() && c <= last_char(); }
    // The advance of c; a character outside the range moves by the space (when 32 is in the
    // range) or else by the first character.
    int char_advance(unsigned char c) const;
    int line_height() const override { return m_glyphs[size_t(first_char())].height; }
    int line_width(std::string_view line) const override;

    // Draws a line of text with the pen starting at (x, y), moving along the angle (degrees,
    // anticlockwise) with the glyphs scaled; characters outside the range are skipped.
    void draw_line(std::string_view line, double x, double y, double xscale, double yscale,
                   double angle, const RTextPaint& paint) const override;

    std::string m_name;  // system font name
    int32_t m_size = 12; // point size
    bool m_bold = false;
    bool m_italic = false;
    int32_t m_first = 32; // range of characters in the font, within 0..255
    int32_t m_last = 128;
    int32_t m_sprite = -1; // for a sprite font, the sprite whose sub-images are the glyphs
    std::array<RGlyph, kFontCharacters> m_glyphs{};
    int32_t m_sheet_width = 0, m_sheet_height = 0;
    std::vector<uint8_t> m_alpha; // coverage per sheet pixel, row by row from the top
    int32_t m_texture = -1;
};

// The font list's part of the slot list (see slot_list.h).
template <> struct ResourceKind<CFont> {
    static constexpr int32_t kListVersion = kFontListVersion;
    static constexpr const char* kNewName = "__newfont";
    static constexpr bool kKeepsTrailingSlots = false;
};

// --- the font list: one font and one name per slot ---
int font_count();
bool font_exists(int index);
CFont* font_get(int index);       // null when the slot holds no font
std::string font_name(int index); // "<undefined>" when absent
int find_font(std::string_view name);
void font_set(int index, std::unique_ptr<CFont> font, std::string name);
// Appends a font named "__newfont" + its index; returns the index.
int font_append_new(std::unique_ptr<CFont> font);
void font_list_clear();

bool read_font_list(CStream& stream);
void write_font_list(CStream& stream);
// Also hands text drawing the font list and its default font.
void install_font_loader();
// Makes the textures of every font (graphics preparation).
void prepare_fonts();

// The font_* functions: exists, names and fields, adding and replacing from system fonts
// and sprites, delete (builtins_fonts.cpp).
void register_font_functions();
