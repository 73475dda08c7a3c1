/*
 * Keeps the game's fonts and the script functions that query them. Each CFont reads and writes its
 * stored record (name, size, style, character range, one rectangle and metrics per glyph, and a
 * compressed alpha map of the glyph sheet) and turns that map into a texture. A file-local
 * resource list holds the fonts, and the font_* functions and the list reader and writer act on
 * it. install_font_loader hooks the reader into the fonts load step; textures are made later, by
 * prepare_fonts, so loading itself never touches the graphics device.
 */
#include "runner/resources/Font_Class.h"

#include "runner/graphics/Graphics_Texture.h"
#include "runner/loading/Runner_Load.h"
#include "runner/loading/Support_Stream.h"
#include "runner/resources/Sprite_List.h"
#include "runner/script/Code_Error.h"
#include "runner/script/Code_Function.h"

// ---------------------------------------------------------------------------------------------
// The record

CFont::~CFont() {
    // A value of -1 marks a font without a texture, so only a texture that was actually made is
    // freed.
    if (m_texture >= 0) texture_free(m_texture);
}

// Returns false for a wrong version, a negative sheet size or an alpha map of the wrong size. One
// glyph record is read for every entry of m_glyphs, whatever m_first and m_last say.
bool CFont::read(CStream& s) {
    if (s.read_int() != kFontRecordVersion) return false;
    m_name = s.read_string();
    m_size = s.read_int();
    m_bold = s.read_bool();
    m_italic = s.read_bool();
    m_first = s.read_int();
    m_last = s.read_int();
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
    // Negative sizes are rejected before the product below is formed, so the unsigned
    // multiplication cannot start from a wrapped value; a 256 by 128 sheet needs exactly 32768
    // bytes.
    if (m_sheet_width < 0 || m_sheet_height < 0) return false;
    CStream alpha = s.read_compressed();
    // The map must cover the sheet exactly: drawing reads it by the stored size.
    if (alpha.size() != uint64_t(m_sheet_width) * uint64_t(m_sheet_height)) return false;
    m_alpha = std::move(alpha.bytes());
    return true;
}

// Writes the fields in the same order read takes them, so the two must change together.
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

// The old texture is freed first, so calling this again does not leak. No texture is made when
// m_sprite is 0 or more, or when the font has no name or no alpha map.
void CFont::make_texture() {
    if (m_texture >= 0) texture_free(m_texture);
    m_texture = -1;
    if (m_sprite >= 0 || m_name.empty() || m_alpha.empty()) return;
    m_texture = texture_from_alpha(m_sheet_width, m_sheet_height, m_alpha.data());
}

// ---------------------------------------------------------------------------------------------
// The font list

namespace {

CResourceList<CFont> g_fonts;

} // namespace

int font_count() { return g_fonts.count(); }
bool font_exists(int index) { return g_fonts.exists(index); }
CFont* font_get(int index) { return g_fonts.get(index); }
std::string font_name(int index) { return g_fonts.name(index); }
int find_font(std::string_view name) { return g_fonts.find(name); }

// A negative index is ignored. font_delete passes null here to empty a slot.
void font_set(int index, std::unique_ptr<CFont> font, std::string name) {
    if (index >= 0) g_fonts.set(index, std::move(font), std::move(name));
}

// The name comes from the count before appending, so with five fonts the new one is named
// "__newfont5".
int font_append_new(std::unique_ptr<CFont> font) {
    const int index = g_fonts.count();
    return g_fonts.append(std::move(font), "__newfont" + std::to_string(index));
}

void font_list_clear() { g_fonts.clear(); }

// Clears the list first so fonts from an earlier load do not remain. Each record is placed at the
// index it was stored with, and a record that fails to read makes the callback return false to
// read_resource_list.
bool read_font_list(CStream& s) {
    font_list_clear();
    return read_resource_list(s, kFontListVersion, [](CStream& record, int32_t index, std::string name) {
        auto font = std::make_unique<CFont>();
        if (!font->read(record)) return false;
        g_fonts.set(index, std::move(font), std::move(name));
        return true;
    });
}

// Every slot gets a presence flag, and the name and record follow only for a filled slot, so empty
// slots keep their indices when the list is read back.
void write_font_list(CStream& s) {
    s.write_int(kFontListVersion);
    s.write_int(font_count());
    for (int i = 0; i < font_count(); ++i) {
        const CFont* font = font_get(i);
        s.write_bool(font != nullptr);
        if (!font) continue;
        s.write_string(font_name(i));
        font->write(s);
    }
}

void install_font_loader() { set_step_reader(LoadStep::fonts, read_font_list); }

// Empty slots are skipped.
void prepare_fonts() {
    for (int i = 0; i < font_count(); ++i)
        if (CFont* font = font_get(i)) font->make_texture();
}

// ---------------------------------------------------------------------------------------------
// Functions of the scripting language

namespace {

// The first argument is rounded to the nearest integer to get the font index.
int index_arg(const RValue* args) { return round_to_int(args[0].real()); }

// Fields read -1 for a font that does not exist.
template <typename Get> void get_field(RValue& result, const RValue* args, Get get) {
    const CFont* font = font_get(index_arg(args));
    // Bold and italic come out as 1 or 0.
    result.set_real(font ? double(get(*font)) : -1.0);
}

// The signature every registered function shares; the two instances and the argument count go
// unused here.
#define HANDLER [](CInstance*, CInstance*, int, RValue& result, RValue* args)

// Each entry is a script name, its handler and its argument count. font_get_name and font_name do
// the same thing.
const RFunctionEntry kFontFunctions[] = {
    {"font_exists", HANDLER { result.set_real(font_exists(index_arg(args)) ? 1 : 0); }, 1},
    {"font_get_name", HANDLER { result.set_string(font_name(index_arg(args))); }, 1},
    {"font_name", HANDLER { result.set_string(font_name(index_arg(args))); }, 1},
    {"font_get_fontname", HANDLER {
         const CFont* font = font_get(index_arg(args));
         result.set_string(font ? font->m_name : std::string());
     }, 1},
    {"font_get_size", HANDLER { get_field(result, args, [](const CFont& f) { return f.m_size; }); }, 1},
    {"font_get_bold", HANDLER { get_field(result, args, [](const CFont& f) { return f.m_bold; }); }, 1},
    {"font_get_italic", HANDLER { get_field(result, args, [](const CFont& f) { return f.m_italic; }); }, 1},
    {"font_get_first", HANDLER { get_field(result, args, [](const CFont& f) { return f.m_first; }); }, 1},
    {"font_get_last", HANDLER { get_field(result, args, [](const CFont& f) { return f.m_last; }); }, 1},
    {"font_delete", HANDLER {
         const int index = index_arg(args);
         if (!font_exists(index)) {
             // The result is left untouched when there is no such font.
             action_error("Trying to delete non-existing font.", false);
             return;
         }
         font_set(index, nullptr, {});
         result.set_real(1);
     }, 1},
};

#undef HANDLER

} // namespace

void register_font_functions() { register_functions(kFontFunctions); }
