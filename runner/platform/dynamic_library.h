#pragma once
// Outside shared libraries: loading one by file name, finding an exported function in it, and
// calling that function with a call interface prepared once for its argument and result kinds
// (the machine's C calling convention; on x86-64 the callee-removes and caller-removes
// conventions of 32-bit Windows are one and the same).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// An opaque loaded library; null when none.
using LibraryHandle = void*;

// Loads the library at path (a name without "/" is searched on the library path). Returns
// null and fills *error (when given) with the loader's reason.
LibraryHandle load_library(const std::string& path, std::string* error = nullptr);
// Address of the exported function name, null when the library has none.
void* library_function(LibraryHandle library, const std::string& name);
// Releases one load of the library; the system unloads it after the last.
void free_library(LibraryHandle library);

// What one argument or the result is at the machine level: a 64-bit double, or a pointer to
// zero-terminated 8-bit characters.
enum class OutsideKind : uint8_t { real, text };
constexpr int kMaxOutsideArguments = 16;

// One argument as passed: the field of its kind is read.
union OutsideArgument {
    double real;
    const char* text;
};

// What the function returned: real for a real result, text (owned by the library, maybe null)
// for a text result.
struct OutsideResult {
    double real = 0;
    const char* text = nullptr;
};

// A function with its call interface: prepared once, called any number of times.
class OutsideCall {
  public:
    virtual ~OutsideCall() = default;
    // args holds one entry per argument kind given at preparation.
    virtual OutsideResult call(const OutsideArgument* args) const = 0;
};

// Prepares calls of function with these argument kinds (at most kMaxOutsideArguments) and
// result kind; null when the call interface cannot be built.
std::unique_ptr<OutsideCall>
prepare_outside_call(void* function, std::span<const OutsideKind> arguments, OutsideKind result);

} // namespace platform
