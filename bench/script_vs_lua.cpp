// The scripting language against Lua 5.4 on the same algorithms, in one run.
//
// Each program exists twice: bench/script/NAME.tbs (compiled and run in this process, as
// `tamberlo exec` does) and bench/lua/NAME.lua (run by Debian's lua5.4 binary). Both print one
// number, which must agree. Times are CPU seconds (user and system), the best of a few runs.
// The ratio is the median of the runs' own ratios, ours over Lua's: the two sides of a run
// follow each other within a fraction of a second, so a slow spell of a shared machine mostly
// slows both. CPU time rather than wall time because waiting for a core says nothing about
// either interpreter.
#include "runner/builtins.h"
#include "runner/script/builtins_language.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/instance.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 7; // shared machines stall a process now and then: the best of several
const char* const kPrograms[] = {"arithmetic",     "grid",      "sieve",        "collatz",
                                 "strings",        "math",      "instance",     "sieve_instance",
                                 "string_scan",    "while_mod", "script_calls", "fibonacci",
                                 "builtin_calls",  "tak",       "with_calls",   "insertion_sort",
                                 "trial_division", "bounce"};

std::string g_printed;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The scripts of the program being run, reached through the script hooks.
struct BenchScript {
    std::string name;
    std::unique_ptr<CCode> code;
};
std::vector<BenchScript> g_scripts;

void install_script_hooks() {
    RScriptHooks hooks;
    hooks.find = [](std::string_view name) {
        for (size_t i = 0; i < g_scripts.size(); ++i)
            if (g_scripts[i].name == name) return static_cast<int>(i);
        return -1;
    };
    hooks.code = [](int index) {
        return index >= 0 && static_cast<size_t>(index) < g_scripts.size()
                   ? g_scripts[static_cast<size_t>(index)].code.get()
                   : nullptr;
    };
    hooks.name = [](int index) { return g_scripts[static_cast<size_t>(index)].name; };
    set_script_hooks(hooks);
}

// Splits off the scripts that follow the program (names first, so that they can call each
// other) and compiles them; returns the program's own text.
bool load_scripts(const std::string& text, std::string& program) {
    const std::string marker = "\n#define ";
    std::vector<std::string> bodies;
    g_scripts.clear();
    size_t at = text.find(marker);
    program = text.substr(0, at);
    while (at != std::string::npos) {
        size_t name_end = text.find('\n', at + marker.size());
        size_t next = text.find(marker, at + 1);
        g_scripts.push_back({text.substr(at + marker.size(), name_end - at - marker.size()), {}});
        bodies.push_back(name_end == std::string::npos ? ""
                                                       : text.substr(name_end, next - name_end));
        at = next;
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        g_scripts[i].code = std::make_unique<CCode>(bodies[i], false);
        if (!g_scripts[i].code->compile()) return false;
    }
    return true;
}

// Compiles and runs the program once; the time includes the compilation, as Lua's does.
double run_ours(const std::string& source, std::string& printed) {
    double start = cpu_seconds();
    std::string text;
    if (!load_scripts(source, text)) {
        std::fprintf(stderr, "%s\n", compile_error_message().c_str());
        return -1;
    }
    CCode code(text, false);
    CInstance self;
    RValue result;
    if (!code.compile() || !execute_code(&self, &self, code, result)) {
        std::fprintf(stderr, "%s\n", compile_error_message().c_str());
        return -1;
    }
    double t = cpu_seconds() - start;
    printed = g_printed;
    g_printed.clear();
    return t;
}

// Runs lua5.4 on the file with its output in a pipe; argv array, no shell.
double run_lua(const std::string& path, std::string& printed) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = "lua5.4";
    char* argv[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid;
    int rc = posix_spawnp(&pid, "lua5.4", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    printed.clear();
    char buf[256];
    ssize_t n;
    while (rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0)
        printed.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (rc != 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status))
        return -1;
    double t = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r'))
        printed.pop_back();
    return t;
}

} // namespace

// Arguments, when given, name the programs to run (all by default). With --once first, each
// program runs once on our side only and prints its result: for counting its instructions
// under a profiler, without Lua's processes or repeated runs.
int main(int argc, char** argv) {
    register_builtins();
    install_script_hooks();
    set_debug_message_hook([](std::string_view t) { g_printed.assign(t); });
    const bool once = argc > 1 && std::string_view(argv[1]) == "--once";
    if (once) --argc, ++argv;
    std::printf("sizeof(RValue) = %zu bytes\n", sizeof(RValue));
    if (once)
        std::printf("%-15s %12s %s\n", "program", "ours (cpu s)", "printed");
    else
        std::printf("%-15s %12s %12s %8s\n", "program", "ours (cpu s)", "lua (cpu s)",
                    "median ratio");
    const std::string dir = BENCH_SOURCE_DIR "/bench/";
    bool all_ok = true;
    std::vector<std::string> chosen(kPrograms, kPrograms + std::size(kPrograms));
    if (argc > 1) chosen.assign(argv + 1, argv + argc);
    for (const std::string& name : chosen) {
        std::string text = read_file(dir + "script/" + name + ".tbs");
        std::string lua = dir + "lua/" + name + ".lua";
        if (once) {
            std::string printed;
            double t = run_ours(text, printed);
            std::printf("%-15s %12.3f %s\n", name.c_str(), t, printed.c_str());
            all_ok = all_ok && t >= 0;
            continue;
        }
        double ours = 1e9, theirs = 1e9;
        std::vector<double> ratios;
        std::string our_out, lua_out;
        for (int i = 0; i < kRuns; ++i) {
            double a = run_ours(text, our_out);
            double b = run_lua(lua, lua_out);
            if (a < 0 || b <= 0) {
                std::printf("%-15s failed to run\n", name.c_str());
                return 1;
            }
            ours = std::min(ours, a);
            theirs = std::min(theirs, b);
            ratios.push_back(a / b);
        }
        std::nth_element(ratios.begin(), ratios.begin() + kRuns / 2, ratios.end());
        bool agree = our_out == lua_out;
        all_ok = all_ok && agree;
        std::printf("%-15s %12.3f %12.3f %7.2fx%s\n", name.c_str(), ours, theirs, ratios[kRuns / 2],
                    agree ? "" : "  (results differ!)");
    }
    return all_ok ? 0 : 1;
}
