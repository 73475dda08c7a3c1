#pragma once
// Included files: files carried in the game data that the game writes out to disk at start-up
// or on request, and removes again when it ends. They form one list in stream order, found by
// file name. In secure mode a game may not write them into other folders than the working
// folder and the temp folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CStream;

constexpr int32_t kIncludedFileVersion = 620;

// Where an included file is exported to.
constexpr int32_t kExportNone = 0;
constexpr int32_t kExportTemp = 1;
constexpr int32_t kExportWorking = 2;
constexpr int32_t kExportFolder = 3;

class CIncludedFile {
  public:
    // Reads the record (version 620); false for a bad record.
    bool read(CStream& stream);
    void write(CStream& stream) const;

    // Writes the file where its export kind says (see included_files.cpp); true when that
    // succeeded or the kind asks for no export.
    bool export_file();
    // Writes the data to path when it is present and the path is free or overwrite is on.
    bool write_to(const std::string& path) const;
    // Drops the data from memory.
    void discard();
    // Deletes the exported file when it is to be removed at the end.
    void remove() const;

    std::string file_name; // may hold a relative path, with "\" or "/"
    std::string source_path;
    bool has_data = false;
    int32_t source_size = 0;
    bool stored = false;
    std::vector<uint8_t> data;
    int32_t export_kind = kExportWorking;
    std::string folder;
    bool overwrite = false;
    bool free_after_export = true;
    bool remove_at_end = true;
};

// --- the list ---
int included_file_count();
CIncludedFile* included_file(int position); // null outside the list
// Position of the first file with exactly this name, -1 when none.
int find_included_file(std::string_view name);
void included_file_append(CIncludedFile file);
void included_files_clear();

// The list as stored in the game data: version 620, count, records.
bool read_included_files(CStream& stream);
void write_included_files(CStream& stream);
// Installs read_included_files as the reader of the included-files load step.
void install_included_file_loader();

// Exports every file in list order ("Extracting included files"); failures do not stop the game.
void export_included_files();
// Removes every exported file that is to be removed, when a game that was played finishes.
void remove_included_files();

// Secure mode as far as included files are concerned. Off until the registry provides the
// user's preference; whoever reads that preference sets it here.
bool included_files_secure_mode();
void set_included_files_secure_mode(bool on);
