/*
 * Reads and writes the extension package records of the game data, normalises their names and
 * types, writes their files into the temp folder and splits script files into sections, one per
 * function. Every record opens with version 700: a wrong version makes a read return false, while
 * an impossible count throws StreamError. A package stores its file records first and then one
 * scrambled data block. In that block, every file except the no-data kind takes one compressed
 * entry, in file order, so reading and writing must skip the same files. The load step reads the
 * whole list, then writes every package's files.
 */
#include "runner/resources/extension_packages.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/loading/whole_file.h"
#include "runner/platform/temp_folder.h"
#include "runner/resources/resources_state.h"

#include <filesystem>

namespace {

// The file data block: the seed, then the compressed files scrambled from the second byte
// after the seed on (the byte right after the seed stays as stored).
constexpr int64_t kScrambleStart = 5;
// More arguments than this and the stored types are ignored: such functions take reals.
constexpr int32_t kMaxArgumentsWithStrings = 4;

// Only spaces are stripped, from both ends: "  ab " has its first kept character at 2 and its last
// at 3, giving "ab". An empty or all-space text gives "".
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The last part of a stored name, or "" when that part names no file.
std::string last_part(const std::string& name) {
    // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole name is
    // kept: "lib/x.dll" gives "x.dll" and "a/" gives "". The names "." and ".." are refused so a
    // part never names the folder or its parent.
    std::string part = name.substr(name.find_last_of("/\\") + 1);
    return part == "." || part == ".." ? "" : part;
}

bool read_function(CStream& s, CExtensionFunction& f) {
    // Fields are read in write_function's order, and all 17 type slots are read whatever
    // argument_count says. The result is false for a wrong version or for an id outside
    // 0..kExtensionIdLimit − 1, though the fields are already filled by then.
    if (s.read_int() != kExtensionRecordVersion) return false;
    f.name = s.read_string();
    f.external_name = s.read_string();
    f.convention = s.read_int();
    f.id = s.read_int();
    f.argument_count = s.read_int();
    for (int32_t& type : f.argument_types)
        type = s.read_int();
    f.result_type = s.read_int();
    return f.id >= 0 && f.id < kExtensionIdLimit;
}

void write_function(CStream& s, const CExtensionFunction& f) {
    s.write_int(kExtensionRecordVersion);
    s.write_string(f.name);
    s.write_string(f.external_name);
    s.write_int(f.convention);
    s.write_int(f.id);
    s.write_int(f.argument_count);
    for (int32_t type : f.argument_types)
        s.write_int(type);
    s.write_int(f.result_type);
}

// A count read from the data: negative counts are damage, as are counts of more records than
// bytes are left (every record takes at least four).
size_t read_count(CStream& s) {
    const int32_t count = s.read_int();
    if (count < 0 || size_t(count) > s.remaining() / 4)
        throw StreamError("extension package count larger than the data");
    return size_t(count);
}

bool read_file(CStream& s, CExtensionFile& file) {
    // The file's bytes are not read here; they come later from the package's data block.
    if (s.read_int() != kExtensionRecordVersion) return false;
    file.file_name = s.read_string();
    file.kind = s.read_int();
    file.init_function = s.read_string();
    file.final_function = s.read_string();
    file.functions.resize(read_count(s));
    for (CExtensionFunction& f : file.functions)
        if (!read_function(s, f)) return false;
    file.constants.resize(read_count(s));
    for (CExtensionConstant& c : file.constants) {
        // Each constant carries its own version word.
        if (s.read_int() != kExtensionRecordVersion) return false;
        c.name = s.read_string();
        c.value = s.read_string();
    }
    return true;
}

void write_file_record(CStream& s, const CExtensionFile& file) {
    s.write_int(kExtensionRecordVersion);
    s.write_string(file.file_name);
    s.write_int(file.kind);
    s.write_string(file.init_function);
    s.write_string(file.final_function);
    s.write_int(int32_t(file.functions.size()));
    for (const CExtensionFunction& f : file.functions)
        write_function(s, f);
    s.write_int(int32_t(file.constants.size()));
    for (const CExtensionConstant& c : file.constants) {
        s.write_int(kExtensionRecordVersion);
        s.write_string(c.name);
        s.write_string(c.value);
    }
}

bool read_extension_step(CStream& s) {
    // A failed read stops the step before any file is written.
    if (!read_extension_packages(s)) return false;
    for (CExtensionPackage& p : extension_packages())
        p.write_files();
    return true;
}

} // namespace

