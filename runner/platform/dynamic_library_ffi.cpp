// Outside libraries through the dynamic loader and calls through libffi: the call interface is
// built at preparation, so a call only points libffi at the argument slots.
#include "runner/platform/dynamic_library.h"

#include <dlfcn.h>
#include <ffi.h>

#include <array>

namespace platform {

LibraryHandle load_library(const std::string& path, std::string* error) {
    // RTLD_LOCAL keeps one library's exports from resolving another's names.
    LibraryHandle library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && error) {
        const char* reason = dlerror();
        *error = reason ? reason : "cannot load " + path;
    }
    return library;
}

void* library_function(LibraryHandle library, const std::string& name) {
    return library ? dlsym(library, name.c_str()) : nullptr;
}

void free_library(LibraryHandle library) {
    if (library) dlclose(library);
}

namespace {

ffi_type* machine_type(OutsideKind kind) {
    return kind == OutsideKind::text ? &ffi_type_pointer : &ffi_type_double;
}

class FfiCall final : public OutsideCall {
  public:
    FfiCall(void* function, std::span<const OutsideKind> arguments, OutsideKind result)
        : m_function(function), m_count(unsigned(arguments.size())), m_result(result) {
        for (unsigned i = 0; i < m_count; ++i)
            m_types[i] = machine_type(arguments[i]);
    }
    bool prepare() {
        return ffi_prep_cif(&m_interface, FFI_DEFAULT_ABI, m_count, machine_type(m_result),
                            m_types.data()) == FFI_OK;
    }
    OutsideResult call(const OutsideArgument* args) const override {
        // Both fields of an argument start at its first byte, so the slot serves either kind.
        std::array<void*, kMaxOutsideArguments> slots;
        for (unsigned i = 0; i < m_count; ++i)
            slots[i] = const_cast<OutsideArgument*>(&args[i]);
        union {
            double real;
            void* text;
            ffi_arg word; // libffi writes at least a machine word
        } returned{};
        ffi_call(const_cast<ffi_cif*>(&m_interface), FFI_FN(m_function), &returned, slots.data());
        OutsideResult result;
        if (m_result == OutsideKind::text)
            result.text = static_cast<const char*>(returned.text);
        else
            result.real = returned.real;
        return result;
    }

  private:
    void* m_function;
    unsigned m_count;
    OutsideKind m_result;
    std::array<ffi_type*, kMaxOutsideArguments> m_types{};
    ffi_cif m_interface{};
};

} // namespace

std::unique_ptr<OutsideCall>
prepare_outside_call(void* function, std::span<const OutsideKind> arguments, OutsideKind result) {
    if (!function || arguments.size() > size_t(kMaxOutsideArguments)) return nullptr;
    auto call = std::make_unique<FfiCall>(function, arguments, result);
    if (!call->prepare()) return nullptr;
    return call;
}

} // namespace platform
