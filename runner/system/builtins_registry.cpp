// The registry functions and the INI file.
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/system/builtins_files.h"
#include "runner/system/system_state.h"
#include "runner/system/user_registry.h"

#include <filesystem>

namespace {

using platform::RegistryKind;
using platform::RegistryRoot;
using platform::RegistryValue;

// Reads name under key: nothing when the key or value is missing or of another kind.
std::optional<RegistryValue> read_value(RegistryRoot root, const std::string& key,
                                        const std::string& name, RegistryKind kind) {
    // Without a registry store every read reports nothing.
    platform::RegistryStore* registry = user_registry();
    // A value found proves its key exists; a missing key has no values.
    auto value = registry ? registry->get(root, key, name) : std::nullopt;
    // A value of the other kind counts as missing, e.g. registry_read_string on a real value gives
    // "".
    if (!value || value->kind != kind) return std::nullopt;
    return value;
}

// Without a registry store a write does nothing and reports no error.
void write_value(RegistryRoot root, const std::string& key, const std::string& name,
                 const RegistryValue& value) {
    if (platform::RegistryStore* registry = user_registry()) registry->set(root, key, name, value);
}

// Opens key with creation allowed, as the exists test does, and asks for the value.
bool value_exists(RegistryRoot root, const std::string& key, const std::string& name) {
    platform::RegistryStore* registry = user_registry();
    // Creating the key first means that an exists test can leave an empty key behind.
    return registry && registry->create_key(root, key) && registry->get(root, key, name);
}

RegistryValue text_value(std::string text) {
    // Only the field that matches the kind is filled; the other stays empty or 0.
    return {RegistryKind::text, std::move(text), 0};
}
RegistryValue real_value(double x) {
    return {RegistryKind::real, "", x};
}

// The plain functions use the game's key under the current user; the _ext ones take the key
// as their first argument, under the root that registry_set_root chose.
struct GameKey {
    // kFirst is the argument index of the value name: args[0] for registry_read_string(name),
    // args[1] for registry_read_string_ext(key, name).
    static constexpr int kFirst = 0;
    static RegistryRoot root() { return RegistryRoot::current_user; }
    static std::string key(const RValue*) { return game_registry_key(); }
};
struct GivenKey {
    static constexpr int kFirst = 1;
    // The root is read at each call, so registry_set_root affects every later _ext call.
    static RegistryRoot root() { return system_state().registry_root; }
    static std::string key(const RValue* args) { return string_arg(args, 0); }
};

template <typename Where> void f_read_string(HANDLER_PARAMETERS) {
    const auto v = read_value(Where::root(), Where::key(args), string_arg(args, Where::kFirst),
                              RegistryKind::text);
    result.set_string(v ? v->text : std::string());
}
template <typename Where> void f_read_real(HANDLER_PARAMETERS) {
    const auto v = read_value(Where::root(), Where::key(args), string_arg(args, Where::kFirst),
                              RegistryKind::real);
    // A missing value or one of another kind reads as 0.
    result.set_real(v ? v->number : 0);
}
template <typename Where> void f_exists(HANDLER_PARAMETERS) {
    set_bool(result,
             value_exists(Where::root(), Where::key(args), string_arg(args, Where::kFirst)));
}

void f_registry_write_string(HANDLER_PARAMETERS) {
    // The plain writes make no secure-mode check; only the _ext writes do.
    write_value(RegistryRoot::current_user, game_registry_key(), string_arg(args, 0),
                text_value(string_arg(args, 1)));
}
void f_registry_write_real(HANDLER_PARAMETERS) {
    write_value(RegistryRoot::current_user, game_registry_key(), string_arg(args, 0),
                real_value(real_arg(args, 1)));
}

bool ext_write_refused(const RValue* args) {
    return refused_in_secure_mode(true, "In Secure mode you cannot write registry entries in " +
                                            string_arg(args, 0));
}
void f_registry_write_string_ext(HANDLER_PARAMETERS) {
    if (ext_write_refused(args)) return;
    write_value(system_state().registry_root, string_arg(args, 0), string_arg(args, 1),
                text_value(string_arg(args, 2)));
}
void f_registry_write_real_ext(HANDLER_PARAMETERS) {
    if (ext_write_refused(args)) return;
    write_value(system_state().registry_root, string_arg(args, 0), string_arg(args, 1),
                real_value(real_arg(args, 2)));
}

void f_registry_set_root(HANDLER_PARAMETERS) {
    const int root = int_arg(args, 0);
    // 0..3 are taken directly as RegistryRoot values; anything else falls back to current_user.
    system_state().registry_root =
        root >= 0 && root <= 3 ? RegistryRoot(root) : RegistryRoot::current_user;
}

// --- the INI file ---

constexpr const char* kIniReadUndefined = "Trying to read from undefined INI file";
constexpr const char* kIniWriteUndefined = "Trying to write to undefined INI file";
constexpr const char* kIniChangeUndefined = "Trying to change undefined INI file";

// The open INI file, or null after reporting `message`.
IniFile* ini(const char* message) {
    // At most one INI file is open, and it is held in system_state.
    std::optional<IniFile>& f = system_state().ini;
    if (!f) action_error(message, false);
    return f ? &*f : nullptr;
}

void close_ini() {
    std::optional<IniFile>& f = system_state().ini;
    // A save failure is reported but the file is still dropped, so its unsaved changes are lost.
    if (f && !f->save()) action_error("Error writing INI file " + f->path(), false);
    f.reset();
}

void f_ini_open(HANDLER_PARAMETERS) {
    // Any open file is saved and closed first, so a name that is then rejected leaves no INI file
    // open.
    close_ini();
    const std::string name = string_arg(args, 0);
    if (names_a_folder(name))
        return action_error("INI files must be located in the same directory as the program",
                            false);
    std::error_code ec;
    // With ec set on failure, current_path returns an empty path and name is used as it is.
    system_state().ini.emplace((std::filesystem::current_path(ec) / name).string());
}

void f_ini_close(HANDLER_PARAMETERS) {
    close_ini();
}

void f_ini_read_string(HANDLER_PARAMETERS) {
    IniFile* f = ini(kIniReadUndefined);
    const std::string* v = f ? f->find(text_arg(args, 0), text_arg(args, 1)) : nullptr;
    // A missing key returns the default argument as it was passed, of whatever type it is.
    result = v ? RValue(*v) : args[2];
}
void f_ini_read_real(HANDLER_PARAMETERS) {
    IniFile* f = ini(kIniReadUndefined);
    const std::string* v = f ? f->find(text_arg(args, 0), text_arg(args, 1)) : nullptr;
    // A missing key gives the default converted by real_arg.
    result.set_real(v ? ini_text_to_real(*v) : real_arg(args, 2));
}
void f_ini_write_string(HANDLER_PARAMETERS) {
    if (IniFile* f = ini(kIniWriteUndefined))
        f->set(text_arg(args, 0), text_arg(args, 1), text_arg(args, 2));
}
void f_ini_write_real(HANDLER_PARAMETERS) {
    if (IniFile* f = ini(kIniWriteUndefined))
        f->set(text_arg(args, 0), text_arg(args, 1), ini_real_text(real_arg(args, 2)));
}
void f_ini_key_exists(HANDLER_PARAMETERS) {
    IniFile* f = ini(kIniReadUndefined);
    // With no file open the error is reported and the result is false.
    set_bool(result, f && f->find(text_arg(args, 0), text_arg(args, 1)));
}
void f_ini_section_exists(HANDLER_PARAMETERS) {
    IniFile* f = ini(kIniReadUndefined);
    set_bool(result, f && f->section_exists(text_arg(args, 0)));
}
void f_ini_key_delete(HANDLER_PARAMETERS) {
    // Deleting when no file is open reports the change error and does nothing else.
    if (IniFile* f = ini(kIniChangeUndefined)) f->remove_key(text_arg(args, 0), text_arg(args, 1));
}
void f_ini_section_delete(HANDLER_PARAMETERS) {
    if (IniFile* f = ini(kIniChangeUndefined)) f->remove_section(text_arg(args, 0));
}

// The third field matches the number of arguments each handler reads.
const RFunctionEntry kRegistryFunctions[] = {
    {"registry_write_string", f_registry_write_string, 2},
    {"registry_write_real", f_registry_write_real, 2},
    {"registry_read_string", f_read_string<GameKey>, 1},
    {"registry_read_real", f_read_real<GameKey>, 1},
    {"registry_exists", f_exists<GameKey>, 1},
    {"registry_write_string_ext", f_registry_write_string_ext, 3},
    {"registry_write_real_ext", f_registry_write_real_ext, 3},
    {"registry_read_string_ext", f_read_string<GivenKey>, 2},
    {"registry_read_real_ext", f_read_real<GivenKey>, 2},
    {"registry_exists_ext", f_exists<GivenKey>, 2},
    {"registry_set_root", f_registry_set_root, 1},
    {"ini_open", f_ini_open, 1},
    {"ini_close", f_ini_close, 0},
    {"ini_read_string", f_ini_read_string, 3},
    {"ini_read_real", f_ini_read_real, 3},
    {"ini_write_string", f_ini_write_string, 3},
    {"ini_write_real", f_ini_write_real, 3},
    {"ini_key_exists", f_ini_key_exists, 2},
    {"ini_section_exists", f_ini_section_exists, 1},
    {"ini_key_delete", f_ini_key_delete, 2},
    {"ini_section_delete", f_ini_section_delete, 1},
};

} // namespace

void register_registry_functions() {
    register_functions(kRegistryFunctions);
}
