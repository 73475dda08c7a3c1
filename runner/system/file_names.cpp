/*
 * Splits a game's file name into its name, path, folder, drive and extension by looking for the
 * last folder mark, where "\", "/" and ":" each end a folder part. Each function works on the text
 * alone, never on the disk, and returns a new string that keeps the separators as written.
 */
#include "runner/system/file_names.h"

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Position of the last character of name found in `set`, or npos.
size_t last_of(std::string_view name, std::string_view set) {
    return name.find_last_of(set);
}

constexpr std::string_view kFolderMarks = "\\/:";
// The folder marks are in this set too, so one backward search finds either the extension dot or a
// folder mark. A dot counts only when no folder mark follows it.
constexpr std::string_view kExtensionMarks = ".\\/:";

} // namespace

std::string file_name_name(std::string_view name) {
    const size_t i = last_of(name, kFolderMarks);
    return std::string(i == std::string_view::npos ? name : name.substr(i + 1));
}

std::string file_name_path(std::string_view name) {
    const size_t i = last_of(name, kFolderMarks);
    return std::string(i == std::string_view::npos ? std::string_view() : name.substr(0, i + 1));
}

std::string file_name_dir(std::string_view name) {
    size_t i = last_of(name, kFolderMarks);
    if (i == std::string_view::npos) return "";
    // A separator right after a drive or another separator belongs to a root and stays.
    if (i > 0 && is_separator(name[i]) && kFolderMarks.find(name[i - 1]) == std::string_view::npos)
        return std::string(name.substr(0, i));
    // Examples: for "C:\games\a.txt" the last mark is the "\" after "games", so the result is
    // "C:\games". For "C:\a.txt" that "\" follows ":" and stays, giving "C:\". For "C:a.txt" the
    // mark is ":" itself, giving "C:".
    return std::string(name.substr(0, i + 1));
}

std::string file_name_drive(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(0, 2));
    if (name.size() >= 2 && is_separator(name[0]) && is_separator(name[1])) {
        // "\\server\share": up to the separator after the share.
        size_t end = name.find_first_of("\\/", 2);
        // "\\srv\sh\a" gives "\\srv\sh". When there is no separator after the server or after the
        // share, end stays npos and the whole name is the drive.
        if (end != std::string_view::npos) end = name.find_first_of("\\/", end + 1);
        return std::string(name.substr(0, end));
    }
    return "";
}

std::string file_name_ext(std::string_view name) {
    const size_t i = last_of(name, kExtensionMarks);
    if (i == std::string_view::npos || name[i] != '.') return "";
    return std::string(name.substr(i));
}

std::string file_name_change_ext(std::string_view name, std::string_view ext) {
    size_t i = last_of(name, kExtensionMarks);
    // With no extension, ext is simply appended. "a\b" with ".txt" gives "a\b.txt", and so does
    // "a.b\b", because its dot lies before a folder mark.
    if (i == std::string_view::npos || name[i] != '.') i = name.size();
    return std::string(name.substr(0, i)) + std::string(ext);
}
