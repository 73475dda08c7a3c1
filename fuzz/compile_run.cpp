// Arbitrary text through the compiler and, when it compiles, the executor with a step budget:
// every input must end in a compile or run-time error or in success, never in a crash or hang.
#include "runner/builtins.h"
#include "runner/script/builtins_language.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/executor.h"
#include "runner/script/instance.h"
#include "runner/script/script_state.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Loop iterations and calls one input may use.
constexpr int64_t kStepBudget = 20000;

bool setup() {
    register_builtins();
    set_debug_message_hook([](std::string_view) {});
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setup();
    (void)ready;
    script_state().reset();
    error_settings() = RErrorSettings{false, false, false}; // record errors, show no form
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CCode code(text, false);
    if (code.compile()) {
        CInstance self;
        RValue result;
        set_step_budget(kStepBudget);
        execute_code(&self, &self, code, result);
        set_step_budget(-1);
    }
    return 0;
}
