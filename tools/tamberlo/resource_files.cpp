/*
 * Handles the files of a project's resource folders: checked access to a resource's JSON fields,
 * listing a kind's folder with slot numbers, and writing a list back as files. Fields hands out
 * each field once and erases it, so finish can report whatever no reader took. list_resource_files
 * parses every .json in name order, keeps explicit index fields, numbers the rest after the
 * highest explicit slot, and lets slots.txt raise the total. dump_resource_folder goes the other
 * way: it chooses unique stems, writes index and name, and writes slots.txt only for trailing
 * empty slots.
 */
#include "tools/tamberlo/resource_files.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

using nlohmann::json;
namespace fs = std::filesystem;

namespace project_files {

bool Fields::take_bool(const char* name, bool fallback) {
    json v = take(name);
    // take returns null for a missing field, so an absent field and an explicit null both give the
    // fallback.
    if (v.is_null()) return fallback;
    if (!v.is_boolean()) throw FieldError{name, "must be true or false"};
    return v.get<bool>();
}

int Fields::take_int(const char* name, int fallback) {
    json v = take(name);
    if (v.is_null()) return fallback;
    if (!v.is_number_integer()) throw FieldError{name, "must be an integer"};
    // Unsigned values are checked only against the upper bound and signed ones against both. For
    // example, 3000000000 and -3000000000 throw, while -5 passes.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(INT32_MAX)
                               : v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
        throw FieldError{name, "does not fit in 32 bits"};
    return int(v.get<int64_t>());
}

std::string Fields::take_string(const char* name, const std::string& fallback) {
    json v = take(name);
    if (v.is_null()) return fallback;
    if (!v.is_string()) throw FieldError{name, "must be a string"};
    return v.get<std::string>();
}

json Fields::take(const char* name) {
    auto it = m_object.find(name);
    if (it == m_object.end()) return nullptr;
    // Moving the value out and erasing it makes a second take of the same name return null.
    json v = std::move(*it);
    m_object.erase(it);
    return v;
}

void Fields::finish() const {
    // Only the first leftover key in the object's order is reported.
    if (!m_object.empty()) throw FieldError{m_object.begin().key(), "is not a field"};
}

namespace {

std::string file_error(const fs::path& file, const FieldError& e) {
    return file.string() + ": " + e.field + ": " + e.reason;
}

bool parse_json(const fs::path& file, json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    // The directory test refuses a folder even when the stream opened it.
    if (!in || fs::is_directory(file)) {
        error = file.string() + ": cannot be read";
        return false;
    }
    try {
        out = json::parse(in);
    } catch (const json::exception& e) {
        error = file.string() + ": " + json_syntax_error(e);
        return false;
    }
    if (!out.is_object()) {
        error = file.string() + ": is not a JSON object";
        return false;
    }
    return true;
}

} // namespace

std::string json_syntax_error(const json::exception& e) {
    std::string text = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 4: ..."
    if (const size_t close = text.find("] "); text.starts_with("[json.") && close != text.npos)
        text.erase(0, close + 2);
    // Text of any other shape is returned unchanged.
    if (text.starts_with("parse error at ")) text.erase(0, 15);
    return text;
}

std::vector<fs::path> files_with_extension(const fs::path& folder, const std::string& extension) {
    std::error_code ec;
    std::vector<fs::path> paths;
    // With the error_code overload, an unreadable folder gives an empty list rather than an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            paths.push_back(entry.path());
    // Sorting by path fixes the order in which files without an index get numbered.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool list_resource_files(const fs::path& folder, std::vector<ResourceFile>& files, int& slot_count,
                         std::string& error) {
    files.clear();
    slot_count = 0;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return true; // no folder: no resources of the kind
    std::map<int, fs::path> taken;
    for (const fs::path& path : files_with_extension(folder, ".json")) {
        ResourceFile file{path, path.stem().string(), -1, {}};
        if (!parse_json(path, file.fields, error)) return false;
        // index is checked and erased here, before any reader builds Fields, so readers never see
        // it as a field.
        if (file.fields.contains("index")) {
            const json& v = file.fields["index"];
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() >= kMaxSlots) {
                error = file_error(path, {"index", "must be an integer from 0 to " +
                                                       std::to_string(kMaxSlots - 1)});
                return false;
            }
            file.index = int(v.get<int64_t>());
            file.fields.erase("index");
            // Two files asking for one slot fail, and the message names the file that took it
            // first in name order.
            if (auto [it, fresh] = taken.emplace(file.index, path); !fresh) {
                error =
                    file_error(path, {"index", "slot " + std::to_string(file.index) +
                                                   " is already taken by " + it->second.string()});
                return false;
            }
        }
        files.push_back(std::move(file));
    }
    // Files without an index go after the highest explicit slot, not into gaps. With indexes 0 and
    // 5, files a.json and c.json without one get 6 and 7, and slot_count is 8.
    int next = taken.empty() ? 0 : taken.rbegin()->first + 1;
    for (ResourceFile& file : files)
        if (file.index < 0) file.index = next++;
    // This check runs after numbering, so next can pass kMaxSlots by the number of files without
    // an index before it is rejected.
    if (next > kMaxSlots) {
        error = folder.string() + ": too many resources";
        return false;
    }
    slot_count = next;

