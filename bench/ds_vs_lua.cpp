// Map and list workloads (n inserts, n lookups, n deletes) written in the game language and run
// by its compiler and executor, each against a peer measured in the same run. The map keeps its
// keys ordered (equal keys in the order they came), so its peer is the ordered container of the
// C++ library, std::multimap, driven from C++; Lua's tables are not ordered and are no peer for
// it. The list's peer is a Lua 5.4 table (the lua5.4 program, run from here). A column calls our
// structures straight from C++: the floor that the interpreter's own cost sits on.
//
//   bench_ds_vs_lua [n]        (n defaults to 100000)
#include "runner/builtins.h"
#include "runner/datastructures/builtins_data_structures.h"
#include "runner/datastructures/ds_list.h"
#include "runner/datastructures/ds_map.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"
#include "runner/script/instance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <time.h>

namespace {

// Processor time of this process, like Lua's os.clock(): a busy machine slows the wall clock of
// both sides unevenly, their processor time much less.
double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs of each workload on each side; the best counts. Shared machines stall a process now and
// then, so a few more runs than three make the figures repeatable.
constexpr int kRuns = 7;

// Best of kRuns runs, in seconds.
double best_of_runs(const std::function<double()>& run, double& check) {
    double best = 1e300;
    for (int k = 0; k < kRuns; ++k) {
        const double start = cpu_seconds();
        check = run();
        best = std::min(best, cpu_seconds() - start);
    }
    return best;
}

std::string map_program(int n) {
    return "var m, i, n, s; n = " + std::to_string(n) +
           ";\n"
           "m = ds_map_create();\n"
           "for (i = 0; i < n; i += 1) ds_map_add(m, (i * 7919) mod n, i);\n"
           "s = 0;\n"
           "for (i = 0; i < n; i += 1) s += ds_map_find_value(m, i);\n"
           "for (i = 0; i < n; i += 1) ds_map_delete(m, i);\n"
           "ds_map_destroy(m);\n"
           "return s;\n";
}

std::string list_program(int n) {
    return "var l, i, n, s; n = " + std::to_string(n) +
           ";\n"
           "l = ds_list_create();\n"
           "for (i = 0; i < n; i += 1) ds_list_add(l, i);\n"
           "s = 0;\n"
           "for (i = 0; i < ds_list_size(l); i += 1) s += ds_list_find_value(l, i);\n"
           "for (i = 0; i < n; i += 1) ds_list_delete(l, ds_list_size(l) - 1);\n"
           "ds_list_destroy(l);\n"
           "return s;\n";
}

double run_program(const std::string& text, double& check) {
    CCode code(text, false);
    if (!code.compile()) {
        std::fprintf(stderr, "compile error: %s\n", compile_error_message().c_str());
        std::exit(1);
    }
    CInstance instance;
    return best_of_runs(
        [&] {
            RValue result;
            execute_code(&instance, &instance, code, result);
            return result.real();
        },
        check);
}

double direct_map(int n, double& check) {
    return best_of_runs(
        [n] {
            CDS_Map m;
            for (int i = 0; i < n; ++i)
                m.add(double(int64_t(i) * 7919 % n), double(i));
            double s = 0;
            for (int i = 0; i < n; ++i)
                s += m.find(double(i))->value.real();
            for (int i = 0; i < n; ++i)
                m.remove(double(i));
            return s;
        },
        check);
}

double multimap_peer(int n, double& check) {
    return best_of_runs(
        [n] {
            std::multimap<double, double> m;
            for (int i = 0; i < n; ++i)
                m.emplace(double(int64_t(i) * 7919 % n), double(i));
            double s = 0;
            for (int i = 0; i < n; ++i)
                s += m.find(double(i))->second;
            for (int i = 0; i < n; ++i)
                m.erase(m.find(double(i)));
            return s;
        },
        check);
}

double direct_list(int n, double& check) {
    return best_of_runs(
        [n] {
            CDS_List l;
            for (int i = 0; i < n; ++i)
                l.add(double(i));
            double s = 0;
            for (int i = 0; i < l.size(); ++i)
                s += l.find_value(i).real();
            for (int i = 0; i < n; ++i)
                l.remove(l.size() - 1);
            return s;
        },
        check);
}

// Runs the Lua script; fills the time of its "list" line.
bool run_lua(int n, double& list_time) {
    const std::string command = "lua5.4 " BENCH_SOURCE_DIR "/bench/lua/ds_map_list.lua " +
                                std::to_string(n) + " " + std::to_string(kRuns);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char name[16];
    double seconds, check;
    int found = 0;
    while (std::fscanf(pipe, "%15s %lf %lf", name, &seconds, &check) == 3)
        if (std::string(name) == "list") list_time = seconds, ++found;
    return pclose(pipe) == 0 && found == 1;
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    register_builtins();
    error_settings().show_errors = false;

    double lua_list = 0;
    if (!run_lua(n, lua_list)) {
        std::fprintf(stderr, "cannot run lua5.4 (install the lua5.4 package)\n");
        return 1;
    }
    double check_script = 0, check_direct = 0;
    const double expected = double(n) * double(n - 1) / 2;
    std::printf("n = %d; best of %d; processor seconds for n inserts + n lookups + n deletes\n", n,
                kRuns);
    std::printf("%-6s %10s %10s %15s %10s %14s %12s\n", "", "language", "C++ direct", "peer",
                "peer time", "language/peer", "direct/peer");
    double check_peer = expected;
    const double multimap = multimap_peer(n, check_peer);
    struct Row {
        const char* name;
        std::string program;
        const char* peer_name;
        double peer;
        double (*direct)(int, double&);
    };
    const Row rows[] = {{"map", map_program(n), "std::multimap", multimap, direct_map},
                        {"list", list_program(n), "Lua 5.4 table", lua_list, direct_list}};
    bool ok = check_peer == expected;
    for (const Row& r : rows) {
        const double ours = run_program(r.program, check_script);
        const double direct = r.direct(n, check_direct);
        ok = ok && check_script == expected && check_direct == expected;
        std::printf("%-6s %10.4f %10.4f %15s %10.4f %13.2fx %11.2fx\n", r.name, ours, direct,
                    r.peer_name, r.peer, ours / r.peer, direct / r.peer);
    }
    if (!ok) std::fprintf(stderr, "a workload computed a wrong sum\n");
    return ok ? 0 : 1;
}
