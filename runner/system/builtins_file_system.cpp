// The file system, file names and the included files of the game.
#include "runner/resources/included_files.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/system/builtins_files.h"
#include "runner/system/file_names.h"
#include "runner/system/system_state.h"
#include "runner/system/user_registry.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// File attribute bits as games know them (the fa_* constants).
constexpr int kReadOnly = 1;
// Read-only and hidden are tested as separate bits, so the values can be combined with |.
constexpr int kHidden = 2;
constexpr int kDirectory = 16;
constexpr int kArchive = 32;

// The attribute bits of a file; -1 when it cannot be read. A file we may not write is
// read-only, a name starting with "." is hidden, and plain files carry the archive bit as
// new files do on the platform games were written for.
int attributes(const fs::path& path) {
    std::error_code ec;
    // Either check covers a path that cannot be examined, and both lead to -1.
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return -1;
    // Directories never carry the archive bit. A writable file named "notes.txt" gives 32.
    int bits = fs::is_directory(st) ? kDirectory : kArchive;
    // access tests whether the running process itself may write, not the file's mode bits alone.
    if (::access(path.c_str(), W_OK) != 0) bits |= kReadOnly;
    const std::string name = path.filename().string();
    // ".config" is hidden. "." is excluded by the length test and ".." by name.
    if (name.size() > 1 && name[0] == '.' && name != "..") bits |= kHidden;
    return bits;
}

void f_file_exists(HANDLER_PARAMETERS) {
    std::error_code ec;
    // With the error-code overload a failure yields false instead of throwing, and a directory
    // also yields false.
    set_bool(result, fs::is_regular_file(file_arg(args, 0), ec));
}

void f_file_delete(HANDLER_PARAMETERS) {
    const std::string name = string_arg(args, 0);
    if (refused_in_secure_mode(names_a_folder(name),
                               "In Secure mode you cannot delete file " + name))
        return;
    std::error_code ec;
    // Directories are left alone, and any removal error is swallowed in ec.
    if (!fs::is_directory(file_arg(args, 0), ec)) fs::remove(file_arg(args, 0), ec);
}

void f_file_rename(HANDLER_PARAMETERS) {
    const std::string from = string_arg(args, 0), to = string_arg(args, 1);
    if (refused_in_secure_mode(names_a_folder(from) || names_a_folder(to),
                               "In Secure mode you cannot rename file " + from + " into " + to))
        return;
    std::error_code ec;
    // A failed rename is silent: the error code is never examined.
    fs::rename(file_arg(args, 0), file_arg(args, 1), ec);
}

void f_file_copy(HANDLER_PARAMETERS) {
    const std::string from = string_arg(args, 0), to = string_arg(args, 1);
    if (refused_in_secure_mode(names_a_folder(from) || names_a_folder(to),
                               "In Secure mode you cannot copy file " + from + " to " + to))
        return;
    std::error_code ec;
    // An existing destination is overwritten, and errors are swallowed.
    fs::copy_file(file_arg(args, 0), file_arg(args, 1), fs::copy_options::overwrite_existing, ec);
}

void f_directory_exists(HANDLER_PARAMETERS) {
    std::error_code ec;
    set_bool(result, fs::is_directory(file_arg(args, 0), ec));
}

void f_directory_create(HANDLER_PARAMETERS) {
    const std::string name = string_arg(args, 0);
    if (refused_in_secure_mode(names_a_folder(name),
                               "In Secure mode you cannot create directory " + name))
        return;
    std::error_code ec;
    // Missing parent folders are created as well, so "a/b/c" works when only "a" exists.
    fs::create_directories(file_arg(args, 0), ec);
}

// --- the file search ---

// Every name in the mask's folder that matches its pattern and whose kind attr allows, in
// name order. Letters match without regard to case, and "*.*" matches names without a dot
// too, as games expect from the platform they were written for.
std::vector<std::string> find_files(const std::string& mask, int attr) {
    const fs::path pattern_path(mask);
    const fs::path folder = pattern_path.has_parent_path() ? pattern_path.parent_path() : ".";
    std::string pattern = pattern_path.filename().string();
    // The plain "*" also matches names without a dot, which fnmatch's "*.*" would miss.
    if (pattern == "*.*") pattern = "*";
    std::vector<std::string> names;
    std::error_code ec;
    // directory_iterator never yields "." or "..", so they are added by hand, and only when the
    // directory bit is asked for and the pattern matches them.
    for (const char* dot : {".", ".."})
        if ((attr & kDirectory) && ::fnmatch(pattern.c_str(), dot, FNM_CASEFOLD) == 0)
            names.push_back(dot);
    // An error while iterating ends the loop but keeps the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const int bits = attributes(it->path());
        if (bits < 0 || ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        const int special = bits & ~kArchive; // archive is a normal file
        // A name passes only when attr holds every special bit it has. A hidden read-only file
        // (special bits 3) is refused for attr 1 but passes for attr 3. A plain file has no
        // special bits and always passes.
        if ((special & attr) == special) names.push_back(name);
    }
    // The sort compares bytes, so uppercase names come before lowercase ones.
    std::sort(names.begin(), names.end());
    return names;
}