    const fs::path slots = folder / "slots.txt";
    if (fs::exists(slots, ec)) {
        std::ifstream in(slots);
        long long n = -1;
        // slots.txt can only add empty slots at the end, never drop slots the files need. A file
        // that does not start with a number fails.
        if (!(in >> n) || n < slot_count || n > kMaxSlots) {
            error = slots.string() + ": must hold a slot count from " + std::to_string(slot_count) +
                    " to " + std::to_string(kMaxSlots);
            return false;
        }
        slot_count = int(n);
    }
    return true;
}

void write_slot_count(const fs::path& folder, int slot_count, int used_slots) {
    // The file is written only when there are trailing empty slots; otherwise an existing
    // slots.txt is left as it is.
    if (slot_count > used_slots) std::ofstream(folder / "slots.txt") << slot_count << "\n";
}

std::vector<std::string> dump_stems(int count, const std::function<std::string(int)>& name_of) {
    std::vector<std::string> stems(static_cast<size_t>(count));
    std::set<std::string> used;
    for (int i = 0; i < count; ++i) {
        std::string stem;
        for (char c : name_of(i))
            stem += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
        if (stem.empty() || stem == "slots") stem = "resource";
        // Names that differ only in unsafe characters or case (on folders that ignore it) get
        // the slot number added.
        std::string key = stem;
        // Uniqueness is tested on the lower-cased stem. For example, "Ball" at slot 0 and "ball"
        // at slot 3 give "Ball" and "ball_3".
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        if (used.count(key)) {
            stem += "_" + std::to_string(i);
            key += "_" + std::to_string(i);
        }
        used.insert(key);
        stems[size_t(i)] = stem;
    }
    return stems;
}

bool write_json(const json& value, const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << value.dump(2) << "\n";
    return bool(out);
}

bool write_bytes(const std::vector<uint8_t>& data, const fs::path& file) {
    // trunc empties an existing file, so a shorter picture leaves no old bytes behind.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out);
}

bool cannot_write(const fs::path& file, std::string& error) {
    error = file.string() + ": cannot be written";
    return false;
}

bool dump_resource_folder(const fs::path& folder, int count,
                          const std::function<std::string(int)>& name_of,
                          const std::function<bool(int)>& exists, const DescribeResource& describe,
                          std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Stems are made for every slot, used or not, so an empty slot's name also takes part in the
    // uniqueness check.
    const std::vector<std::string> stems = dump_stems(count, name_of);
    int used = 0;
    for (int i = 0; i < count; ++i) {
        if (!exists(i)) continue;
        // used ends as one past the last existing slot, and write_slot_count compares it with
        // count.
        used = i + 1;
        const std::string& stem = stems[size_t(i)];
        json j = json::object();
        j["index"] = i;
        // name is stored only when the stem cannot give it back, as with a name that holds a
        // space.
        if (name_of(i) != stem) j["name"] = name_of(i);
        // describe runs before this file is written and may write side files. A false return keeps
        // the error text that describe set.
        if (!describe(i, stem, j)) return false;
        const fs::path file = folder / (stem + ".json");
        try {
            // dump may throw on text that is not UTF-8. Either that or a failed write stops the
            // dump at this slot, and files already written stay in place.
            if (write_json(j, file)) continue;
            cannot_write(file, error);
        } catch (const json::exception& e) { // a text that is not UTF-8 has no JSON form
            error = file.string() + ": " + e.what();
        }
        return false;
    }
    write_slot_count(folder, count, used);
    return true;
}

} // namespace project_files
