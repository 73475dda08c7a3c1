/*
 * Keeps the list of included files in the shared resources state and moves each file between the
 * game data stream, memory and disk. Loading goes through read_included_files, which the loader
 * calls for the included-files step once install_included_file_loader has run.
 * export_included_files then writes each file out according to its export kind, and
 * remove_included_files deletes them again. Both export and removal check the secure-mode flag
 * kept in the same state. Both also take their target from export_path, so removal deletes the
 * same path that export wrote.
 */
#include "runner/resources/included_files.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/platform/paths.h"
#include "runner/platform/temp_folder.h"
#include "runner/resources/resources_state.h"
#include "runner/script/error_reporting.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<CIncludedFile>& files() {
    return resources_state().included_files;
}
// Read on every check rather than cached, so a change made through set_included_files_secure_mode
// applies to the next export or removal.
bool secure_mode() {
    return resources_state().included_files_secure_mode;
}

// Either separator counts, so "sub/a.txt" and "sub\a.txt" are both treated as names that reach
// outside the target folder.
bool has_separator(const std::string& name) {
    return name.find_first_of("\\/") != std::string::npos;
}

// The file's place for its export kind, "" for a kind that has none.
std::string export_path(const CIncludedFile& f) {
    const std::string name = platform::native_path(f.file_name);
    switch (f.export_kind) {
    case kExportTemp:
        return platform::temp_folder() + "/" + name;
    case kExportWorking:
        return name;
    case kExportFolder:
        return platform::native_path(f.folder) + "/" + name;
    // kExportNone and any out-of-range kind land here; remove treats the empty path as nothing to
    // delete.
    default:
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The record

bool CIncludedFile::read(CStream& s) {
    if (s.read_int() != kIncludedFileVersion) return false;
    file_name = s.read_string();
    source_path = s.read_string();
    has_data = s.read_bool();
    source_size = s.read_int();
    stored = s.read_bool();
    // Cleared first so a record without stored bytes does not keep data left over from an earlier
    // read into the same object.
    data.clear();
    // Compressed bytes follow only when both flags are set; write uses the same condition, so the
    // two must change together.
    if (has_data && stored) data = std::move(s.read_compressed().bytes());
    export_kind = s.read_int();
    folder = s.read_string();
    overwrite = s.read_bool();
    free_after_export = s.read_bool();
    remove_at_end = s.read_bool();
    return true;
}

// The field order must match read exactly, because records carry no field tags.
void CIncludedFile::write(CStream& s) const {
    s.write_int(kIncludedFileVersion);
    s.write_string(file_name);
    s.write_string(source_path);
    s.write_bool(has_data);
    s.write_int(source_size);
    s.write_bool(stored);
    if (has_data && stored) s.write_compressed(data);
    s.write_int(export_kind);
    s.write_string(folder);
    s.write_bool(overwrite);
    s.write_bool(free_after_export);
    s.write_bool(remove_at_end);
}

// ---------------------------------------------------------------------------------------------
// Export and removal

bool CIncludedFile::write_to(const std::string& path) const {
    if (!has_data) return false;
    std::error_code ec;
    // An existence check that fails sets ec and yields false, so the file is then written as
    // though the path were free.
    if (fs::exists(path, ec) && !overwrite) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out);
}

void CIncludedFile::discard() {
    if (!has_data) return;
    has_data = false;
    data.clear();
    data.shrink_to_fit();
}

bool CIncludedFile::export_file() {
    if (!has_data) return false;
    if (export_kind == kExportNone) return true;
    // This separator check comes before the kind is validated, so such a name is reported even
    // when the kind is out of range.
    if (secure_mode() && has_separator(file_name)) {
        action_error("In secure mode you cannot export a data file to " + file_name, false);
        return false;
    }
    if (export_kind < kExportTemp || export_kind > kExportFolder) return false;
    if (export_kind == kExportFolder) {
        if (secure_mode()) {
            action_error("In secure mode you cannot export a data file to an indicated directory.",
                         false);
            return false;
        }
        std::error_code ec;
        // Errors are kept in ec and ignored; a folder that could not be made shows up as a failed
        // write_to.
        fs::create_directories(platform::native_path(folder), ec);
    }
    const bool written = write_to(export_path(*this));
    // Dropped whether or not the write succeeded: the data was meant to live on disk only.
    if (free_after_export) discard();
    return written;
}

void CIncludedFile::remove() const {
    if (!remove_at_end) return;
    // Skips exactly the files that export_file refuses to write in secure mode, so removal follows
    // the same rules as export.
    if (secure_mode() && (has_separator(file_name) || export_kind == kExportFolder)) return;
    const std::string path = export_path(*this);
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
}

// ---------------------------------------------------------------------------------------------
// The list

int included_file_count() {
    return int(files().size());
}

CIncludedFile* included_file(int position) {
    return position >= 0 && position < int(files().size()) ? &files()[size_t(position)] : nullptr;
}

int find_included_file(std::string_view name) {
    for (size_t i = 0; i < files().size(); ++i)
        if (files()[i].file_name == name) return int(i);
    return -1;
}

void included_file_append(CIncludedFile file) {
    files().push_back(std::move(file));
}
void included_files_clear() {
    files().clear();
}

bool read_included_files(CStream& s) {
    included_files_clear();
    if (s.read_int() != kIncludedFileVersion) return false;
    const int32_t count = s.read_int();
    // Every record takes at least its version word: a larger count is a damaged list.
    if (count < 0 || size_t(count) > s.remaining() / 4) return false;
    for (int32_t i = 0; i < count; ++i) {
        CIncludedFile file;
        if (!file.read(s)) return false;
        files().push_back(std::move(file));
    }
    return true;
}

void write_included_files(CStream& s) {
    s.write_int(kIncludedFileVersion);
    s.write_int(included_file_count());
    for (const CIncludedFile& file : files())
        file.write(s);
}

void install_included_file_loader() {
    set_step_reader(LoadStep::included_files, read_included_files);
}

void export_included_files() {
    // Return values are ignored: one failed export does not stop the others.
    for (CIncludedFile& file : files())
        file.export_file();
}

void remove_included_files() {
    for (const CIncludedFile& file : files())
        file.remove();
}

bool included_files_secure_mode() {
    return secure_mode();
}
void set_included_files_secure_mode(bool on) {
    resources_state().included_files_secure_mode = on;
}
