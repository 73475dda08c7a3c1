/*
 * Turns the loaded extension packages into callable functions. Preparation defines the packages'
 * constants and sizes the binding table in system_state by the largest function id. It binds each
 * library function through external_define and compiles each script function. A call looks up the
 * binding by id and either forwards it to external_call or runs the compiled code with the
 * arguments placed in the script argument slots. The initialisation and finalisation passes call
 * named functions through call_extension_function. install_extension_functions hands the lookups
 * to the compiler, the executor and the runtime as hooks.
 */
#include "runner/system/extension_functions.h"

#include "runner/resources/extension_packages.h"
#include "runner/resources/included_files.h"
#include "runner/runtime/game_preparation.h"
#include "runner/script/argument_variables.h"
#include "runner/script/compiled_code.h"
#include "runner/script/constants.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/instance.h"
#include "runner/system/external_calls.h"
#include "runner/system/system_state.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

const char* const kSecureModeMessage = "In secure mode you cannot use extension packages.";

std::vector<RExtensionBinding>& bindings() {
    return system_state().extension_bindings;
}

bool secure_mode() {
    return included_files_secure_mode();
}

// The first function with this id in package and file order.
const CExtensionFunction* function_with_id(int id) {
    for (const CExtensionPackage& p : extension_packages())
        for (const CExtensionFile& file : p.files)
            for (const CExtensionFunction& f : file.functions)
                if (f.id == id) return &f;
    return nullptr;
}

// Gives the id of the first function with this name, or -1 when no function has it.
int find_function(std::string_view name) {
    for (const CExtensionPackage& p : extension_packages())
        for (const CExtensionFile& file : p.files)
            for (const CExtensionFunction& f : file.functions)
                if (f.name == name) return f.id;
    return -1;
}

const RExtensionBinding* binding(int id) {
    if (id < 0 || size_t(id) >= bindings().size()) return nullptr;
    return &bindings()[size_t(id)];
}

// Null for library functions and for script functions with empty code, which were never compiled.
CCode* code_of(int id) {
    const RExtensionBinding* b = binding(id);
    return b && b->kind == ExtensionKind::code ? b->code.get() : nullptr;
}

std::string name_of(int id) {
    const CExtensionFunction* f = function_with_id(id);
    return f ? f->name : "";
}

// The registry passes the whole function index.
int argument_count_of(int index) {
    // The extension id is found by subtracting kExtensionFunctionBase from the index; unknown ids
    // give kNoSuchFunction.
    const CExtensionFunction* f = function_with_id(index - kExtensionFunctionBase);
    return f ? f->argument_count : kNoSuchFunction;
}

void call_library_function(int id, int argc, RValue* args, RValue& result) {
    const RExtensionBinding* b = binding(id);
    // Any other binding leaves result as the caller passed it.
    if (b && b->kind == ExtensionKind::library) external_call(b->external_id, argc, args, result);
}

void bind_library_function(const CExtensionPackage& p, const CExtensionFile& file,
                           const CExtensionFunction& f, RExtensionBinding& b) {
    // Argument types past the clamped count are never read.
    const int count = std::clamp(f.argument_count, 0, kMaxExternalArguments);
    std::array<platform::OutsideKind, kMaxExternalArguments> kinds{};
    for (int i = 0; i < count; ++i)
        kinds[size_t(i)] = f.argument_types[size_t(i)] == kExtensionTypeString
                               ? platform::OutsideKind::text
                               : platform::OutsideKind::real;
    const auto result = f.result_type == kExtensionTypeString ? platform::OutsideKind::text
                                                              : platform::OutsideKind::real;
    // Only the file name part is kept, from after the last slash or backslash; when there is
    // neither, find_last_of gives npos and npos + 1 is 0, so the whole name is used. E.g.
    // "sub\x.dll" becomes the package folder + "/x.dll".
    const std::string library =
        p.folder() + "/" + file.file_name.substr(file.file_name.find_last_of("/\\") + 1);
    // A function that cannot be bound stays unbound: its calls give 0, as a failed
    // external_define would.
    b.kind = ExtensionKind::library;
    b.external_id =
        external_define(library, f.external_name, f.convention == kExtensionCdecl ? 0 : 1, result,
                        std::span(kinds.data(), size_t(count)));
}

bool compile_code_function(const CExtensionPackage& p, CExtensionFunction& f,
                           RExtensionBinding& b) {
    b.kind = ExtensionKind::code;
    // Empty code leaves b.code null, and call_extension_function then returns true without
    // touching the result.
    if (f.code.empty()) return true;
    auto code = std::make_unique<CCode>(f.code, false);
    if (!code->compile()) {
        error_routine("COMPILATION ERROR in extension package " + p.name + "\r" +
                          compile_error_message(),
                      true);
        clear_compile_error();
        return false;
    }
    b.code = std::move(code);
    // Once compiled, the code text is dropped and only the compiled form in the binding remains.
    f.code.clear();
    return true;
}

