#pragma once
// UTF-8 encoding of code points: one encoder for every place that turns characters into the
// program's UTF-8 strings (typed text of the forms and of the game, the rich-text reader).
#include <string>

// Appends the UTF-8 bytes of a code point (one to four bytes).
void append_utf8(std::string& out, char32_t code);
