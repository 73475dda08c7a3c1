/*
 * Parses an initialisation file into sections of key/value lines and keeps every other line
 * verbatim, so writing it back keeps comments and blank lines. Lookups go through find_section and
 * find, which compare trimmed names without ASCII case. set, remove_key and remove_section change
 * the lines in memory and mark the file changed. save writes text() to a temporary file and
 * renames it over the original. Two free helpers convert between stored text and reals.
 */
#include "runner/system/ini_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <utility>

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only ASCII letters fold, and only spaces and tabs are trimmed, so names differing in other
// letters' case never match.
bool same_name(std::string_view a, std::string_view b) {
    a = trim(a), b = trim(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

// The unnamed first section is pushed before parsing, so lines ahead of any header have a place.
// It exists even when the file cannot be read.
IniFile::IniFile(std::string path) : m_path(std::move(path)) {
    m_sections.push_back({});
    std::ifstream in(m_path, std::ios::binary);
    if (in) parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

void IniFile::parse(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        const std::string_view raw = text.substr(0, end);
        // A CR directly followed by LF is one line end, so "a\r\nb" gives two lines, not an empty
        // one between them. The last line needs no line end.
        if (end == std::string_view::npos)
            end = text.size();
        else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        // The min keeps the prefix removal within the text when end is already its size.
        text.remove_prefix(std::min(end + 1, text.size()));

        const std::string_view line = trim(raw);
        const size_t equals = line.find('=');
        // A bracketed line is a header even when it holds "=". A line starting with ";" is a
        // comment even with "=", and a line like "=x" with an empty key is kept verbatim.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            m_sections.push_back({std::string(trim(line.substr(1, line.size() - 2))), {}});
        } else if (equals != std::string_view::npos && equals > 0 && line.front() != ';') {
            m_sections.back().lines.push_back({std::string(trim(line.substr(0, equals))),
                                               std::string(trim(line.substr(equals + 1)))});
        } else {
            // Kept lines store their raw, untrimmed text as the value under an empty key. That
            // empty key is how text() and find tell them from key lines.
            m_sections.back().lines.push_back({"", std::string(raw)});
        }
    }
}

const IniFile::Section* IniFile::find_section(std::string_view name) const {
    // Index 0 is skipped, so the header-less section is never found by name, not even by a blank
    // one. With duplicate sections the first one wins.
    for (size_t i = 1; i < m_sections.size(); ++i)
        if (same_name(m_sections[i].name, name)) return &m_sections[i];
    return nullptr;
}

IniFile::Section* IniFile::find_section(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).find_section(name));
}

const std::string* IniFile::find(std::string_view section, std::string_view key) const {
    const Section* s = find_section(section);
    if (!s) return nullptr;
    for (const Line& line : s->lines)
        if (!line.key.empty() && same_name(line.key, key)) return &line.value;
    return nullptr;
}

bool IniFile::section_exists(std::string_view section) const {
    return find_section(section) != nullptr;
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    // The file counts as changed even when the value is the same.
    m_changed = true;
    // An existing key keeps its place and spelling, and only its value is replaced. A new key goes
    // to the end of its section, and a new section goes to the end of the file.
    if (std::string* stored = const_cast<std::string*>(find(section, key))) {
        *stored = value;
        return;
    }
    Section* s = find_section(section);
    if (!s) s = &m_sections.emplace_back(Section{std::string(trim(section)), {}});
    s->lines.push_back({std::string(trim(key)), std::string(value)});
}

void IniFile::remove_key(std::string_view section, std::string_view key) {
    Section* s = find_section(section);
    if (!s) return;
    std::erase_if(s->lines, [&](const Line& l) { return !l.key.empty() && same_name(l.key, key); });
    // This is reached only when the section exists, even if no key matched.
    m_changed = true;
}

void IniFile::remove_section(std::string_view section) {
    if (!find_section(section)) return;
    // The first section is excluded by its address, so a blank section name cannot erase the lines
    // before the first header.
    std::erase_if(m_sections, [&, first = &m_sections[0]](const Section& s) {
        return &s != first && same_name(s.name, section);
    });
    m_changed = true;
}

std::string IniFile::text() const {
    std::string out;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        // Each line is written with CR LF, whatever line ends the file had, and the header-less
        // section gets no header line.
        if (i > 0) out += "[" + m_sections[i].name + "]\r\n";
        for (const Line& line : m_sections[i].lines)
            out += (line.key.empty() ? line.value : line.key + "=" + line.value) + "\r\n";
    }
    return out;
}

bool IniFile::save() {
    if (!m_changed) return true;
    // The process id in the temporary name keeps two processes that save the same path apart. The
    // data is flushed and synced before the rename, so the rename never exposes unwritten data. On
    // failure the temporary is removed and m_changed stays set, so a later save tries again.
    const std::string temporary = m_path + ".tmp" + std::to_string(::getpid());
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return false;
    const std::string content = text();
    bool ok = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    ok = std::fflush(out) == 0 && ok;
    ok = ::fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), m_path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    if (ok) m_changed = false;
    return ok;
}

// Example: for "-1,5e2" the sign becomes -1, the mantissa 1.5 (weight 0.1 then 0.01) and the
// exponent 2, so the result is -150. "1.2.3" stops at the second point and gives 1.2, and a point
// after the exponent also ends the number.
double ini_text_to_real(std::string_view text) {
    double mantissa = 0, weight = 0;
    double mantissa_sign = 1, exponent_sign = 1;
    int exponent = 0;
    bool point = false, has_exponent = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (point || has_exponent) break;
            point = true, weight = 0.1;
        } else if (c == 'E' || c == 'e') {
            if (has_exponent) break;
            has_exponent = true;
        } else if (c == '-') {
            (has_exponent ? exponent_sign : mantissa_sign) *= -1;
        } else if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            if (has_exponent) {
                // The cap keeps the int from overflowing on long digit runs; pow then gives
                // infinity or 0.
                exponent = std::min(exponent * 10 + digit, 100000);
            } else if (point) {
                mantissa += digit * weight, weight /= 10;
            } else {
                mantissa = mantissa * 10 + digit;
            }
        } else {
            break;
        }
    }
    if (mantissa == 0) return 0; // a huge exponent must not turn 0 into NaN
    return mantissa_sign * mantissa * std::pow(10.0, exponent_sign * exponent);
}

std::string ini_real_text(double x) {
    char buffer[64];
    // "%.15g" drops trailing zeros and switches to exponent form for large or small values: 0.1
    // gives "0.1", and 1e20 gives "1e+20".
    std::snprintf(buffer, sizeof buffer, "%.15g", x);
    return buffer;
}
