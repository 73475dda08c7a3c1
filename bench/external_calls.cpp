// The cost of calling an outside function from game code against calling a built-in function
// that does the same work, in one run. Both loops are the same program but for the call:
// `external_call(f, i, 30)` of the test library's length_x against `lengthdir_x(i, 30)`. The
// id f is a local variable of the loop's code, read like i.
// Times are CPU seconds, the best of a few runs; the ratio is the median of the runs' own
// ratios (outside over built-in), so a slow spell of a shared machine mostly slows both.
//   bench_external_calls [calls]   (a smaller count suits a profiler's run)
#include "runner/builtins.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/instance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr int kDefaultCalls = 2000000;

double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The loop around one call; the sum keeps the calls from being skipped and checks both agree.
std::string loop(const std::string& call, int calls) {
    return "var f, s; f = global.f; s = 0; for (i = 0; i < " + std::to_string(calls) +
           "; i += 1) s += " + call + "; return s;";
}

// Runs compiled code once; -1 when it failed.
double run(CCode& code, double& sum) {
    CInstance self;
    RValue result;
    const double start = cpu_seconds();
    if (!execute_code(&self, &self, code, result)) return -1;
    sum = result.real();
    return cpu_seconds() - start;
}

} // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultCalls;
    register_builtins();
    const std::string library = EXTERNAL_TEST_LIBRARY;
    CCode setup("global.f = external_define(\"" + library +
                    "\", \"length_x\", dll_cdecl, ty_real, 2, ty_real, ty_real);",
                false);
    CCode outside(loop("external_call(f, i, 30)", calls), false);
    CCode builtin(loop("lengthdir_x(i, 30)", calls), false);
    CInstance self;
    RValue ignored;
    if (!setup.compile() || !outside.compile() || !builtin.compile() ||
        !execute_code(&self, &self, setup, ignored)) {
        std::fprintf(stderr, "%s\n", compile_error_message().c_str());
        return 1;
    }
    double best_outside = 1e9, best_builtin = 1e9, sum_outside = 0, sum_builtin = 0;
    std::vector<double> ratios;
    for (int i = 0; i < kRuns; ++i) {
        const double a = run(outside, sum_outside);
        const double b = run(builtin, sum_builtin);
        if (a < 0 || b <= 0) {
            std::fprintf(stderr, "the loops failed: %s\n", compile_error_message().c_str());
            return 1;
        }
        best_outside = std::min(best_outside, a);
        best_builtin = std::min(best_builtin, b);
        ratios.push_back(a / b);
    }
    std::nth_element(ratios.begin(), ratios.begin() + kRuns / 2, ratios.end());
    // lengthdir_x snaps results within 0.0001 of an integer: the sums agree to that.
    const bool agree = std::abs(sum_outside - sum_builtin) < 1e-4 * calls;
    std::printf("%d calls of two reals   outside %.3f s   built-in %.3f s   median ratio %.2fx%s\n",
                calls, best_outside, best_builtin, ratios[kRuns / 2],
                agree ? "" : "  (results differ!)");
    return agree ? 0 : 1;
}