void f_file_find_next(HANDLER_PARAMETERS) {
    FileSearch& s = system_state().search;
    // An empty string means no search is open or every name has been returned.
    if (!s.open || s.next >= s.names.size()) return result.set_string(std::string());
    result.set_string(s.names[s.next++]);
}

void f_file_find_first(HANDLER_PARAMETERS) {
    // A new search replaces any earlier one; then the first name is returned through
    // file_find_next.
    system_state().search = {true, find_files(file_arg(args, 0), int_arg(args, 1)), 0};
    f_file_find_next(self, other, 0, result, args);
}

void f_file_find_close(HANDLER_PARAMETERS) {
    // Resetting the search makes later file_find_next calls return the empty string.
    system_state().search = {};
}

void f_file_attributes(HANDLER_PARAMETERS) {
    const int bits = attributes(file_arg(args, 0));
    // The result is -1 when the file cannot be read, otherwise 1 if any queried bit is set and 0
    // if none. A read-only archive file (bits 33) queried with 1 gives 1.
    result.set_real(bits < 0 ? -1 : (bits & int_arg(args, 1)) != 0);
}

// --- names ---

template <std::string (*helper)(std::string_view)> void f_name(HANDLER_PARAMETERS) {
    // The template argument chooses which part of the name is returned.
    result.set_string(helper(text_arg(args, 0)));
}
void f_filename_change_ext(HANDLER_PARAMETERS) {
    result.set_string(file_name_change_ext(text_arg(args, 0), text_arg(args, 1)));
}

// --- included files ---

CIncludedFile* included(const RValue* args, const char* message) {
    // Returns null after reporting the given message when no included file has the name.
    CIncludedFile* f = included_file(find_included_file(text_arg(args, 0)));
    if (!f) action_error(message, false);
    return f;
}

void f_export_include_file(HANDLER_PARAMETERS) {
    if (CIncludedFile* f = included(args, "Trying to export non-existing file.")) f->export_file();
}

void f_export_include_file_location(HANDLER_PARAMETERS) {
    // The condition is always true here, so, unlike the other checks, this refusal never depends
    // on the name.
    if (refused_in_secure_mode(true, "In secure mode you cannot export a file to a location."))
        return;
    if (CIncludedFile* f = included(args, "Trying to export non-existing file."))
        f->write_to(file_arg(args, 1));
}

void f_discard_include_file(HANDLER_PARAMETERS) {
    // A missing name is reported through included, and nothing is discarded.
    if (CIncludedFile* f = included(args, "Trying to discard non-existing file.")) f->discard();
}

// Each entry gives the script name, the handler and the argument count.
const RFunctionEntry kFileSystemFunctions[] = {
    {"file_exists", f_file_exists, 1},
    {"file_delete", f_file_delete, 1},
    {"file_rename", f_file_rename, 2},
    {"file_copy", f_file_copy, 2},
    {"directory_exists", f_directory_exists, 1},
    {"directory_create", f_directory_create, 1},
    {"file_find_first", f_file_find_first, 2},
    {"file_find_next", f_file_find_next, 0},
    {"file_find_close", f_file_find_close, 0},
    {"file_attributes", f_file_attributes, 2},
    {"filename_name", f_name<file_name_name>, 1},
    {"filename_path", f_name<file_name_path>, 1},
    {"filename_dir", f_name<file_name_dir>, 1},
    {"filename_drive", f_name<file_name_drive>, 1},
    {"filename_ext", f_name<file_name_ext>, 1},
    {"filename_change_ext", f_filename_change_ext, 2},
    {"export_include_file", f_export_include_file, 1},
    {"export_include_file_location", f_export_include_file_location, 2},
    {"discard_include_file", f_discard_include_file, 1},
};

} // namespace

void register_file_system_functions() {
    // Adds every file-system entry to the function registry.
    register_functions(kFileSystemFunctions);
}
