#pragma once
// A text file of the game's text-file functions: open for reading (the whole file is read at
// once, so reads never touch the disk again) or for writing (each write goes out at once).
// Lines end in CR LF, LF or CR when read; written lines end in CR LF.
#include <cstdio>
#include <string>
#include <string_view>

class TextFile {
  public:
    enum class State { closed = 0, reading = 1, writing = 2 };

    TextFile() = default;
    ~TextFile() { close(); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Each open closes what was open first; false (and closed) when the file cannot be opened.
    bool open_read(const std::string& path);
    bool open_write(const std::string& path, bool append);
    void close();
    State state() const { return m_state; }

    // The rest of the current line; the position stays before its line end.
    std::string read_string();
    // The next number: blanks and line ends before it are skipped, it ends at the next blank
    // or line end; 0 when there is none.
    double read_real();
    // Skips the rest of the line and its line end.
    void readln();
    bool eof() const { return m_position >= m_text.size(); }

    // Writes and flushes; false when the disk refused.
    bool write(std::string_view text);

  private:
    State m_state = State::closed;
    std::string m_text; // the whole file while reading
    size_t m_position = 0;
    std::FILE* m_out = nullptr;
};

// x as file_text_write_real writes it: fixed notation with 4 decimals after rounding to 10
// significant digits; numbers too large for that are written in exponent notation.
std::string text_file_real(double x);
