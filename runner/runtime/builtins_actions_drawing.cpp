// The drawing actions: sprites, backgrounds, text, shapes, gradients, the draw colour and font,
// and the score, lives and health displays. Positions are relative to the target when the
// action is relative.
#include "runner/graphics/drawing.h"
#include "runner/resources/background_list.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/action_library.h"
#include "runner/runtime/runtime_state.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/instance.h"

#include <cmath>
#include <cstdio>

namespace {

// rx and ry wrap the relative coordinate of argument i in an RValue, ready for a BuiltinCall
// argument list.
RValue rx(const CInstance* self, const RValue* args, int i) {
    return RValue(relative_x(self, real_arg(args, i)));
}
RValue ry(const CInstance* self, const RValue* args, int i) {
    return RValue(relative_y(self, real_arg(args, i)));
}

void draw_text_at(const CInstance* self, const RValue* args, const RValue& text) {
    // Arguments 0 and 1 are the position, so actions whose text comes first pass args + 1; the
    // static BuiltinCall is built on the first call and kept.
    static BuiltinCall draw("draw_text");
    draw(nullptr, nullptr, {rx(self, args, 0), ry(self, args, 1), text});
}

// A whole real is written without decimals, any other with two.
RValue variable_text(const RValue& v) {
    // Strings and whole reals pass through unchanged; 3.14159 becomes the text "3.14" and 2.5
    // becomes "2.50".
    if (v.is_string() || v.real() == std::floor(v.real())) return v;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v.real());
    return RValue(std::string(text));
}

// Four relative corners, then the rest of the arguments unchanged, to one shape built-in.
void draw_shape(BuiltinCall& call, const CInstance* self, const RValue* args, int argc,
                std::initializer_list<RValue> extra) {
    // Slots 0 to 3 hold the relative corners, then the arguments from index 4 up to argc, then the
    // extra values, all capped at kMaxArguments.
    RValue values[kMaxArguments];
    values[0] = rx(self, args, 0);
    values[1] = ry(self, args, 1);
    values[2] = rx(self, args, 2);
    values[3] = ry(self, args, 3);
    int count = 4;
    // Gradient actions pass argc 4, so their colour arguments arrive only through extra, in the
    // order each shape needs.
    for (int i = 4; i < argc && count < kMaxArguments; ++i)
        values[count++] = args[i];
    for (const RValue& v : extra)
        if (count < kMaxArguments) values[count++] = v;
    call(nullptr, nullptr, values, count);
}

void draw_sprite_action(const CInstance* self, const RValue* args) {
    static BuiltinCall draw("draw_sprite");
    if (!sprite_exists(int_arg(args, 0)))
        return action_error("Trying to draw a non-existing sprite.", false);
    // A negative sub-image means self's current image index; without self the negative value is
    // passed on as given.
    const double sub = real_arg(args, 3) < 0 && self ? self->m_image_index : real_arg(args, 3);
    draw(nullptr, nullptr, {args[0], RValue(sub), rx(self, args, 1), ry(self, args, 2)});
}

void draw_background_action(const CInstance* self, const RValue* args) {
    // Argument 3 chooses draw_background_tiled over draw_background; the position arguments 1 and
    // 2 are relative.
    static BuiltinCall plain("draw_background"), tiled("draw_background_tiled");
    if (!background_exists(int_arg(args, 0)))
        return action_error("Trying to draw a non-existing background.", false);
    (bool_arg(args, 3) ? tiled : plain)(nullptr, nullptr,
                                        {args[0], rx(self, args, 1), ry(self, args, 2)});
}

void draw_life_images(const CInstance* self, const RValue* args) {
    static BuiltinCall draw("draw_sprite");
    const CSprite* s = sprite_get(int_arg(args, 2));
    // A missing sprite draws nothing and reports nothing.
    if (!s) return;
    const double x = relative_x(self, real_arg(args, 0)), y = relative_y(self, real_arg(args, 1));
    // One image per life, each the sprite's width further right: at x 100 with width 16 and 3
    // lives, images land at 100, 116 and 132; no lives draws none.
    for (int i = 0; i < game_state().lives; ++i)
        draw(nullptr, nullptr, {args[2], RValue(0.0), RValue(x + i * s->m_width), RValue(y)});
}

// The back and bar colours of the health bar by the index chosen in the action; back 0 is no
// background, and bars 0 and 1 change colour with the amount (below).
constexpr int32_t kHealthBack[18] = {0,     0,     8421504,  12632256, 16777215, 128,
                                     32768, 32896, 8388608,  8388736,  8421376,  255,
                                     65280, 65535, 16711680, 16711935, 16776960, 0};
// Indexed by the bar argument; entries 0 and 1 are overridden in draw_health.
constexpr int32_t kHealthBar[18] = {0,   0,     0,     8421504,  12632256, 16777215,
                                    128, 32768, 32896, 8388608,  8388736,  8421376,
                                    255, 65280, 65535, 16711680, 16711935, 16776960};

