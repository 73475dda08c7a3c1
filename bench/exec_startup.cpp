// Start-up of `tamberlo exec` for a one-line program against `lua5.4 -e` for the same line:
// whole processes, run alternately N times each (so both see the same machine load). Printed:
// the median wall time and the median processor time (user + system, from the kernel's
// accounting of each child) of both, and their ratios. Processor time is the steadier figure
// on a shared machine; wall time is what a user waits.
//
// Settings (environment): N (31 runs each), TAMBERLO (the build's tools/tamberlo/tamberlo).
#include "bench/run_statistics.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Timing {
    double wall_ms;
    double cpu_ms;
};

struct Series {
    std::vector<double> wall_ms, cpu_ms;
};

double milliseconds(const timeval& t) {
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// Runs argv with its output thrown away; false when it cannot start or does not succeed. The
// child is started with posix_spawn, so no copy of this process is made and torn down on its
// account.
bool run_once(const std::vector<const char*>& argv, Timing& timing) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr,
                                    const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    timing.wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    timing.cpu_ms = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int environment_int(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

} // namespace

int main() {
    const int runs = environment_int("N", 31);
    const char* tamberlo_setting = std::getenv("TAMBERLO");
    const std::string tamberlo =
        tamberlo_setting ? tamberlo_setting : BENCH_BINARY_DIR "/tools/tamberlo/tamberlo";
    char folder[] = "/tmp/exec_startup.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string program = std::string(folder) + "/one.tbs";
    std::ofstream(program) << "show_debug_message(\"hello\")\n";

    const std::vector<const char*> ours = {tamberlo.c_str(), "exec", program.c_str(), nullptr};
    const std::vector<const char*> lua = {"lua5.4", "-e", "print(\"hello\")", nullptr};
    Series our_series, lua_series;
    const double load_before = bench::load_average();
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        Timing t{};
        if (!(ok = run_once(ours, t))) {
            std::fprintf(stderr, "exec_startup: %s exec failed (build tamberlo first)\n",
                         tamberlo.c_str());
            break;
        }
        our_series.wall_ms.push_back(t.wall_ms);
        our_series.cpu_ms.push_back(t.cpu_ms);
        if (!(ok = run_once(lua, t))) {
            std::fprintf(stderr, "exec_startup: lua5.4 is the peer; install it "
                                 "(apt-get install lua5.4)\n");
            break;
        }
        lua_series.wall_ms.push_back(t.wall_ms);
        lua_series.cpu_ms.push_back(t.cpu_ms);
    }
    std::remove(program.c_str());
    rmdir(folder);
    if (!ok) return 1;

    const double wall = bench::median(our_series.wall_ms),
                 lua_wall = bench::median(lua_series.wall_ms);
    const double cpu = bench::median(our_series.cpu_ms), lua_cpu = bench::median(lua_series.cpu_ms);
    std::printf("# one-line program, whole process, median of %d alternating runs "
                "(load %.2f before, %.2f after)\n",
                runs, load_before, bench::load_average());
    std::printf("%-16s %9s %9s %6s %9s %9s %6s\n", "program", "wall_ms", "lua_ms", "ratio",
                "cpu_ms", "lua_ms", "ratio");
    std::printf("%-16s %9.2f %9.2f %6.2f %9.2f %9.2f %6.2f\n", "tamberlo exec", wall, lua_wall,
                wall / lua_wall, cpu, lua_cpu, cpu / lua_cpu);
    return 0;
}