// Runs the named function of every file that has one; which picks the name from a file.
bool run_named_functions(std::string CExtensionFile::*which, const char* missing) {
    for (const CExtensionPackage& p : extension_packages()) {
        for (const CExtensionFile& file : p.files) {
            const std::string& name = file.*which;
            if (name.empty()) continue;
            // Secure mode is only checked once a file names a function, so packages without such
            // functions run in secure mode.
            if (secure_mode()) {
                error_routine(kSecureModeMessage, true);
                return false;
            }
            auto f = std::find_if(file.functions.begin(), file.functions.end(),
                                  [&](const CExtensionFunction& g) { return g.name == name; });
            if (f == file.functions.end()) {
                error_routine(missing + name, true);
                return false;
            }
            // Each call gets a fresh instance as both self and other, with no arguments.
            CInstance temporary;
            RValue result;
            if (!call_extension_function(f->id, &temporary, &temporary, nullptr, 0, result)) {
                error_routine(compile_error_message(), true);
                clear_compile_error();
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool prepare_extension_packages() {
    for (CExtensionPackage& p : extension_packages())
        p.normalise();
    for (const CExtensionPackage& p : extension_packages())
        for (const CExtensionFile& file : p.files)
            for (const CExtensionConstant& c : file.constants)
                define_game_constant(c.name, c.value); // a bad constant does not stop the game
    int largest = -1;
    for (const CExtensionPackage& p : extension_packages())
        for (const CExtensionFile& file : p.files)
            for (const CExtensionFunction& f : file.functions)
                largest = std::max(largest, f.id);
    bindings().clear();
    // Ids index the table directly, so it holds largest + 1 slots; with no functions largest stays
    // -1 and the table is empty.
    bindings().resize(size_t(largest + 1));
    for (CExtensionPackage& p : extension_packages()) {
        for (CExtensionFile& file : p.files) {
            for (CExtensionFunction& f : file.functions) {
                // Functions with a negative id get no binding.
                if (f.id < 0) continue;
                RExtensionBinding& b = bindings()[size_t(f.id)];
                if (file.kind == kExtensionLibrary) bind_library_function(p, file, f, b);
                if (file.kind == kExtensionScript && !compile_code_function(p, f, b)) return false;
            }
        }
    }
    return true;
}

bool call_extension_function(int id, CInstance* self, CInstance* other, const RValue* args,
                             int argc, RValue& result) {
    const RExtensionBinding* b = binding(id);
    if (!b) return false;
    if (b->kind == ExtensionKind::library) {
        external_call(b->external_id, argc, args, result);
        return true;
    }
    // A script function with no compiled code succeeds with the result untouched.
    if (!b->code) return true;
    // The function sees its arguments as argument0..; the caller's come back afterwards.
    RValue* arguments = script_arguments();
    std::array<RValue, kScriptArgumentCount> saved;
    for (int i = 0; i < kScriptArgumentCount; ++i) {
        saved[size_t(i)] = std::move(arguments[i]);
        // Slots past argc are cleared, so a function never sees a stale argument; arguments beyond
        // kScriptArgumentCount are not passed.
        arguments[i] = i < argc ? args[i] : RValue();
    }
    const bool ok = execute_code(self, other, *b->code, result);
    // The message names the extension function only when execution fails.
    if (!ok) prefix_compile_error("In extension function " + name_of(id) + ":\r");
    // Restored whether or not execution succeeded, so the calling script gets its own arguments
    // back.
    for (int i = 0; i < kScriptArgumentCount; ++i)
        arguments[i] = std::move(saved[size_t(i)]);
    return ok;
}

bool run_extension_initialisation() {
    return run_named_functions(&CExtensionFile::init_function,
                               "Could not locate initialization function ");
}

bool run_extension_finalisation() {
    return run_named_functions(&CExtensionFile::final_function,
                               "Could not locate finalization function ");
}

void install_extension_functions() {
    RExtensionHooks hooks;
    hooks.find = find_function;
    hooks.code = code_of;
    hooks.name = name_of;
    hooks.call_external = call_library_function;
    hooks.secure_mode = secure_mode;
    set_extension_hooks(hooks);
    set_extension_argument_count_hook(argument_count_of);
    set_extension_package_hooks({prepare_extension_packages, run_extension_initialisation});
}
