#pragma once
// A file of the game's binary-file functions: bytes read and written one at a time at a
// position the game moves. Every operation says whether the disk allowed it.
#include <cstdint>
#include <string>

class BinaryFile {
  public:
    BinaryFile() = default;
    ~BinaryFile() { close(); }
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // An existing file is opened at position 0 and kept whole; a missing one is created.
    // Mode 0 is reading only; any other mode allows writing.
    bool open(const std::string& path, int mode);
    bool close();
    bool is_open() const { return m_fd >= 0; }

    bool rewrite(); // truncates to 0 bytes
    int64_t position() const { return m_position; }
    int64_t size() const;        // -1 when it cannot be read
    bool seek(int64_t position); // false outside 0 .. size
    bool read_byte(uint8_t& byte);
    bool write_byte(uint8_t byte);

  private:
    int m_fd = -1;
    int64_t m_position = 0;
};
