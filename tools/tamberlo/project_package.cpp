/*
 * Reads the project's extension packages from packages/packages.json into the shared
 * extension_packages() list, passes that list to a game stream, and dumps it back into a project
 * folder. read_packages clears the list, then builds each package with package_from_json. That
 * reads the package's files with file_from_json and their functions and constants through
 * read_array. The first FieldError stops the read with a message naming the entry index, field and
 * reason. dump_packages goes the other way: it writes each file's bytes under a name from
 * dump_name, then the description to packages.json. write_packages_step only hands the current
 * list to write_extension_packages, so it sees whatever the last read left in it.
 */
#include "tools/tamberlo/project_package.h"

#include "runner/loading/stream.h"
#include "runner/resources/extension_packages.h"
#include "tools/tamberlo/resource_files.h"

#include <fstream>
#include <iterator>

using nlohmann::json;
using namespace project_files;
namespace fs = std::filesystem;

// packages.json: [{"name", "folder", "files": [FILE...]}...]
// FILE: "name" (required), "kind" (1 library, 2 script file, 3 no data, 4 other; default 3),
//       "data" (its contents: a file under packages/; required unless kind is 3),
//       "init", "final" (function names, default ""), "functions": [FUNCTION...],
//       "constants": [{"name", "value"}...]
// FUNCTION: "name" (required), "external_name" (""), "convention" (12 cdecl, else stdcall;
//       default 12), "id" (required), "argument_count" (0), "argument_types" (up to 17 of 1
//       string or 2 real; missing ones are 2), "result_type" (1 string, 2 real; default 2)

namespace {

// Both read_packages and dump_packages use this name inside PROJECT/packages.
constexpr const char* kListFile = "packages.json";

// The array field name of object, each element read by read_one; absent is empty.
template <class T, class Read>
std::vector<T> read_array(Fields& f, const char* name, Read read_one) {
    // An absent field gives an empty vector, while a present field that isn't an array is refused.
    // An element that isn't an object is reported under the array's own name. Errors thrown from
    // read_one or finish keep their own field name and do not gain the element's position.
    const json list = f.take(name);
    if (list.is_null()) return {};
    if (!list.is_array()) throw FieldError{name, "must be an array"};
    std::vector<T> out;
    for (const json& element : list) {
        if (!element.is_object()) throw FieldError{name, "entries must be objects"};
        Fields inner(element);
        out.push_back(read_one(inner));
        inner.finish();
    }
    return out;
}

std::string required_string(Fields& f, const char* name) {
    // The default here is "", so an absent field and an empty string are treated alike: both throw
    // "is required".
    std::string s = f.take_string(name, "");
    if (s.empty()) throw FieldError{name, "is required"};
    return s;
}

CExtensionFunction function_from_json(Fields& f) {
    CExtensionFunction fn;
    fn.name = required_string(f, "name");
    fn.external_name = f.take_string("external_name", "");
    fn.convention = f.take_int("convention", kExtensionCdecl);
    // has() is tested first because take_int's default of 0 would otherwise make a missing id pass
    // as id 0.
    if (!f.has("id")) throw FieldError{"id", "is required"};
    fn.id = f.take_int("id", 0);
    // The id must lie from 0 up to kExtensionIdLimit - 1 inclusive; the message prints that upper
    // end.
    if (fn.id < 0 || fn.id >= kExtensionIdLimit)
        throw FieldError{"id", "must be from 0 to " + std::to_string(kExtensionIdLimit - 1)};
    fn.argument_count = f.take_int("argument_count", 0);
    // Every slot starts as real, so slots that the array leaves out stay real: with [1] only slot
    // 0 becomes string and the rest stay real.
    fn.argument_types.fill(kExtensionTypeReal);
    const json types = f.take("argument_types");
    if (!types.is_null()) {
        // The limit is the size of fn.argument_types. A non-array, or one with more entries, is
        // refused before any slot changes.
        if (!types.is_array() || types.size() > fn.argument_types.size())
            throw FieldError{"argument_types", "must be an array of at most 17 numbers"};
        for (size_t i = 0; i < types.size(); ++i) {
            // Only the integer type of each entry is checked here; values other than 1 or 2 are
            // stored as given.
            if (!types[i].is_number_integer())
                throw FieldError{"argument_types", "must hold whole numbers"};
            fn.argument_types[i] = types[i].get<int32_t>();
        }
    }
    fn.result_type = f.take_int("result_type", kExtensionTypeReal);
    return fn;
}

CExtensionConstant constant_from_json(Fields& f) {
    CExtensionConstant c;
    c.name = required_string(f, "name");
    c.value = f.take_string("value", "");
    return c;
}

CExtensionFile file_from_json(Fields& f, const fs::path& folder) {
    CExtensionFile file;
    file.file_name = required_string(f, "name");
    file.kind = f.take_int("kind", kExtensionNoData);
    // kind is checked as a range from kExtensionLibrary to kExtensionOther, which the format
    // comment gives as 1 to 4; the default is the no-data kind.
    if (file.kind < kExtensionLibrary || file.kind > kExtensionOther)
        throw FieldError{"kind", "must be 1, 2, 3 or 4"};
    // data is taken before the kind test, so for the no-data kind a given name is read and dropped
    // without opening any file.
    const std::string data = f.take_string("data", "");
    if (file.kind != kExtensionNoData) {
        if (data.empty()) throw FieldError{"data", "is required for a file of this kind"};
        // The name is relative to the packages folder. The whole file is read in binary as the
        // file's contents, so an empty file is accepted and gives empty data.
        std::ifstream in(folder / data, std::ios::binary);
        if (!in) throw FieldError{"data", (folder / data).string() + " cannot be read"};
        file.data.assign(std::istreambuf_iterator<char>(in), {});
    }
    file.init_function = f.take_string("init", "");
    file.final_function = f.take_string("final", "");
    file.functions = read_array<CExtensionFunction>(f, "functions", function_from_json);
    file.constants = read_array<CExtensionConstant>(f, "constants", constant_from_json);
    return file;
}

// "temp" and a number below 999 made from the name, so that a build gives the same bytes
// every time.
std::string default_folder(const std::string& name) {
    // A rolling hash with multiplier 31 over the name's bytes, wrapping in unsigned arithmetic.
    // For example, "ab" gives 97*31 + 98 = 3105, and 3105 % 999 = 108, so the folder is temp108.
    // Different names can land on the same folder.
    unsigned sum = 0;
    for (unsigned char c : name)
        sum = sum * 31 + c;
    return "temp" + std::to_string(sum % 999);
}

CExtensionPackage package_from_json(Fields& f, const fs::path& folder) {
    CExtensionPackage p;
    p.name = required_string(f, "name");
    // The default is computed even when "folder" is present, but it is used only when the field is
    // absent.
    p.folder_name = f.take_string("folder", default_folder(p.name));
    // Each file's data name is resolved against the same packages folder that holds packages.json.
    p.files = read_array<CExtensionFile>(f, "files",
                                         [&](Fields& g) { return file_from_json(g, folder); });
    return p;
}

json function_to_json(const CExtensionFunction& fn) {
    // All argument_types slots are written, not just argument_count of them. This is within what
    // function_from_json accepts, since it allows up to the array's size.
    return json{{"name", fn.name},
                {"external_name", fn.external_name},
                {"convention", fn.convention},
                {"id", fn.id},
                {"argument_count", fn.argument_count},
                {"argument_types", fn.argument_types},
                {"result_type", fn.result_type}};
}

// A name for a dumped file that is safe in the folder: positions and the base name with
// anything but letters, digits, dots, dashes and underscores replaced.
std::string dump_name(size_t package, size_t position, const std::string& file_name) {
    // find_last_of gives npos when there is no slash or backslash, and npos + 1 wraps to 0, so the
    // whole name is kept. "lib\\x y.dll" gives the base "x_y.dll".
    std::string base = file_name.substr(file_name.find_last_of("\\/") + 1);
    for (char& c : base)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    // An empty base, or one of only dots, could name the folder itself or its parent, so it
    // becomes "file".
    if (base.find_first_not_of('.') == std::string::npos) base = "file";
    // The package and file positions keep files with the same base name apart: package 0, file 2,
    // named "a.dll", becomes "0_2_a.dll".
    return std::to_string(package) + "_" + std::to_string(position) + "_" + base;
}

} // namespace

