// The font functions of the scripting language: font_*.
#include "runner/resources/font.h"
#include "runner/resources/resource_fields.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <memory>

namespace {

// A new font from a system font, from the arguments (name, size, bold, italic, first, last)
// starting at args[0]; its texture is made at once.
std::unique_ptr<CFont> system_font_arg(const RValue* args) {
    // The font is built from (name, size, bold, italic, first, last). make_texture is called here
    // for system fonts only; sprite_font_arg never calls it.
    auto font = std::make_unique<CFont>();
    font->build_from_system(string_arg(args, 0), int_arg(args, 1), bool_arg(args, 2),
                            bool_arg(args, 3), int_arg(args, 4), int_arg(args, 5));
    font->make_texture();
    return font;
}

// A new sprite font from (sprite, first, proportional, separation) at args[0]; null when the
// sprite does not exist.
std::unique_ptr<CFont> sprite_font_arg(const RValue* args) {
    // When build_from_sprite fails, the half-built font is dropped with the unique_ptr and the
    // caller sees null.
    auto font = std::make_unique<CFont>();
    if (!font->build_from_sprite(int_arg(args, 0), int_arg(args, 1), bool_arg(args, 2),
                                 int_arg(args, 3)))
        return nullptr;
    return font;
}

const RFunctionEntry kFontFunctions[] = {
    {"font_exists", [](HANDLER_PARAMETERS) { set_bool(result, font_exists(int_arg(args, 0))); }, 1},
    {"font_get_name", [](HANDLER_PARAMETERS) { result.set_string(font_name(int_arg(args, 0))); },
     1},
    {"font_name", [](HANDLER_PARAMETERS) { result.set_string(font_name(int_arg(args, 0))); }, 1},
    {"font_get_fontname",
     [](HANDLER_PARAMETERS) {
         // font_name gives the slot's name, while this returns the font's m_name, or an empty
         // string when there is no font.
         const CFont* font = font_get(int_arg(args, 0));
         result.set_string(font ? font->m_name : std::string());
     },
     1},
    FIELD_GETTER("font_get_size", font_get, &CFont::m_size),
    FIELD_GETTER("font_get_bold", font_get, &CFont::m_bold),
    FIELD_GETTER("font_get_italic", font_get, &CFont::m_italic),
    FIELD_GETTER("font_get_first", font_get, &CFont::m_first),
    FIELD_GETTER("font_get_last", font_get, &CFont::m_last),
    {"font_add",
     [](HANDLER_PARAMETERS) { result.set_real(font_append_new(system_font_arg(args))); }, 6},
    {"font_add_sprite",
     [](HANDLER_PARAMETERS) {
         auto font = sprite_font_arg(args);
         if (!font) {
             action_error("Trying to create font from non-existing sprite.", false);
             result.set_real(-1); // 0 would name a font that may exist
             return;
         }
         result.set_real(font_append_new(std::move(font)));
     },
     4},
    {"font_replace",
     [](HANDLER_PARAMETERS) {
         // Existence is checked before system_font_arg, so no font is built for a missing slot.
         // The font's arguments start at args + 1, and font_name(index) keeps the slot's old name.
         const int index = int_arg(args, 0);
         if (!font_exists(index)) {
             action_error("Trying to replace non-existing font.", false);
             return;
         }
         font_set(index, system_font_arg(args + 1), font_name(index));
         result.set_real(1);
     },
     7},
    {"font_replace_sprite",
     [](HANDLER_PARAMETERS) {
         const int index = int_arg(args, 0);
         if (!font_exists(index)) {
             action_error("Trying to replace non-existing font.", false);
             return;
         }
         // The sprite font is built only after the slot is known to exist. If the sprite is
         // missing, the old font stays in place.
         auto font = sprite_font_arg(args + 1);
         if (!font) {
             action_error("Trying to replace font from non-existing sprite.", false);
             return;
         }
         font_set(index, std::move(font), font_name(index));
         result.set_real(1);
     },
     5},
    {"font_delete",
     [](HANDLER_PARAMETERS) {
         const int index = int_arg(args, 0);
         if (!font_exists(index)) {
             action_error("Trying to delete non-existing font.", false);
             return;
         }
         // Deleting stores null with an empty name in the slot through font_set, and the result
         // becomes 1.
         font_set(index, nullptr, {});
         result.set_real(1);
     },
     1},
};

} // namespace

void register_font_functions() {
    register_functions(kFontFunctions);
}
