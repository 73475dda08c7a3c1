#pragma once
// An initialisation file: sections of "key=value" lines. It is read whole when opened
// (CR LF, LF or CR line ends, a UTF-8 byte-order mark skipped) and written back whole when
// closed after a change: first into a temporary file beside it, then renamed over it, so a
// crash never leaves a half-written file. Section and key names compare without regard to
// ASCII case; blanks around names and values do not count. Lines that are neither (comments, blank
// lines) are kept where they stand.
#include <string>
#include <string_view>
#include <vector>

class IniFile {
  public:
    // Reads path; a missing file gives an empty one that is made when written.
    explicit IniFile(std::string path);

    const std::string* find(std::string_view section, std::string_view key) const;
    bool section_exists(std::string_view section) const;
    void set(std::string_view section, std::string_view key, std::string_view value);
    void remove_key(std::string_view section, std::string_view key);
    void remove_section(std::string_view section);

    // Writes the file back when it changed; false when that failed (the old file stays).
    bool save();
    const std::string& path() const { return m_path; }
    // The whole file as it would be written.
    std::string text() const;

  private:
    struct Line {
        std::string key; // "" for a line that is kept as it stands
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };
    Section* find_section(std::string_view name);
    const Section* find_section(std::string_view name) const;
    void parse(std::string_view text);

    std::string m_path;
    std::vector<Section> m_sections; // the first holds the lines before any section header
    bool m_changed = false;
};

// ini_read_real's reading of a stored text: both "." and "," start the fraction, an "E" or
// "e" the exponent, "-" flips a sign; any other character ends the number.
double ini_text_to_real(std::string_view text);
// x in the general number format: up to 15 significant digits.
std::string ini_real_text(double x);
