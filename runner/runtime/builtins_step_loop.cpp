// sleep() of the language.
#include "runner/platform/clock.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"

#include <cmath>

namespace {

void f_sleep(HANDLER_PARAMETERS) {
    // The argument is scaled by 1000 and rounded by nearbyint under the current rounding mode,
    // which rounds halves to even by default: 0.0625 becomes 62.5, then 62.
    platform::clock_wait(int64_t(std::nearbyint(real_arg(args, 0) * 1000.0)));
}

const RFunctionEntry kRunFunctions[] = {
    {"sleep", f_sleep, 1},
};

} // namespace

void register_run_functions() {
    register_functions(kRunFunctions);
}
