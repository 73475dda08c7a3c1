// Binary files over a POSIX descriptor with our own position, so that reads and writes may
// alternate freely (a C stream needs a seek between them).
#include "runner/system/binary_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool BinaryFile::open(const std::string& path, int mode) {
    close();
    const int access = mode == 0 ? O_RDONLY : O_RDWR;
    m_fd = ::open(path.c_str(), access | O_CLOEXEC);
    if (m_fd < 0 && errno == ENOENT)
        m_fd = ::open(path.c_str(), access | O_CREAT | O_CLOEXEC, 0644);
    m_position = 0;
    return m_fd >= 0;
}

bool BinaryFile::close() {
    if (m_fd < 0) return true;
    const bool ok = ::close(m_fd) == 0;
    m_fd = -1;
    return ok;
}

bool BinaryFile::rewrite() {
    if (::ftruncate(m_fd, 0) != 0) return false;
    m_position = 0;
    return true;
}

int64_t BinaryFile::size() const {
    struct stat st;
    return ::fstat(m_fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

bool BinaryFile::seek(int64_t position) {
    if (position < 0 || position > size()) return false;
    m_position = position;
    return true;
}

bool BinaryFile::read_byte(uint8_t& byte) {
    if (::pread(m_fd, &byte, 1, m_position) != 1) return false;
    ++m_position;
    return true;
}

bool BinaryFile::write_byte(uint8_t byte) {
    if (::pwrite(m_fd, &byte, 1, m_position) != 1) return false;
    ++m_position;
    return true;
}
