// Binary files, the table of text files and the legacy text file.
#include "runner/system/builtins_files.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/system/system_state.h"
#include "runner/system/user_registry.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr const char* kTooManyFiles = "Cannot open another file (maximum exceeded).";
constexpr const char* kNotOpen = "File is not opened.";
constexpr const char* kNotForReading = "File is not opened for reading.";
// The legacy write functions reuse this message too.
constexpr const char* kNotForWriting = "File not opened for writing.";

// The lowest free slot (0-based) for which `free` holds, or -1 after the report.
template <typename Slots, typename Free> int free_slot(Slots& slots, Free free) {
    // A linear scan returns the lowest free index. Scripts receive slot + 1, so no id is ever 0.
    for (int i = 0; i < int(slots.size()); ++i)
        if (free(slots[i])) return i;
    action_error(kTooManyFiles, false);
    return -1;
}

// The file with the id of argument i, or null after reporting `message`.
BinaryFile* binary_file(const RValue* args, const char* message) {
    const int id = int_arg(args, 0);
    // Ids 1 to kFileSlots map to slots 0 to kFileSlots - 1. Id 0, an out-of-range id and a closed
    // slot are all reported.
    if (id >= 1 && id <= kFileSlots && system_state().binary_files[id - 1].is_open())
        return &system_state().binary_files[id - 1];
    action_error(message, false);
    return nullptr;
}

void f_file_bin_open(HANDLER_PARAMETERS) {
    const std::string name = string_arg(args, 0);
    const int mode = int_arg(args, 1);
    result.set_real(-1);
    // Secure mode is considered only for a mode other than 0. Opening for reading alone is never
    // refused here.
    if (refused_in_secure_mode(mode != 0 && names_a_folder(name),
                               "In secure mode you cannot write file " + name))
        return;
    auto& files = system_state().binary_files;
    const int slot = free_slot(files, [](const BinaryFile& f) { return !f.is_open(); });
    if (slot < 0) return;
    // The result stays -1 after the report. In an empty table the first successful open takes slot
    // 0 and returns id 1.
    if (!files[slot].open(file_arg(args, 0), mode))
        return action_error("Error opening binary file.", false);
    result.set_real(slot + 1);
}

void f_file_bin_rewrite(HANDLER_PARAMETERS) {
    BinaryFile* f = binary_file(args, "Trying to rewrite unopened file.");
    // Nothing more is reported when the id itself was rejected.
    if (f && !f->rewrite()) action_error("Error rewriting file.", false);
}

void f_file_bin_close(HANDLER_PARAMETERS) {
    BinaryFile* f = binary_file(args, "Trying to close unopened file.");
    if (f && !f->close()) action_error("Error closing file.", false);
}

void f_file_bin_position(HANDLER_PARAMETERS) {
    // The position comes from the file's own counter, without asking the disk.
    if (BinaryFile* f = binary_file(args, kNotOpen)) result.set_real(double(f->position()));
}

void f_file_bin_size(HANDLER_PARAMETERS) {
    BinaryFile* f = binary_file(args, kNotOpen);
    if (!f) return;
    const int64_t size = f->size();
    // A negative size is reported, and the result is left unset.
    if (size < 0) return action_error("Error retrieving file size.", false);
    result.set_real(double(size));
}

void f_file_bin_seek(HANDLER_PARAMETERS) {
    BinaryFile* f = binary_file(args, kNotOpen);
    // The target is read as a 64-bit integer so that files past 2 GiB can be reached.
    if (f && !f->seek(int64_arg(args, 1))) action_error("Error seeking.", false);
}

void f_file_bin_read_byte(HANDLER_PARAMETERS) {
    BinaryFile* f = binary_file(args, kNotOpen);
    uint8_t byte = 0;
    // After a failed read the result is left unset instead of being set to 0.
    if (f && !f->read_byte(byte)) return action_error("Error reading byte.", false);
    if (f) result.set_real(byte);
}

void f_file_bin_write_byte(HANDLER_PARAMETERS) {
    BinaryFile* f = binary_file(args, kNotOpen);
    // Only the low 8 bits are written: 300 becomes 44 and -1 becomes 255.
    if (f && !f->write_byte(uint8_t(int_arg(args, 1) & 0xFF)))
        action_error("Error writing byte.", false);
}

// --- text files, shared by the table and the legacy file ---