bool read_packages(const fs::path& project, std::string& error) {
    // The list is cleared before anything else, so a project without packages.json ends with no
    // packages and still succeeds.
    extension_packages().clear();
    const fs::path folder = project / "packages";
    const fs::path list = folder / kListFile;
    std::error_code ec;
    if (!fs::exists(list, ec)) return true;
    std::ifstream in(list);
    // With exceptions off, bad syntax gives a discarded value, and that is reported with the same
    // message as a top level that isn't an array.
    const json entries = json::parse(in, nullptr, false);
    if (entries.is_discarded() || !entries.is_array()) {
        error = list.string() + ": must be a JSON array";
        return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        try {
            // A non-object entry is reported under the field name "entry", so the message reads
            // "...packages.json: entry 2: entry: must be an object".
            if (!entries[i].is_object()) throw FieldError{"entry", "must be an object"};
            Fields f(entries[i]);
            // The package is appended before f.finish() runs. If finish throws, that package and
            // every earlier one stay in the list while the function returns false.
            extension_packages().push_back(package_from_json(f, folder));
            f.finish();
        } catch (const FieldError& e) {
            error =
                list.string() + ": entry " + std::to_string(i) + ": " + e.field + ": " + e.reason;
            return false;
        }
    }
    return true;
}

void write_packages_step(CStream& out) {
    write_extension_packages(out);
}

bool dump_packages(const fs::path& project, std::string& error) {
    // With no packages nothing is written, not even an empty packages.json; read_packages treats a
    // missing list as no packages.
    if (extension_packages().empty()) return true;
    const fs::path folder = project / "packages";
    std::error_code ec;
    // A failure to create the folder isn't reported here; it shows up when the first write fails.
    fs::create_directories(folder, ec);
    json packages = json::array();
    for (size_t p = 0; p < extension_packages().size(); ++p) {
        const CExtensionPackage& package = extension_packages()[p];
        json files = json::array();
        for (size_t i = 0; i < package.files.size(); ++i) {
            const CExtensionFile& file = package.files[i];
            json j{{"name", file.file_name}, {"kind", file.kind}};
            // No-data files get no "data" field, which the reader allows. For any other kind the
            // bytes are written first, and a failed write stops the dump before packages.json is
            // written.
            if (file.kind != kExtensionNoData) {
                const std::string name = dump_name(p, i, file.file_name);
                if (!write_bytes(file.data, folder / name))
                    return cannot_write(folder / name, error);
                j["data"] = name;
            }
            j["init"] = file.init_function;
            j["final"] = file.final_function;
            j["functions"] = json::array();
            for (const CExtensionFunction& fn : file.functions)
                j["functions"].push_back(function_to_json(fn));
            j["constants"] = json::array();
            for (const CExtensionConstant& c : file.constants)
                j["constants"].push_back(json{{"name", c.name}, {"value", c.value}});
            files.push_back(std::move(j));
        }
        packages.push_back(
            json{{"name", package.name}, {"folder", package.folder_name}, {"files", files}});
    }
    if (!write_json(packages, folder / kListFile)) return cannot_write(folder / kListFile, error);
    return true;
}
