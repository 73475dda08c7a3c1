#include "runner/loading/whole_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
    return read_file_from(path, 0);
}

// The size is taken first and the bytes read in one call, so that a large file costs one read
// and one allocation rather than a byte-by-byte walk through the stream's buffer.
std::optional<std::vector<uint8_t>> read_file_from(const std::string& path, uint64_t offset) {
    // A folder opens as a stream on Linux and only fails (by throwing) on the first read.
    if (is_folder(path)) return std::nullopt;
    try {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) return std::nullopt;
        const std::streamoff size = in.tellg();
        if (size < 0) return std::nullopt;
        std::vector<uint8_t> data;
        if (uint64_t(size) <= offset) return data;
        data.resize(size_t(uint64_t(size) - offset));
        in.seekg(std::streamoff(offset));
        in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
        // A file that shrank meanwhile gives what could be read.
        data.resize(size_t(in.gcount()));
        if (in.bad()) return std::nullopt;
        return data;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool write_file(const std::string& path, std::span<const uint8_t> data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    out.close();
    return bool(out);
}

bool write_file_atomically(const std::string& path, std::span<const uint8_t> data) {
    const std::string temporary = path + ".partial";
    std::error_code ec;
    if (!write_file(temporary, data)) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (!ec) return true;
    std::filesystem::remove(temporary, ec);
    return false;
}

std::string unreadable_reason(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return "does not exist";
    if (status.type() == std::filesystem::file_type::directory) return "is a directory";
    return "cannot be read";
}

bool is_folder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}