void draw_health(const CInstance* self, const RValue* args) {
    const int back = int_arg(args, 4), bar = int_arg(args, 5);
    // An index outside 0 to 17 gives colour 0 for the back or the bar.
    const int32_t back_color = back >= 0 && back < 18 ? kHealthBack[back] : 0;
    int32_t empty = bar >= 0 && bar < 18 ? kHealthBar[bar] : 0, full = empty;
    if (bar == 0) empty = 255, full = 65280;  // red over yellow to lime
    if (bar == 1) empty = 0, full = 16777215; // black over gray to white
    // Arguments 0 to 3 are the relative corners, the amount is the game's health, and back != 0 is
    // the flag that carries the background choice.
    draw_healthbar(relative_x(self, real_arg(args, 0)), relative_y(self, real_arg(args, 1)),
                   relative_x(self, real_arg(args, 2)), relative_y(self, real_arg(args, 3)),
                   game_state().health, back_color, empty, full, 0, back != 0, true);
}

// Each entry names the action, its handler and the number of arguments it takes.
const RFunctionEntry kDrawingActions[] = {
    {"action_draw_sprite", [](HANDLER_PARAMETERS) { draw_sprite_action(self, args); }, 4},
    {"action_draw_background", [](HANDLER_PARAMETERS) { draw_background_action(self, args); }, 4},
    {"action_draw_text", [](HANDLER_PARAMETERS) { draw_text_at(self, args + 1, args[0]); }, 3},
    {"action_draw_text_transformed",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall draw("draw_text_transformed");
         // The text is argument 0, the position arguments 1 and 2, and arguments 3 to 5 go on
         // unchanged after them.
         draw(nullptr, nullptr,
              {rx(self, args, 1), ry(self, args, 2), args[0], args[3], args[4], args[5]});
     },
     6},
    {"action_draw_rectangle",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall draw("draw_rectangle");
         draw_shape(draw, self, args, argc, {}); // the fifth argument: 0 filled, 1 outline
     },
     5},
    {"action_draw_gradient_hor",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall draw("draw_rectangle_color");
         // The colours go in the order 4, 5, 5, 4, where the vertical gradient uses 4, 4, 5, 5,
         // and a 0 argument follows them.
         draw_shape(draw, self, args, 4, {args[4], args[5], args[5], args[4], RValue(0.0)});
     },
     6},
    {"action_draw_gradient_vert",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall draw("draw_rectangle_color");
         draw_shape(draw, self, args, 4, {args[4], args[4], args[5], args[5], RValue(0.0)});
     },
     6},
    {"action_draw_ellipse",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall draw("draw_ellipse");
         // As with the rectangle, the fifth argument goes through unchanged after the corners.
         draw_shape(draw, self, args, argc, {});
     },
     5},
    {"action_draw_ellipse_gradient",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall draw("draw_ellipse_color");
         // Both colours follow the corners, then a 0 argument.
         draw_shape(draw, self, args, 4, {args[4], args[5], RValue(0.0)});
     },
     6},
    {"action_draw_line",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall draw("draw_line");
         // argc 4 keeps only the two relative end points.
         draw_shape(draw, self, args, 4, {});
     },
     4},
    {"action_draw_arrow",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall draw("draw_arrow");
         // The fifth argument goes on unchanged after the two relative end points.
         draw_shape(draw, self, args, argc, {});
     },
     5},
    {"action_color", [](HANDLER_PARAMETERS) { draw_set_color(int_arg(args, 0)); }, 1},
    {"action_font",
     [](HANDLER_PARAMETERS) {
         static BuiltinCall font("draw_set_font"), align("draw_set_halign");
         // Argument 0 sets the font and argument 1 the horizontal alignment, in two separate
         // calls.
         font(nullptr, nullptr, {args[0]});
         align(nullptr, nullptr, {args[1]});
     },
     2},
    {"action_draw_variable",
     [](HANDLER_PARAMETERS) { draw_text_at(self, args + 1, variable_text(args[0])); }, 3},
    {"action_draw_score",
     [](HANDLER_PARAMETERS) {
         // The text argument 2 is prefixed to the score: "Score: " and 120 draw "Score: 120".
         draw_text_at(self, args, RValue(string_arg(args, 2) + std::to_string(game_state().score)));
     },
     3},
    {"action_draw_life",
     [](HANDLER_PARAMETERS) {
         // Same layout as the score display, with the lives count.
         draw_text_at(self, args, RValue(string_arg(args, 2) + std::to_string(game_state().lives)));
     },
     3},
    {"action_draw_life_images", [](HANDLER_PARAMETERS) { draw_life_images(self, args); }, 3},
    {"action_draw_health", [](HANDLER_PARAMETERS) { draw_health(self, args); }, 6},
};

} // namespace

void register_drawing_actions() {
    register_functions(kDrawingActions);
}
