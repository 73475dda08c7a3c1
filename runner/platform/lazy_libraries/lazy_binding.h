#pragma once
// Shared libraries bound on first call. Each function of such a library that the program calls
// is defined here as a small stub with the library function's own name: the stub jumps through
// a slot that is empty until the first call of any of the library's functions, which opens the
// library, fills every slot of it and goes on into the function that was called. A program that
// never draws, plays a sound or asks for a font therefore never maps SDL, OpenAL, the sound-file
// decoders, the synthesiser or the font system with their dozens of dependencies: starting
// `tamberlo exec` or a game without sound was dominated by the dynamic loader doing exactly that.
//
// The stubs are written in assembly so that they pass every argument register through
// untouched, whatever the function's signature (variadic ones included); no header of the bound
// libraries is needed here.
#include <cstddef>
#include <mutex>

namespace platform {

// One function of a library bound on first call: its name and the slot its stub jumps through.
struct LazyFunction {
    const char* name;
    void** slot;
};

// A library bound on first call and every function of it that the program uses.
struct LazyLibrary {
    const char* file_name; // the versioned name the dynamic loader looks for
    const char* needed_for; // what the program cannot do without it, for the message
    const LazyFunction* functions;
    size_t function_count;
    std::once_flag bound;
};

} // namespace platform

// Opens the library and fills all its slots. A library (or a function of it) that cannot be
// found ends the program with a message saying which and what for, with the status the dynamic
// loader itself uses for a missing library: the call that needed it cannot go on, and before
// libraries were bound on first call such a program did not start at all. Called by the stubs.
extern "C" void bind_lazy_library(platform::LazyLibrary* library);
