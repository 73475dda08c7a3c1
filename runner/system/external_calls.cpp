/*
 * Loads shared libraries by name and keeps each one once in system_state's loaded_libraries, where
 * names match without regard to case. external_define records each function it prepares in
 * external_functions, and its index there is the id that external_call later takes. A call
 * converts every RValue to a text pointer or a real by the declared argument kinds, and the
 * returned value is converted back the same way. external_free unloads a library and marks its
 * functions unbound, so their ids stay valid but their calls give 0.
 */
#include "runner/system/external_calls.h"

#include "runner/loading/program.h"
#include "runner/platform/paths.h"
#include "runner/system/system_state.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char keeps std::tolower defined for bytes above 127.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool ends_with_dll(const std::string& name) {
    // The size must exceed 4, so ".dll" on its own does not count.
    return name.size() > 4 && same_ignoring_case(name.substr(name.size() - 4), ".dll");
}

// The folder of the game file, "" when it is not known.
std::string game_folder() {
    const auto& parameters = game_parameters();
    if (parameters.empty()) return "";
    // The first game parameter is the game file itself, so its parent folder is used.
    return std::filesystem::path(parameters.front()).parent_path().string();
}

RLoadedLibrary* loaded_library(const std::string& name) {
    for (RLoadedLibrary& l : system_state().loaded_libraries)
        if (same_ignoring_case(l.name, name)) return &l;
    return nullptr;
}

platform::LibraryHandle open_library(const std::string& name) {
    // The cache is keyed by the name as given, not by the file that loaded, so later defines reuse
    // the handle.
    if (RLoadedLibrary* loaded = loaded_library(name)) return loaded->handle;
    for (const std::string& file : library_candidates(name)) {
        if (platform::LibraryHandle handle = platform::load_library(file)) {
            system_state().loaded_libraries.push_back({name, handle});
            return handle;
        }
    }
    return nullptr;
}

const RExternalFunction* callable(int id, int count) {
    auto& functions = system_state().external_functions;
    if (id < 0 || size_t(id) >= functions.size()) return nullptr;
    const RExternalFunction& f = functions[size_t(id)];
    // A freed library, a call that was never prepared or a different argument count all refuse the
    // call.
    if (!f.library || !f.call || int(f.arguments.size()) != count) return nullptr;
    return &f;
}

} // namespace

std::vector<std::string> library_candidates(const std::string& library_name) {
    const std::string path = platform::native_path(library_name);
    if (path.empty()) return {};
    // E.g. "quendrel.dll" gives quendrel.dll, quendrel.so and libquendrel.so. These are tried in
    // the game folder and then in ".", and finally without a folder, skipping the .dll name. For
    // "sub/x.dll" the prefixed form is sub/libx.so.
    std::vector<std::string> names{path};
    if (ends_with_dll(path)) {
        // Shared libraries here carry a "lib" prefix on their file name (libquendrel.so for
        // quendrel.dll), so that form is tried after the plain one.
        const std::string base = path.substr(0, path.size() - 4);
        const size_t file_start = base.rfind('/') + 1; // 0 when there is no folder part
        names.push_back(base + ".so");
        names.push_back(base.substr(0, file_start) + "lib" + base.substr(file_start) + ".so");
    }
    std::vector<std::string> files;
    // Absolute paths are tried as they are, with no folder prepended; path is not empty here
    // because of the earlier return.
    if (path.front() == '/') return names;
    for (const std::string& folder : {game_folder(), std::string(".")})
        for (const std::string& name : names)
            if (!folder.empty()) files.push_back(folder + "/" + name);
    // A bare name (no folder part) goes to the system's search of the library path.
    if (path.find('/') == std::string::npos)
        files.insert(files.end(), names.begin() + (names.size() > 1 ? 1 : 0), names.end());
    return files;
}

int external_define(const std::string& library_name, const std::string& function_name,
                    int convention, platform::OutsideKind result,
                    std::span<const platform::OutsideKind> arguments) {
    // A library that loads stays cached even when the function is then not found or cannot be
    // prepared.
    if (arguments.size() > size_t(kMaxExternalArguments)) return -1;
    platform::LibraryHandle library = open_library(library_name);
    if (!library) return -1;
    void* address = platform::library_function(library, function_name);
    auto call = platform::prepare_outside_call(address, arguments, result);
    if (!call) return -1;
    auto& functions = system_state().external_functions;
    functions.push_back({library_name,
                         library,
                         function_name,
                         convention,
                         {arguments.begin(), arguments.end()},
                         result,
                         std::move(call)});
    // Entries are only appended here and external_free does not remove them, so an id keeps naming
    // the same function.
    return int(functions.size() - 1);
}

void external_call(int id, int count, const RValue* values, RValue& result) {
    // Set first, so every refused call returns 0.
    result.reset_real(0);
    const RExternalFunction* f = callable(id, count);
    if (!f) return;
    std::array<platform::OutsideArgument, kMaxExternalArguments> machine;
    for (int i = 0; i < count; ++i) {
        if (f->arguments[size_t(i)] == platform::OutsideKind::text)
            machine[size_t(i)].text = values[i].str().c_str();
        else
            machine[size_t(i)].real = values[i].real();
    }
    const platform::OutsideResult returned = f->call->call(machine.data());
    if (f->result == platform::OutsideKind::text)
        result.set_string(std::string_view(returned.text ? returned.text : ""));
    else
        result.set_real(returned.real);
}

void external_free(const std::string& library_name) {
    auto& libraries = system_state().loaded_libraries;
    RLoadedLibrary* loaded = loaded_library(library_name);
    if (!loaded) return;
    // Functions are unbound before the library is freed, so callable refuses them from then on.
    for (RExternalFunction& f : system_state().external_functions)
        if (f.library == loaded->handle && same_ignoring_case(f.library_name, library_name))
            f.library = nullptr;
    platform::free_library(loaded->handle);
    // The entry is erased last, because loaded points into the vector and erasing invalidates it.
    libraries.erase(libraries.begin() + (loaded - libraries.data()));
}

int external_argument_count(int id) {
    const auto& functions = system_state().external_functions;
    // Returns -1 for an unknown id; a function whose library was freed still reports its count.
    if (id < 0 || size_t(id) >= functions.size()) return -1;
    return int(functions[size_t(id)].arguments.size());
}