bool CExtensionPackage::read(CStream& s) {
    if (s.read_int() != kExtensionRecordVersion) return false;
    name = s.read_string();
    folder_name = s.read_string();
    files.resize(read_count(s));
    for (CExtensionFile& file : files)
        if (!read_file(s, file)) return false;
    CStream block = s.read_block();
    // The seed is stored unscrambled at the start of the block, and unscrambling starts past it.
    const int32_t seed = block.read_int();
    unscramble_plain(block, seed, kScrambleStart, 0);
    for (CExtensionFile& file : files) {
        // No-data files have no entry in the block, so they are skipped exactly as write() skips
        // them.
        if (file.kind == kExtensionNoData) continue;
        const CStream bytes = block.read_compressed();
        file.data.assign(bytes.bytes().begin(), bytes.bytes().end());
    }
    return true;
}

void CExtensionPackage::write(CStream& s, int32_t seed) const {
    s.write_int(kExtensionRecordVersion);
    s.write_string(name);
    s.write_string(folder_name);
    s.write_int(int32_t(files.size()));
    for (const CExtensionFile& file : files)
        write_file_record(s, file);
    CStream block;
    // Mirrors read(): the plain seed first, then one compressed entry for each file that has data,
    // then the block is scrambled from kScrambleStart on.
    block.write_int(seed);
    for (const CExtensionFile& file : files)
        if (file.kind != kExtensionNoData) block.write_compressed(file.data);
    scramble_plain(block, seed, kScrambleStart, 0);
    s.write_block(block.bytes());
}

void CExtensionPackage::normalise() {
    for (CExtensionFile& file : files) {
        for (CExtensionFunction& f : file.functions) {
            f.name = trimmed(f.name);
            f.external_name = trimmed(f.external_name);
            if (f.external_name.empty()) f.external_name = f.name;
            // With 5 arguments, all 17 type slots become real, not only the first five.
            if (f.argument_count > kMaxArgumentsWithStrings)
                f.argument_types.fill(kExtensionTypeReal);
            // A result type of 0, 3 or a negative one becomes real.
            if (f.result_type <= 0 || f.result_type > kExtensionTypeReal)
                f.result_type = kExtensionTypeReal;
        }
    }
}

std::string CExtensionPackage::folder() const {
    return platform::temp_folder() + "/" + last_part(folder_name);
}

void CExtensionPackage::write_files() {
    // Both the temp folder and a usable last part of the folder name are needed; otherwise no file
    // is written, but script files are still split.
    const bool have_folder = !platform::temp_folder().empty() && !last_part(folder_name).empty();
    std::error_code ec;
    // Failure to create the folder lands in ec and is not reported.
    if (have_folder) std::filesystem::create_directories(folder(), ec);
    for (CExtensionFile& file : files) {
        if (file.kind == kExtensionScript) split_script_file(file);
        const std::string part = last_part(file.file_name);
        if ((file.kind == kExtensionLibrary || file.kind == kExtensionOther) && have_folder &&
            !part.empty())
            write_file(folder() + "/" + part, file.data);
    }
}

// Lines end at '\r' and every '\n' is dropped. A line starting "#define" opens a section named by
// the trimmed rest, and the lines after it join that section with "\r\n". Lines before the first
// #define belong to no section. "#define foo\r\nreturn 1" gives section "foo" with code "return
// 1".
void split_script_file(CExtensionFile& file) {
    for (CExtensionFunction& f : file.functions)
        f.code.clear();
    std::vector<std::pair<std::string, std::string>> sections;
    std::string line;
    auto end_line = [&] {
        if (line.rfind("#define", 0) == 0)
            sections.emplace_back(trimmed(line.size() > 7 ? line.substr(7) : ""), "");
        else if (!sections.empty())
            sections.back().second += (sections.back().second.empty() ? "" : "\r\n") + line;
        line.clear();
    };
    for (uint8_t byte : file.data) {
        if (byte == '\r')
            end_line();
        else if (byte != '\n')
            line += char(byte);
    }
    end_line();
    // The names as loading makes them (see normalise()), which may not have run yet.
    for (CExtensionFunction& f : file.functions) {
        const std::string external = trimmed(f.external_name);
        const std::string name = external.empty() ? trimmed(f.name) : external;
        for (const auto& [section, code] : sections)
            if (name == section) f.code = code;
    }
}

std::vector<CExtensionPackage>& extension_packages() {
    return resources_state().extension_packages;
}

bool read_extension_packages(CStream& s) {
    extension_packages().clear();
    if (s.read_int() != kExtensionRecordVersion) return false;
    extension_packages().resize(read_count(s));
    for (CExtensionPackage& p : extension_packages())
        if (!p.read(s)) return false;
    return true;
}

void write_extension_packages(CStream& s) {
    s.write_int(kExtensionRecordVersion);
    s.write_int(int32_t(extension_packages().size()));
    // Seeds run 1, 2, 3… in list order, one for each package.
    int32_t seed = 1;
    for (const CExtensionPackage& p : extension_packages())
        p.write(s, seed++);
}

void install_extension_package_loader() {
    set_step_reader(LoadStep::extensions, read_extension_step);
}
