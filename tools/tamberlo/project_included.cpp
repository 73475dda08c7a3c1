#include "tools/tamberlo/project_included.h"

#include "runner/loading/stream.h"
#include "runner/resources/included_files.h"
#include "tools/tamberlo/resource_files.h"

#include <fstream>
#include <iterator>

using nlohmann::json;
using namespace project_files;
namespace fs = std::filesystem;

// Fields of each entry of included/files.json:
//   "name"               the file name it is exported under; may hold a relative path (required)
//   "data"               its contents: a file under included/; without it nothing is stored
//   "has_data"           whether the data counts as present (default: "data" is given)
//   "stored"             whether the data is stored in the game (default: "data" is given)
//   "source_path", "source_size"   where it came from (default: "data" and its size)
//   "export"             0 none, 1 temp folder, 2 working folder, 3 the "folder" (2)
//   "folder"             the folder of export 3
//   "overwrite" (false), "free_after_export" (true), "remove_at_end" (true)

namespace {

constexpr const char* kListFile = "files.json";

CIncludedFile entry_from_json(const json& entry, const fs::path& folder) {
    if (!entry.is_object()) throw FieldError{"entry", "must be an object"};
    Fields f(entry);
    CIncludedFile d;
    d.file_name = f.take_string("name", "");
    if (d.file_name.empty()) throw FieldError{"name", "is required"};
    const std::string data = f.take_string("data", "");
    if (!data.empty()) {
        std::ifstream in(folder / data, std::ios::binary);
        if (!in) throw FieldError{"data", (folder / data).string() + " cannot be read"};
        d.data.assign(std::istreambuf_iterator<char>(in), {});
    }
    d.has_data = f.take_bool("has_data", !data.empty());
    d.stored = f.take_bool("stored", !data.empty());
    if (d.has_data && d.stored && data.empty())
        throw FieldError{"data", "is required for stored data"};
    if (!(d.has_data && d.stored)) d.data.clear();
    d.source_path = f.take_string("source_path", data);
    d.source_size = f.take_int("source_size", int(d.data.size()));
    d.export_kind = f.take_int("export", kExportWorking);
    if (d.export_kind < 0 || d.export_kind > 3) throw FieldError{"export", "must be 0, 1, 2 or 3"};
    d.folder = f.take_string("folder", "");
    d.overwrite = f.take_bool("overwrite", false);
    d.free_after_export = f.take_bool("free_after_export", true);
    d.remove_at_end = f.take_bool("remove_at_end", true);
    f.finish();
    return d;
}

// A name for the dumped contents that is safe in the folder: the position and the base name
// with anything but letters, digits, dots, dashes and underscores replaced.
std::string dump_name(int position, const std::string& file_name) {
    std::string base = file_name.substr(file_name.find_last_of("\\/") + 1);
    for (char& c : base)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    if (base.empty() || base.find_first_not_of('.') == std::string::npos) base = "file";
    return std::to_string(position) + "_" + base;
}

} // namespace

bool read_included_files(const fs::path& project, std::string& error) {
    included_files_clear();
    const fs::path folder = project / "included";
    const fs::path list = folder / kListFile;
    std::error_code ec;
    if (!fs::exists(list, ec)) return true;
    std::ifstream in(list);
    const json entries = json::parse(in, nullptr, false);
    if (entries.is_discarded() || !entries.is_array()) {
        error = list.string() + ": must be a JSON array";
        return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        try {
            included_file_append(entry_from_json(entries[i], folder));
        } catch (const FieldError& e) {
            error =
                list.string() + ": entry " + std::to_string(i) + ": " + e.field + ": " + e.reason;
            return false;
        }
    }
    return true;
}

void write_included_files_step(CStream& out) {
    write_included_files(out);
}

bool dump_included_files(const fs::path& project, std::string& error) {
    if (included_file_count() == 0) return true;
    const fs::path folder = project / "included";
    std::error_code ec;
    fs::create_directories(folder, ec);
    json entries = json::array();
    for (int i = 0; i < included_file_count(); ++i) {
        const CIncludedFile& d = *included_file(i);
        json j = json::object();
        j["name"] = d.file_name;
        if (d.has_data && d.stored) {
            const std::string file = dump_name(i, d.file_name);
            if (!write_bytes(d.data, folder / file)) return cannot_write(folder / file, error);
            j["data"] = file;
        }
        j["has_data"] = d.has_data;
        j["stored"] = d.stored;
        j["source_path"] = d.source_path;
        j["source_size"] = d.source_size;
        j["export"] = d.export_kind;
        j["folder"] = d.folder;
        j["overwrite"] = d.overwrite;
        j["free_after_export"] = d.free_after_export;
        j["remove_at_end"] = d.remove_at_end;
        entries.push_back(std::move(j));
    }
    if (!write_json(entries, folder / kListFile)) return cannot_write(folder / kListFile, error);
    return true;
}
