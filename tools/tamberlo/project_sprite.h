#pragma once
// Sprites in a project folder: PROJECT/sprites/<stem>.json with the sprite's properties and its
// sub-images as PNG files beside it. Also the helpers that backgrounds share with sprites:
// checked JSON fields, slot numbers of image resources and PNG files.
#include "runner/graphics/bitmap.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CStream;

bool read_sprites(const std::filesystem::path& project, std::string& error);
void write_sprites(CStream& out);
bool dump_sprites(const std::filesystem::path& project, std::string& error);

namespace project_image {

// A problem in one field of a resource file; reported as "file: field: reason".
struct FieldError {
    std::string field;
    std::string reason;
};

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

// The pixels of a PNG (or other picture) file; with color_key the lower-left colour becomes
// transparent (and smooth softens the edges), else the file's own alpha is kept as it is.
CBitmap32 read_picture(const std::filesystem::path& file, bool color_key, bool transparent,
                       bool smooth);
// Writes the pixels with their alpha as a PNG file.
bool write_png(const CBitmap32& image, const std::filesystem::path& file);
bool write_json(const nlohmann::json& value, const std::filesystem::path& file);

} // namespace project_image
