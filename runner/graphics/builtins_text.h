#pragma once
// The built-in functions of text: draw_set_font, the alignments, string_width/height and every
// draw_text variant.
void register_text_functions();
