/*
 * Reads a text file whole into memory and serves strings, numbers and line skips from a moving
 * position. For writing it uses a C file handle that is flushed after each write. close resets
 * every field, so one TextFile can be reopened in either mode.
 */
#include "runner/system/text_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}
bool is_blank(char c) {
    return c == ' ' || c == '\t' || is_line_end(c);
}

} // namespace

bool TextFile::open_read(const std::string& path) {
    close();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    m_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A read error partway leaves the state closed, so the partial text is never served.
    if (in.bad()) return false;
    m_position = 0;
    m_state = State::reading;
    return true;
}

bool TextFile::open_write(const std::string& path, bool append) {
    close();
    m_out = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!m_out) return false;
    m_state = State::writing;
    return true;
}

void TextFile::close() {
    if (m_out) std::fclose(m_out);
    m_out = nullptr;
    m_text.clear();
    // The shrink releases the memory of a large file instead of keeping it in a closed slot.
    m_text.shrink_to_fit();
    m_position = 0;
    m_state = State::closed;
}

// Stops before a CR or LF, so calling it again without readln returns "".
std::string TextFile::read_string() {
    const size_t start = m_position;
    while (m_position < m_text.size() && !is_line_end(m_text[m_position]))
        ++m_position;
    return m_text.substr(start, m_position - start);
}

double TextFile::read_real() {
    while (m_position < m_text.size() && is_blank(m_text[m_position]))
        ++m_position;
    const size_t start = m_position;
    while (m_position < m_text.size() && !is_blank(m_text[m_position]))
        ++m_position;
    // Only the characters of a decimal number count: "inf", "nan" and hexadecimal are no
    // numbers in a game's text file.
    std::string word = m_text.substr(start, m_position - start);
    // Only the leading run of number characters is kept: "12abc" becomes "12" and gives 12. "abc"
    // becomes "", which strtod cannot read, so it gives 0.
    word.resize(std::min(word.size(), word.find_first_not_of("0123456789+-.eE")));
    char* end = nullptr;
    const double x = std::strtod(word.c_str(), &end);
    return end == word.c_str() ? 0 : x;
}

void TextFile::readln() {
    read_string();
    // CR is taken first and then LF, so CR LF, LF or CR each end one line, while "\n\r" counts as
    // two.
    if (m_position < m_text.size() && m_text[m_position] == '\r') ++m_position;
    if (m_position < m_text.size() && m_text[m_position] == '\n') ++m_position;
}

bool TextFile::write(std::string_view text) {
    if (!m_out) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), m_out) == text.size();
    return std::fflush(m_out) == 0 && written;
}

std::string text_file_real(double x) {
    char buffer[64];
    // Rounding to 10 significant digits first gives what a 10-digit fixed format shows.
    std::snprintf(buffer, sizeof buffer, "%.9e", x);
    // Example: 1/3 prints as "3.333333333e-01", reads back as 0.3333333333 and is written
    // "0.3333". 12345678901 rounds to 1.23456789e10, which is not below 1e10, so it keeps the
    // exponent form, as do infinities and NaN.
    const double rounded = std::strtod(buffer, nullptr);
    if (std::isfinite(rounded) && std::fabs(rounded) < 1e10)
        std::snprintf(buffer, sizeof buffer, "%.4f", rounded);
    return buffer;
}
