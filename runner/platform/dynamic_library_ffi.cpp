// Outside libraries through the dynamic loader, and their calls. A call whose arguments all
// fit in the machine's argument registers is made directly through a function pointer; the
// others go through libffi, whose call interface is built at preparation.
#include "runner/platform/dynamic_library.h"

#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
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

#if (defined(__x86_64__) || defined(__aarch64__)) && !defined(_WIN32)
#define RUNNER_REGISTER_CALLS 1
// On the x86-64 System V and the AArch64 calling conventions the first integer-class arguments
// (pointers) go in one set of registers and the first doubles in another, each in order, and a
// function that takes fewer arguments than it is passed ignores the registers it does not use.
// So any function whose text arguments fit the first set and whose reals fit the second can be
// called through one pointer type that fills both sets. That call costs what a C call costs,
// where libffi examines every argument's type again on each call.
constexpr int kPointerRegisters = 6; // rdi, rsi, rdx, rcx, r8, r9 (AArch64 has 8: 6 are used)
constexpr int kRealRegisters = 8;    // xmm0-7 / v0-7

using RegisterFunction = void (*)(); // the exported function, cast at the call
using RealResultCall = double (*)(const void*, const void*, const void*, const void*, const void*,
                                  const void*, double, double, double, double, double, double,
                                  double, double);
using TextResultCall = const char* (*)(const void*, const void*, const void*, const void*,
                                       const void*, const void*, double, double, double, double,
                                       double, double, double, double);

class RegisterCall final : public OutsideCall {
  public:
    // True when every argument of this signature has a register of its kind.
    static bool fits(std::span<const OutsideKind> arguments) {
        const auto texts = std::count(arguments.begin(), arguments.end(), OutsideKind::text);
        return texts <= kPointerRegisters && std::ssize(arguments) - texts <= kRealRegisters;
    }
    RegisterCall(void* function, std::span<const OutsideKind> arguments, OutsideKind result)
        : m_function(reinterpret_cast<RegisterFunction>(function)),
          m_count(unsigned(arguments.size())), m_result(result) {
        uint8_t texts = 0, reals = 0;
        for (unsigned i = 0; i < m_count; ++i) {
            m_is_text[i] = arguments[i] == OutsideKind::text;
            m_register[i] = m_is_text[i] ? texts++ : reals++;
        }
    }
    OutsideResult call(const OutsideArgument* args) const override {
        std::array<const void*, kPointerRegisters> p{};
        std::array<double, kRealRegisters> r{};
        for (unsigned i = 0; i < m_count; ++i) {
            if (m_is_text[i])
                p[m_register[i]] = args[i].text;
            else
                r[m_register[i]] = args[i].real;
        }
        OutsideResult result;
        if (m_result == OutsideKind::text)
            result.text = reinterpret_cast<TextResultCall>(m_function)(
                p[0], p[1], p[2], p[3], p[4], p[5], r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
        else
            result.real = reinterpret_cast<RealResultCall>(m_function)(
                p[0], p[1], p[2], p[3], p[4], p[5], r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
        return result;
    }

  private:
    RegisterFunction m_function;
    unsigned m_count;
    OutsideKind m_result;
    std::array<bool, kMaxOutsideArguments> m_is_text{};
    std::array<uint8_t, kMaxOutsideArguments> m_register{};
};
#endif

} // namespace

std::unique_ptr<OutsideCall>
prepare_outside_call(void* function, std::span<const OutsideKind> arguments, OutsideKind result) {
    if (!function || arguments.size() > size_t(kMaxOutsideArguments)) return nullptr;
#ifdef RUNNER_REGISTER_CALLS
    if (RegisterCall::fits(arguments))
        return std::make_unique<RegisterCall>(function, arguments, result);
#endif
    auto call = std::make_unique<FfiCall>(function, arguments, result);
    if (!call->prepare()) return nullptr;
    return call;
}

} // namespace platform
