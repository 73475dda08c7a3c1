// The binding of libraries on first call: the common path every unbound stub takes, and the
// binder it calls.
#include "runner/platform/lazy_libraries/lazy_binding.h"

#include <dlfcn.h>
#include <errno.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// The exit status of a program whose shared library is missing (the dynamic loader's own).
constexpr int kMissingLibraryStatus = 127;

[[noreturn]] void fail_to_bind(const platform::LazyLibrary& library, const char* reason) {
    std::fprintf(stderr, "%s: %s cannot be loaded (%s); it is needed for %s\n",
                 program_invocation_short_name, library.file_name, reason, library.needed_for);
    std::fflush(stderr);
    std::_Exit(kMissingLibraryStatus);
}

void bind_functions(platform::LazyLibrary* library) {
    // Kept open for the program's life: the slots point into it.
    void* handle = dlopen(library->file_name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) fail_to_bind(*library, dlerror());
    for (size_t i = 0; i < library->function_count; ++i) {
        const platform::LazyFunction& function = library->functions[i];
        void* address = dlsym(handle, function.name);
        if (!address) fail_to_bind(*library, dlerror());
        if (library->through_pointers) {
            address = *static_cast<void**>(address);
            if (!address) fail_to_bind(*library, "a function pointer it exports is empty");
        }
        // Another thread's stub may read the slot at any moment: it sees null or the address.
        std::atomic_ref<void*>(*function.slot).store(address, std::memory_order_release);
    }
}

} // namespace

extern "C" void bind_lazy_library(platform::LazyLibrary* library) {
    std::call_once(library->bound, bind_functions, library);
}

// An unbound stub comes here with its library in r11 and its slot in r10. Every register that
// can carry an argument (rdi, rsi, rdx, rcx, r8, r9, xmm0-7, and al for variadic calls) is kept
// across the binding; then the call continues in the bound function as if made directly. The
// eight pushes and 136 bytes keep the stack 16-byte aligned at the inner call.
asm(R"(
    .text
    .globl lazy_bind_and_continue
    .hidden lazy_bind_and_continue
    .type lazy_bind_and_continue, @function
lazy_bind_and_continue:
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    pushq %r10
    subq $136, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq %r11, %rdi
    call bind_lazy_library@PLT
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $136, %rsp
    popq %r10
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    jmp *(%r10)
    .size lazy_bind_and_continue, .-lazy_bind_and_continue
)");
