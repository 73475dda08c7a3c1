/*
 * Scripts are read from and dumped to .tbs code files, each with an optional JSON sidecar for its
 * name and slot. read_scripts has list_scripts gather every file, check names and slots and settle
 * the slot count, throwing FieldError at the first problem. Only after that does it place any
 * script, so a bad name or slot leaves the list empty. dump_scripts writes the code and adds
 * sidecars only when file-name order and stems alone would not rebuild the same list.
 */
#include "tools/tamberlo/project_script.h"

#include "runner/resources/script_resource.h"
#include "tools/tamberlo/project_names.h"
#include "tools/tamberlo/resource_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

using nlohmann::json;
namespace fs = std::filesystem;
using namespace project_files;

namespace {

struct ScriptFile {
    fs::path code;
    std::string name;
    // -1 means no slot was asked for; list_scripts replaces it before the script is placed.
    int index = -1;
};

bool read_text(const fs::path& file, std::string& text) {
    // Binary mode keeps the bytes, line endings included, unchanged.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Name and slot from the optional sidecar <stem>.json.
void read_sidecar(const fs::path& file, ScriptFile& script) {
    std::string text;
    if (!read_text(file, text)) throw FieldError{"", "cannot be read"};
    // Parsing has exceptions off, so a syntax error yields a discarded value and is reported like
    // a non-object.
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) throw FieldError{"", "is not a JSON object"};
    Fields f(std::move(value));
    script.name = f.take_string("name", script.name);
    script.index = f.take_int("index", -1);
    // -1 is accepted here as "no slot", the same as leaving the field out.
    if (script.index < -1 || script.index >= kMaxSlots)
        throw FieldError{"index", "must be an integer from 0 to " + std::to_string(kMaxSlots - 1)};
    f.finish();
}

// The scripts of the folder with their slots (see the header); slot_count includes the empty
// slots that slots.txt asks for.
void list_scripts(const fs::path& folder, std::vector<ScriptFile>& scripts, int& slot_count) {
    // ec keeps the fs::exists calls from throwing; a failed check counts as the file being absent.
    std::error_code ec;
    std::map<int, fs::path> taken;
    std::set<std::string> names;
    for (const fs::path& code : files_with_extension(folder, ".tbs")) {
        ScriptFile script{code, code.stem().string(), -1};
        const fs::path sidecar = fs::path(code).replace_extension(".json");
        if (fs::exists(sidecar, ec)) {
            try {
                read_sidecar(sidecar, script);
            } catch (const FieldError& e) {
                // The sidecar path is put in front of the field so the message names both, e.g.
                // "x.json: index".
                throw FieldError{sidecar.string() + (e.field.empty() ? "" : ": " + e.field),
                                 e.reason};
            }
        }
        // The scripts are set only once all are listed, so their own names are compared here.
        std::string problem = resource_name_problem(script.name);
        if (problem.empty() && !names.insert(script.name).second)
            problem = script.name + " is already the name of another resource";
        // The error points at the sidecar when there is one, since a name given there overrides
        // the stem.
        if (!problem.empty())
            throw FieldError{(fs::exists(sidecar, ec) ? sidecar : code).string() + ": name",
                             problem};
        if (script.index >= 0) {
            // The map remembers which sidecar claimed each slot so a duplicate can name it.
            if (auto [it, fresh] = taken.emplace(script.index, sidecar); !fresh)
                throw FieldError{sidecar.string() + ": index",
                                 "slot " + std::to_string(script.index) + " is already taken by " +
                                     it->second.string()};
        }
        scripts.push_back(std::move(script));
    }
    // Scripts without an index follow the highest given slot in listing order. For example, with
    // slots 0 and 4 given and two plain scripts, those get 5 and 6, slots 1 to 3 stay empty and
    // slot_count is 7.
    int next = taken.empty() ? 0 : taken.rbegin()->first + 1;
    for (ScriptFile& script : scripts)
        if (script.index < 0) script.index = next++;
    slot_count = next;
    const fs::path slots = folder / "slots.txt";
    if (fs::exists(slots, ec)) {
        std::ifstream in(slots);
        long long n = -1;
        // slots.txt may only add empty slots at the end: its count cannot drop below the slots
        // already used or exceed kMaxSlots.
        if (!(in >> n) || n < slot_count || n > kMaxSlots)
            throw FieldError{slots.string(), "must hold a slot count from " +
                                                 std::to_string(slot_count) + " to " +
                                                 std::to_string(kMaxSlots)};
        slot_count = int(n);
    }
}

} // namespace

bool read_scripts(const fs::path& project, std::string& error) {
    script_list_clear();
    const fs::path folder = project / "scripts";
    std::error_code ec;
    // A project without a scripts folder simply has no scripts.
    if (!fs::is_directory(folder, ec)) return true;
    std::vector<ScriptFile> scripts;
    int slots = 0;
    try {
        list_scripts(folder, scripts, slots);
    } catch (const FieldError& e) {
        error = e.field + ": " + e.reason;
        return false;
    }
    // The last slot is reserved first so the list spans every slot, including the empty ones that
    // slots.txt adds.
    if (slots > 0) script_set(slots - 1, nullptr, {});
    for (const ScriptFile& script : scripts) {
        std::string text;
        if (!read_text(script.code, text)) {
            error = script.code.string() + ": cannot be read";
            return false;
        }
        script_set(script.index, std::make_unique<CScript>(text), script.name);
    }
    return true;
}

void write_scripts(CStream& out) {
    write_script_list(out);
}

bool dump_scripts(const fs::path& project, std::string& error) {
    const fs::path folder = project / "scripts";
    std::error_code ec;
    // A failure here shows up when the first file cannot be written.
    fs::create_directories(folder, ec);
    const std::vector<std::string> stems = dump_stems(script_count(), script_name);
    // Without sidecars the scripts take slots 0, 1, ... in file-name order, named by their
    // stems; a list that this does not reproduce gets a sidecar for every script.
    std::vector<int> order;
    for (int i = 0; i < script_count(); ++i)
        if (script_exists(i)) order.push_back(i);
    bool plain = true;
    for (size_t k = 0; k < order.size(); ++k)
        plain = plain && order[k] == int(k) && script_name(order[k]) == stems[size_t(order[k])];
    plain = plain && std::is_sorted(order.begin(), order.end(), [&](int a, int b) {
                return fs::path(stems[size_t(a)] + ".tbs") < fs::path(stems[size_t(b)] + ".tbs");
            });
    for (int i : order) {
        const std::string& stem = stems[size_t(i)];
        const fs::path code = folder / (stem + ".tbs");
        const std::string text = script_get(i)->text();
        std::ofstream out(code, std::ios::binary);
        out.write(text.data(), std::streamsize(text.size()));
        if (!out) return cannot_write(code, error);
        if (plain) continue;
        json j = json::object();
        j["index"] = i;
        // The name is written only when it differs from the stem, since the stem is its fallback.
        if (script_name(i) != stem) j["name"] = script_name(i);
        if (!write_json(j, folder / (stem + ".json")))
            return cannot_write(folder / (stem + ".json"), error);
    }
    write_slot_count(folder, script_count(), order.empty() ? 0 : order.back() + 1);
    return true;
}
