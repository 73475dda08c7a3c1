#pragma once
// Shared libraries bound on first call. Each function of such a library that the program calls
// is defined here as a small stub with the library function's own name: the stub jumps through
// a slot that is empty until the first call of any of the library's functions, which opens the
// library, fills every slot of it and goes on into the function that was called. A program that
// never draws, plays a sound, asks for a font, opens the registry or a network session
// therefore never maps SDL, GL, OpenAL, the sound-file decoders, the synthesiser, the font
// system, SQLite or ENet with their dozens of dependencies: starting `tamberlo exec` or a game
// without sound was dominated by the dynamic loader doing exactly that.
//
// The stubs are written in assembly so that they pass every argument register through
// untouched, whatever the function's signature (variadic ones included); no header of the bound
// libraries is needed here.
#include <cstddef>
#include <iterator>
#include <mutex>

namespace platform {

// One function of a library bound on first call: its name and the slot its stub jumps through.
struct LazyFunction {
    const char* name;
    void** slot;
};

// A library bound on first call and every function of it that the program uses.
struct LazyLibrary {
    const char* file_name;  // the versioned name the dynamic loader looks for
    const char* needed_for; // what the program cannot do without it, for the message
    const LazyFunction* functions;
    size_t function_count;
    // The names are the library's own function pointers (as the GL loader exports them), not
    // functions: a slot takes the value the library's pointer holds when it is bound.
    bool through_pointers;
    std::once_flag bound;
};

} // namespace platform

// Opens the library and fills all its slots. A library (or a function of it) that cannot be
// found ends the program with a message saying which and what for, with the status the dynamic
// loader itself uses for a missing library: the call that needed it cannot go on, just as a
// program linked to a missing library cannot start. Called by the stubs.
extern "C" void bind_lazy_library(platform::LazyLibrary* library);

// The slot of a function, defined with its stub below; it first points at the stub's unbound
// path and, once bound, at the function.
#define LAZY_DECLARE_SLOT(L, name)                                                                 \
    extern "C" __attribute__((visibility("hidden"))) void* lazy_slot_##name;

#define LAZY_FUNCTION_ENTRY(L, name) {#name, &lazy_slot_##name},

// A function's stub jumps through its slot. The unbound path hands the slot and the library to
// lazy_bind_and_continue (lazy_binding.cpp), which binds the library and makes the call.
#define LAZY_STUB(L, name)                                                                         \
    ".pushsection .data\n"                                                                         \
    ".balign 8\n"                                                                                  \
    ".globl lazy_slot_" #name "\n"                                                                 \
    ".hidden lazy_slot_" #name "\n"                                                                \
    "lazy_slot_" #name ": .quad lazy_unbound_" #name "\n"                                          \
    ".popsection\n"                                                                                \
    ".globl " #name "\n"                                                                           \
    ".type " #name ", @function\n" #name ":\n"                                                     \
    "    jmp *lazy_slot_" #name "(%rip)\n"                                                         \
    "lazy_unbound_" #name ":\n"                                                                    \
    "    leaq lazy_slot_" #name "(%rip), %r10\n"                                                   \
    "    leaq lazy_library_" #L "(%rip), %r11\n"                                                   \
    "    jmp lazy_bind_and_continue\n"                                                             \
    ".size " #name ", .-" #name "\n"

// A function pointer of a library whose functions are called through the pointers it exports:
// the program's code, compiled against the library's header, calls through a pointer variable
// of that name. The variable is defined here, first pointing at an unbound path; binding sets
// it to the library's own pointer, which the library resolves on its first call as usual.
#define LAZY_DECLARE_POINTER(L, name) extern "C" __attribute__((visibility("hidden"))) void* name;

#define LAZY_POINTER_ENTRY(L, name) {#name, &name},

#define LAZY_POINTER_STUB(L, name)                                                                 \
    ".pushsection .data\n"                                                                         \
    ".balign 8\n"                                                                                  \
    ".globl " #name "\n"                                                                           \
    ".hidden " #name "\n"                                                                          \
    ".type " #name ", @object\n"                                                                   \
    ".size " #name ", 8\n" #name ": .quad lazy_unbound_" #name "\n"                                \
    ".popsection\n"                                                                                \
    "lazy_unbound_" #name ":\n"                                                                    \
    "    leaq " #name "(%rip), %r10\n"                                                             \
    "    leaq lazy_library_" #L "(%rip), %r11\n"                                                   \
    "    jmp lazy_bind_and_continue\n"

// A library bound on first call: its slots (DECLARE), its table of names (ENTRY), its
// descriptor lazy_library_L and the stubs (STUB) for every name of NAMES, a list X(L, name)
// (see lazy_libraries.h).
#define LAZY_LIBRARY_OF(L, NAMES, DECLARE, ENTRY, STUB, through_pointers, file_name, needed_for)   \
    NAMES(DECLARE, L)                                                                              \
    namespace {                                                                                    \
    const platform::LazyFunction L##_functions[] = {NAMES(ENTRY, L)};                              \
    }                                                                                              \
    extern "C" {                                                                                   \
    __attribute__((visibility("hidden"))) platform::LazyLibrary lazy_library_##L{                  \
        file_name, needed_for, L##_functions, std::size(L##_functions), through_pointers, {}};     \
    }                                                                                              \
    asm(".text\n" NAMES(STUB, L));

// A library of functions bound on first call. Used once per library, at namespace scope.
#define LAZY_LIBRARY(L, FUNCTIONS, file_name, needed_for)                                          \
    LAZY_LIBRARY_OF(L, FUNCTIONS, LAZY_DECLARE_SLOT, LAZY_FUNCTION_ENTRY, LAZY_STUB, false,        \
                    file_name, needed_for)

// A library called through the function pointers of POINTERS, bound on first call.
#define LAZY_POINTER_LIBRARY(L, POINTERS, file_name, needed_for)                                   \
    LAZY_LIBRARY_OF(L, POINTERS, LAZY_DECLARE_POINTER, LAZY_POINTER_ENTRY, LAZY_POINTER_STUB,      \
                    true, file_name, needed_for)
