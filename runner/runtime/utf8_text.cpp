#include "runner/runtime/utf8_text.h"

#include <algorithm>

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string encode(uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

size_t character_count(const std::string& text) {
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return !continuation(c); }));
}

size_t last_characters(const std::string& text, size_t count) {
    size_t at = text.size();
    while (at > 0 && count > 0) {
        --at;
        if (!continuation(text[at])) --count;
    }
    return at;
}

std::string first_character(const std::string& text) {
    size_t n = 1;
    while (n < text.size() && continuation(text[n]))
        ++n;
    return text.substr(0, n);
}
