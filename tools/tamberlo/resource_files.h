#pragma once
// The files of a project's resource folders: the checked JSON fields of a resource file, how
// files are given slots (an "index" field, file-name order, slots.txt), and the writing of a
// kind's list back as one file per resource.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace project_files {

// A problem in one field of a resource file; reported as "file: field: reason".
struct FieldError {
    std::string field;
    std::string reason;
};

// A JSON syntax error as "line L, column C: what", without the library's own prefix.
std::string json_syntax_error(const nlohmann::json::exception& e);

// Highest slot count a project may ask for: every slot costs game data, so a mistyped index
// must not make a file of gigabytes.
constexpr int kMaxSlots = 1 << 20;

// The fields of one resource file, each taken at most once; what is left is unknown.
class Fields {
  public:
    explicit Fields(nlohmann::json object) : m_object(std::move(object)) {}
    bool take_bool(const char* name, bool fallback);
    int take_int(const char* name, int fallback);
    std::string take_string(const char* name, const std::string& fallback);
    // The raw value (null when absent), for fields of other shapes.
    nlohmann::json take(const char* name);
    bool has(const char* name) const { return m_object.contains(name); }
    // Throws for the first field nobody took.
    void finish() const;

  private:
    nlohmann::json m_object;
};

// One resource file of a kind's folder: its path, its stem and the slot it asks for (-1: next).
struct ResourceFile {
    std::filesystem::path path;
    std::string stem;
    int index = -1;
    nlohmann::json fields;
};

// The regular files of the folder with this extension (".json"), in file-name order; none when
// the folder cannot be read.
std::vector<std::filesystem::path> files_with_extension(const std::filesystem::path& folder,
                                                        const std::string& extension);
// Reads every *.json of the folder in file-name order and gives each its slot: an explicit
// "index" keeps it, the others follow the highest taken slot in file-name order. The total slot
// count (which may include empty slots at the end, from slots.txt) goes to slot_count.
bool list_resource_files(const std::filesystem::path& folder, std::vector<ResourceFile>& files,
                         int& slot_count, std::string& error);
// Calls read(file) for each file in order; the first FieldError stops it, with
// "<file>: <field>: <reason>" in error.
template <class Read>
bool read_resource_files(const std::vector<ResourceFile>& files, std::string& error, Read read) {
    for (const ResourceFile& file : files) {
        try {
            read(file);
        } catch (const FieldError& e) {
            error = file.path.string() + ": " + e.field + ": " + e.reason;
            return false;
        }
    }
    return true;
}
// Writes slots.txt when the list has empty slots after its last resource.
void write_slot_count(const std::filesystem::path& folder, int slot_count, int used_slots);

// A file stem for each slot's name that is safe in any folder and unique within the kind.
std::vector<std::string> dump_stems(int count, const std::function<std::string(int)>& name_of);

// Writes the value as indented JSON; false when the file cannot be written.
bool write_json(const nlohmann::json& value, const std::filesystem::path& file);
// Writes bytes as a file; false when the file cannot be written.
bool write_bytes(const std::vector<uint8_t>& data, const std::filesystem::path& file);
// Sets error to say that file cannot be written and returns false.
bool cannot_write(const std::filesystem::path& file, std::string& error);

// Reads a kind's folder: lists its files, lets reserve(slot_count) make room for every slot,
// then reads each file with read(file) as read_resource_files does.
template <class Reserve, class Read>
bool read_resource_folder(const std::filesystem::path& folder, std::string& error, Reserve reserve,
                          Read read) {
    std::vector<ResourceFile> files;
    int slots = 0;
    if (!list_resource_files(folder, files, slots, error)) return false;
    reserve(slots);
    return read_resource_files(files, error, read);
}

// Fills the JSON of resource index, which holds "index" and, when the resource's name is not
// its file stem, "name"; may write files of its own beside it, named after the stem. Returns
// false after putting a message in the error string given to dump_resource_folder.
using DescribeResource = std::function<bool(int index, const std::string& stem, nlohmann::json& j)>;

// Writes each slot i < count for which exists(i) as <folder>/<stem>.json, and slots.txt when
// empty slots follow the last resource.
bool dump_resource_folder(const std::filesystem::path& folder, int count,
                          const std::function<std::string(int)>& name_of,
                          const std::function<bool(int)>& exists, const DescribeResource& describe,
                          std::string& error);

} // namespace project_files
