#pragma once
// UTF-8 in the input state: the language's strings are bytes, while typed text (keyboard_string,
// keyboard_lastchar) is kept and cut in whole characters.
#include <cstddef>
#include <cstdint>
#include <string>

// A byte that continues a multi-byte character.
bool continuation(char c);
// The UTF-8 bytes of a code point.
std::string encode(uint32_t code);
size_t character_count(const std::string& text);
// Byte offset where the last `count` characters begin.
size_t last_characters(const std::string& text, size_t count);
// The first character of a string, whole.
std::string first_character(const std::string& text);

// The code points of UTF-8 text; a malformed byte stands for itself.
template <class Fn> void each_code_point(const std::string& text, Fn fn) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        size_t n = 1;
        for (; n < length && i + n < text.size() && continuation(text[i + n]); ++n)
            code = (code << 6) | (static_cast<unsigned char>(text[i + n]) & 0x3F);
        fn(n == length ? code : lead);
        i += n == length ? n : 1;
    }
}