enum class OpenKind { read, write, append };

bool file_missing(const std::string& path) {
    struct stat st;
    // Only ENOENT counts as missing. Other stat errors fall through to the open, whose failure is
    // then reported.
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// How a text file is opened for writing: what secure mode refuses and what a failure reports.
struct WriteOpening {
    bool append;
    // The file name is appended to this prefix when the refusal is reported.
    const char* refusal;
    // Reported when the open itself fails after secure mode allowed it.
    const char* failure;
};
constexpr WriteOpening kWrite{false, "In secure mode you cannot write file ",
                              "Error opening file for writing."};
constexpr WriteOpening kAppend{true, "In secure mode you cannot append to file ",
                               "Error opening file for appending."};

// Opens f as the game asked; false after any report (a missing file to read is not reported).
bool open_text(TextFile& f, const RValue* args, OpenKind kind) {
    const std::string name = string_arg(args, 0);
    const std::string path = file_arg(args, 0);
    if (kind == OpenKind::read) {
        // Only reading closes f here. For writing, f_text_open picks a closed slot and
        // f_legacy_open closes the file first.
        f.close();
        // A missing file fails silently, so file_text_open_read returns -1 without any report.
        if (file_missing(path)) return false;
        if (f.open_read(path)) return true;
        action_error("Error opening file for reading.", false);
        return false;
    }
    const WriteOpening& how = kind == OpenKind::write ? kWrite : kAppend;
    // Secure mode is consulted only for writing and appending; reading is never refused.
    if (refused_in_secure_mode(names_a_folder(name), how.refusal + name)) return false;
    if (f.open_write(path, how.append)) return true;
    action_error(how.failure, false);
    return false;
}

template <OpenKind kind> void f_text_open(HANDLER_PARAMETERS) {
    result.set_real(-1);
    auto& files = system_state().text_files;
    // The slot is chosen before opening. A successful open returns slot + 1 as the id, and any
    // failure leaves -1.
    const int slot =
        free_slot(files, [](const TextFile& f) { return f.state() == TextFile::State::closed; });
    if (slot >= 0 && open_text(files[slot], args, kind)) result.set_real(slot + 1);
}

// The text file of the id in argument 0 when it is in `state`, or null after the report.
TextFile* text_file(const RValue* args, TextFile::State state, const char* message) {
    const int id = int_arg(args, 0);
    // The state must match exactly, so a file open for writing is refused by the reads and a file
    // open for reading by the writes.
    if (id >= 1 && id <= kFileSlots && system_state().text_files[id - 1].state() == state)
        return &system_state().text_files[id - 1];
    action_error(message, false);
    return nullptr;
}
TextFile* reading(const RValue* args) {
    return text_file(args, TextFile::State::reading, kNotForReading);
}
TextFile* writing(const RValue* args) {
    return text_file(args, TextFile::State::writing, kNotForWriting);
}

void f_file_text_close(HANDLER_PARAMETERS) {
    const int id = int_arg(args, 0);
    // Any in-range id is closed without checking its state.
    if (id < 1 || id > kFileSlots)
        return action_error("Trying to close unexisting text file.", false);
    system_state().text_files[id - 1].close();
}

// What each text operation does on an open file, shared by the table and the legacy file.
void read_string(TextFile& f, RValue& result) {
    result.set_string(f.read_string());
}
void read_real(TextFile& f, RValue& result) {
    result.set_real(f.read_real());
}
void read_line(TextFile& f, RValue&) {
    // The rest of the line is skipped, and the result is left untouched.
    f.readln();
}
void at_end(TextFile& f, RValue& result) {
    set_bool(result, f.eof());
}
void write_text(TextFile& f, const std::string& text) {
    f.write(text);
}

template <void (*op)(TextFile&, RValue&)> void f_text_read(HANDLER_PARAMETERS) {
    // The operation runs only on a file open for reading; otherwise the report comes from
    // reading().
    if (TextFile* f = reading(args)) op(*f, result);
}
void f_file_text_write_string(HANDLER_PARAMETERS) {
    if (TextFile* f = writing(args)) write_text(*f, string_arg(args, 1));
}
void f_file_text_write_real(HANDLER_PARAMETERS) {
    // A space is written before each number so that consecutive reals stay separated.
    if (TextFile* f = writing(args)) write_text(*f, " " + text_file_real(real_arg(args, 1)));
}
void f_file_text_writeln(HANDLER_PARAMETERS) {
    // The line break is always "\r\n", whatever the platform.
    if (TextFile* f = writing(args)) write_text(*f, "\r\n");
}

// --- the legacy file ---

TextFile& legacy() {
    // The single legacy file sits apart from the slot table, so the file_* functions need no id.
    return system_state().legacy_file;
}

template <OpenKind kind> void f_legacy_open(HANDLER_PARAMETERS) {
    // Any open legacy file is closed first. The outcome of the open is not returned, so the script
    // gets no id or status.
    legacy().close();
    open_text(legacy(), args, kind);
}
void f_file_close(HANDLER_PARAMETERS) {
    legacy().close();
}
// The legacy reads report with their own wording; only file_eof uses the table's message.
template <void (*op)(TextFile&, RValue&), const char* message>
void f_legacy_read(HANDLER_PARAMETERS) {
    // The operation runs only while the legacy file is reading; otherwise the message given as the
    // template argument is reported.
    if (legacy().state() == TextFile::State::reading) return op(legacy(), result);
    action_error(message, false);
}
constexpr char kLegacyNotForReading[] = "File not opened for reading.";
constexpr char kLegacyEofNotForReading[] = "File is not opened for reading.";

bool legacy_writing() {
    // Returns true only while the legacy file is writing; otherwise it reports and returns false.
    if (legacy().state() == TextFile::State::writing) return true;
    action_error(kNotForWriting, false);
    return false;
}
void f_file_write_string(HANDLER_PARAMETERS) {
    if (legacy_writing()) write_text(legacy(), string_arg(args, 0));
}
void f_file_write_real(HANDLER_PARAMETERS) {
    // The same leading space as file_text_write_real keeps numbers apart.
    if (legacy_writing()) write_text(legacy(), " " + text_file_real(real_arg(args, 0)));
}
void f_file_writeln(HANDLER_PARAMETERS) {
    if (legacy_writing()) write_text(legacy(), "\r\n");
}

// The legacy entries take no id, so each of their counts is one less than its file_text_
// counterpart.
const RFunctionEntry kFileFunctions[] = {
    {"file_bin_open", f_file_bin_open, 2},
    {"file_bin_rewrite", f_file_bin_rewrite, 1},
    {"file_bin_close", f_file_bin_close, 1},
    {"file_bin_position", f_file_bin_position, 1},
    {"file_bin_size", f_file_bin_size, 1},
    {"file_bin_seek", f_file_bin_seek, 2},
    {"file_bin_read_byte", f_file_bin_read_byte, 1},
    {"file_bin_write_byte", f_file_bin_write_byte, 2},
    {"file_text_open_read", f_text_open<OpenKind::read>, 1},
    {"file_text_open_write", f_text_open<OpenKind::write>, 1},
    {"file_text_open_append", f_text_open<OpenKind::append>, 1},
    {"file_text_close", f_file_text_close, 1},
    {"file_text_read_string", f_text_read<read_string>, 1},
    {"file_text_read_real", f_text_read<read_real>, 1},
    {"file_text_readln", f_text_read<read_line>, 1},
    {"file_text_eof", f_text_read<at_end>, 1},
    {"file_text_write_string", f_file_text_write_string, 2},
    {"file_text_write_real", f_file_text_write_real, 2},
    {"file_text_writeln", f_file_text_writeln, 1},
    {"file_open_read", f_legacy_open<OpenKind::read>, 1},
    {"file_open_write", f_legacy_open<OpenKind::write>, 1},
    {"file_open_append", f_legacy_open<OpenKind::append>, 1},
    {"file_close", f_file_close, 0},
    {"file_read_string", f_legacy_read<read_string, kLegacyNotForReading>, 0},
    {"file_read_real", f_legacy_read<read_real, kLegacyNotForReading>, 0},
    {"file_readln", f_legacy_read<read_line, kLegacyNotForReading>, 0},
    {"file_eof", f_legacy_read<at_end, kLegacyEofNotForReading>, 0},
    {"file_write_string", f_file_write_string, 1},
    {"file_write_real", f_file_write_real, 1},
    {"file_writeln", f_file_writeln, 0},
};

} // namespace

void register_file_functions() {
    // Adds every binary, text and legacy file entry to the function registry.
    register_functions(kFileFunctions);
}
