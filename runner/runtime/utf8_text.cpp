/*
 * Counts, cuts and encodes UTF-8 text by whole characters, where every byte of the form 10xxxxxx
 * belongs to the character before it; encoding goes through append_utf8.
 */
#include "runner/runtime/utf8_text.h"

#include "runner/platform/utf8_encoding.h"

#include <algorithm>

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string encode(uint32_t code) {
    std::string out;
    append_utf8(out, char32_t(code));
    return out;
}

size_t character_count(const std::string& text) {
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return !continuation(c); }));
}

// Walks back from the end, counting lead bytes: a count of 0 gives the text's size, a count above
// its characters gives 0.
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
