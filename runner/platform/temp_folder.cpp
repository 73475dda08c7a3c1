#include "runner/platform/temp_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace platform {

namespace {

// Names are drawn from [0, 100000); this many draws all hitting existing names means the
// folder is full of our names, and we give up rather than loop for ever.
constexpr int max_name_draws = 100000;
// A longer environment value counts as unset: games written for Windows keep paths in buffers
// of this size, so a longer temp path would not fit them.
constexpr size_t max_base_length = 255;

std::string g_folder;
std::string g_base;

// Private to the file names, so that making temp names does not disturb the game's generator.
std::mt19937& generator() {
    static std::mt19937 engine(
        unsigned(std::chrono::steady_clock::now().time_since_epoch().count()) ^ unsigned(getpid()));
    return engine;
}

std::string random_number() {
    return std::to_string(std::uniform_int_distribution<int>(0, 99999)(generator()));
}

bool try_base(const std::string& base) {
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    for (int i = 0; i < max_name_draws; ++i) {
        std::string candidate = base + "/tb_ttt_" + random_number();
        // mkdir is atomic: when another program took the name first, it fails with EEXIST.
        if (mkdir(candidate.c_str(), 0700) == 0) {
            g_base = base;
            g_folder = candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool inside_temp_folder(const std::string& path) {
    return !g_folder.empty() &&
           (path == g_folder || path.compare(0, g_folder.size() + 1, g_folder + "/") == 0);
}

void remove_tree(const std::string& folder) {
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string path = folder + "/" + name;
            struct stat info;
            if (lstat(path.c_str(), &info) != 0) continue;
            if (S_ISDIR(info.st_mode))
                remove_tree(path);
            else if (inside_temp_folder(folder))
                unlink(path.c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

} // namespace

bool make_temp_folder() {
    std::string base = "/tmp";
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && *tmpdir && std::strlen(tmpdir) <= max_base_length) base = tmpdir;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (try_base(base) || try_base("/tmp")) return true;
    std::error_code error;
    std::string current = std::filesystem::current_path(error).string();
    return !error && try_base(current);
}

const std::string& temp_folder() {
    return g_folder;
}

const std::string& temp_base() {
    return g_base;
}

std::string unique_temp_file_name(std::string_view extension) {
    std::string prefix = g_folder.empty() ? "a" : g_folder + "/a";
    for (int i = 0; i < max_name_draws; ++i) {
        std::string name = prefix + random_number() + std::string(extension);
        struct stat info;
        if (lstat(name.c_str(), &info) != 0 && errno == ENOENT) return name;
    }
    return "";
}

void remove_temp_folder() {
    if (g_folder.empty()) return;
    remove_tree(g_folder);
    g_folder.clear();
}

} // namespace platform
