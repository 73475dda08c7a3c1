// The libraries bound on first call, their function tables and the stubs that stand for their
// functions. The lists of names are in lazy_libraries.h.
#include "runner/platform/lazy_libraries/lazy_libraries.h"

#include "runner/platform/lazy_libraries/lazy_binding.h"

#include <iterator>

// The slot of a function, defined with its stub below; it first points at the stub's unbound
// path and, once bound, at the function.
#define LAZY_DECLARE_SLOT(L, name)                                                             \
    extern "C" __attribute__((visibility("hidden"))) void* lazy_slot_##name;

#define LAZY_FUNCTION_ENTRY(L, name) {#name, &lazy_slot_##name},

// A function's stub jumps through its slot. The unbound path hands the slot and the library to
// lazy_bind_and_continue (lazy_binding.cpp), which binds the library and makes the call.
#define LAZY_STUB(L, name)                                                                     \
    ".pushsection .data\n"                                                                     \
    ".balign 8\n"                                                                              \
    ".globl lazy_slot_" #name "\n"                                                             \
    ".hidden lazy_slot_" #name "\n"                                                            \
    "lazy_slot_" #name ": .quad lazy_unbound_" #name "\n"                                      \
    ".popsection\n"                                                                            \
    ".globl " #name "\n"                                                                       \
    ".type " #name ", @function\n" #name ":\n"                                                 \
    "    jmp *lazy_slot_" #name "(%rip)\n"                                                     \
    "lazy_unbound_" #name ":\n"                                                                \
    "    leaq lazy_slot_" #name "(%rip), %r10\n"                                               \
    "    leaq lazy_library_" #L "(%rip), %r11\n"                                               \
    "    jmp lazy_bind_and_continue\n"                                                         \
    ".size " #name ", .-" #name "\n"

// A library: its slots, its table of functions, its descriptor and its stubs.
#define LAZY_LIBRARY(L, FUNCTIONS, file_name, needed_for)                                     \
    FUNCTIONS(LAZY_DECLARE_SLOT, L)                                                            \
    namespace {                                                                                \
    const platform::LazyFunction L##_functions[] = {FUNCTIONS(LAZY_FUNCTION_ENTRY, L)};       \
    }                                                                                          \
    extern "C" __attribute__((visibility("hidden"))) platform::LazyLibrary lazy_library_##L{   \
        file_name, needed_for, L##_functions, std::size(L##_functions), {}};                   \
    asm(".text\n" FUNCTIONS(LAZY_STUB, L));

LAZY_LIBRARY(sdl, SDL_FUNCTIONS, "libSDL2-2.0.so.0", "windows, input and the forms")
LAZY_LIBRARY(openal, OPENAL_FUNCTIONS, "libopenal.so.1", "sound")
LAZY_LIBRARY(sndfile, SNDFILE_FUNCTIONS, "libsndfile.so.1", "decoding sound files")
LAZY_LIBRARY(fluidsynth, FLUIDSYNTH_FUNCTIONS, "libfluidsynth.so.3", "MIDI music")
LAZY_LIBRARY(fontconfig, FONTCONFIG_FUNCTIONS, "libfontconfig.so.1", "finding system fonts")
LAZY_LIBRARY(freetype, FREETYPE_FUNCTIONS, "libfreetype.so.6", "drawing system fonts")
