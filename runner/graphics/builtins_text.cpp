/*
 * Binds the script's text built-ins to the text module. Each table entry pairs a name with a
 * lambda and the argument count it is registered with. The lambda reads its arguments with
 * int_arg, real_arg and text_of_value and forwards them to text_width, text_height, text_draw or
 * text_draw_transformed. Plain draw calls take their paint from the current draw colour and alpha.
 * The _color variants build a four-corner gradient paint from their trailing arguments.
 * register_text_functions hands the whole table to register_functions at once.
 */
#include "runner/graphics/builtins_text.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/text.h"
#include "runner/graphics/text_font.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"

#include <algorithm>

namespace {

// The draw colour and alpha.
RTextPaint draw_paint() {
    // All four corners get the one draw colour, so flat text goes through the same RTextPaint path
    // as a gradient. Unlike gradient_paint, this leaves the gradient flag unset and does not clamp
    // the alpha.
    RTextPaint paint;
    paint.c1 = paint.c2 = paint.c3 = paint.c4 = draw_get_color();
    paint.alpha = draw_get_alpha();
    return paint;
}

// Four colours c1..c4 and an alpha starting at args[i].
RTextPaint gradient_paint(const RValue* args, int i) {
    RTextPaint paint;
    paint.c1 = int_arg(args, i);
    paint.c2 = int_arg(args, i + 1);
    paint.c3 = int_arg(args, i + 2);
    paint.c4 = int_arg(args, i + 3);
    // Only the alpha is clamped, so 1.5 becomes 1.0 and -0.2 becomes 0.0; the four colours pass
    // through as given.
    paint.alpha = std::clamp(real_arg(args, i + 4), 0.0, 1.0);
    paint.gradient = true;
    return paint;
}

// The last number in each entry is the argument count: x, y and text take three slots, the ext
// variants add two ints, transformed adds three reals, and a gradient adds five.
const RFunctionEntry kTextFunctions[] = {
    {"draw_set_font", [](HANDLER_PARAMETERS) { text_set_font(int_arg(args, 0)); }, 1},
    {"draw_set_halign", [](HANDLER_PARAMETERS) { text_set_halign(int_arg(args, 0)); }, 1},
    {"draw_set_valign", [](HANDLER_PARAMETERS) { text_set_valign(int_arg(args, 0)); }, 1},
    {"string_width",
     [](HANDLER_PARAMETERS) { result.set_real(text_width(text_of_value(args[0]), -1)); }, 1},
    {"string_height",
     [](HANDLER_PARAMETERS) { result.set_real(text_height(text_of_value(args[0]), -1, -1)); }, 1},
    {"string_width_ext",
     [](HANDLER_PARAMETERS) {
         // Only args[2] reaches text_width as its second parameter, where plain string_width
         // passes -1; args[1] is counted but not read here.
         result.set_real(text_width(text_of_value(args[0]), int_arg(args, 2)));
     },
     3},
    {"string_height_ext",
     [](HANDLER_PARAMETERS) {
         // Both extra arguments reach text_height; plain string_height passes -1 for each.
         result.set_real(text_height(text_of_value(args[0]), int_arg(args, 1), int_arg(args, 2)));
     },
     3},
    {"draw_text",
     [](HANDLER_PARAMETERS) {
         // The two -1 values are the same ones the plain string_width and string_height pass when
         // no ext arguments are given.
         text_draw(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), -1, -1,
                   draw_paint());
     },
     3},
    {"draw_text_ext",
     [](HANDLER_PARAMETERS) {
         text_draw(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), int_arg(args, 3),
                   int_arg(args, 4), draw_paint());
     },
     5},
    {"draw_text_transformed",
     [](HANDLER_PARAMETERS) {
         text_draw_transformed(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), -1, -1,
                               real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                               draw_paint());
     },
     6},
    {"draw_text_ext_transformed",
     [](HANDLER_PARAMETERS) {
         text_draw_transformed(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]),
                               int_arg(args, 3), int_arg(args, 4), real_arg(args, 5),
                               real_arg(args, 6), real_arg(args, 7), draw_paint());
     },
     8},
    {"draw_text_color",
     [](HANDLER_PARAMETERS) {
         // The gradient begins right after x, y and text, so it spans args[3..7]; 3 + 5 gives the
         // count of 8.
         text_draw(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), -1, -1,
                   gradient_paint(args, 3));
     },
     8},
    {"draw_text_transformed_color",
     [](HANDLER_PARAMETERS) {
         // The three transform reals take args[3..5], so the gradient starts at 6 and ends at 10,
         // for 11 arguments.
         text_draw_transformed(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), -1, -1,
                               real_arg(args, 3), real_arg(args, 4), real_arg(args, 5),
                               gradient_paint(args, 6));
     },
     11},
    {"draw_text_ext_color",
     [](HANDLER_PARAMETERS) {
         // The two ext ints take args[3..4], so the gradient starts at 5 and the call needs 10
         // arguments.
         text_draw(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]), int_arg(args, 3),
                   int_arg(args, 4), gradient_paint(args, 5));
     },
     10},
    {"draw_text_ext_transformed_color",
     [](HANDLER_PARAMETERS) {
         // Ext ints at 3..4 and transform reals at 5..7 push the gradient to args[8..12], giving
         // 13 arguments.
         text_draw_transformed(real_arg(args, 0), real_arg(args, 1), text_of_value(args[2]),
                               int_arg(args, 3), int_arg(args, 4), real_arg(args, 5),
                               real_arg(args, 6), real_arg(args, 7), gradient_paint(args, 8));
     },
     13},
};

} // namespace

void register_text_functions() {
    register_functions(kTextFunctions);
}
