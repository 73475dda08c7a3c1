// The debugger's cost per step in the bunnymark scene (bench/bunnymark/project), run headless
// by the real runner in three ways: a normal run, debug mode without watches (the panels
// refreshed after every step, the window redrawn on its 50 ms timer: the window's own cost),
// and debug mode with 20 watches, which the debugger evaluates after every step. The three
// alternate within each repetition, so that a change in the machine's load falls on all of
// them alike; each prints the median over the repetitions and its ratio to the normal run.
// A step's time is processor time (all threads, user and system: on a machine shared with
// other work it stays put where wall-clock time does not), start-up taken out by subtracting a
// one-step run of the same game. The page faults per step are printed beside: memory given
// back to the system and taken again every step shows there before anywhere else.
//   bench_debugger [instances] [steps] [repetitions]
#include "bench/run_statistics.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kTamberlo = BENCH_BINARY_DIR "/tools/tamberlo/tamberlo";
const fs::path kBunnymark = BENCH_SOURCE_DIR "/bench/bunnymark/project";

// What a player would watch: game state, instance variables, functions and plain arithmetic.
// None of them draws random numbers, which would change the scene.
const char* const kWatches[] = {
    "score",
    "lives",
    "health",
    "room_speed",
    "mouse_x",
    "mouse_y",
    "fps",
    "instance_count",
    "instance_number(obj_bunny)",
    "obj_bunny.x",
    "obj_bunny.y",
    "obj_bunny.vs",
    "obj_bunny.hs",
    "1/3",
    "sqrt(obj_bunny.y)",
    "string(score)",
    "room_width / 2",
    "room_height - obj_bunny.y",
    "point_distance(0, 0, obj_bunny.x, obj_bunny.y)",
    "abs(obj_bunny.hs) + abs(obj_bunny.vs)",
};
constexpr size_t kWatchCount = sizeof kWatches / sizeof kWatches[0];

struct Variant {
    const char* label;
    bool debug;
    size_t watches;
    // One a repetition: processor time and page faults per step.
    std::vector<double> step_seconds, step_faults;
};

// What the finished child processes used so far.
struct Usage {
    double seconds = 0; // processor time
    double faults = 0;  // page faults served without reading a disk
};

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The bunnymark game in dir/game, debug mode on or off; the input script that adds the
// watches in dir/input.txt. False when the game could not be built.
bool make_game(const fs::path& dir, const Variant& v) {
    const fs::path project = dir / "project";
    fs::create_directories(dir);
    fs::copy(kBunnymark, project, fs::copy_options::recursive);
    write(project / "game.json",
          std::string(R"({"game_id": 27001, "debug_mode": )") + (v.debug ? "true" : "false") +
              R"(, "settings": {"show_loading_bar": false}, "room_order": [0]})");
    std::string script;
    for (size_t i = 0; i < v.watches; ++i)
        script += std::string("1 debug watch_add ") + kWatches[i] + "\n";
    write(dir / "input.txt", script);
    const std::string build = "'" + kTamberlo + "' build '" + project.string() + "' -o '" +
                              (dir / "game").string() + "' > /dev/null";
    return std::system(build.c_str()) == 0;
}

Usage usage_of_children() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return {double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6,
            double(usage.ru_minflt)};
}

// What the command used; negative seconds when it failed.
Usage usage_of(const std::string& command) {
    const Usage start = usage_of_children();
    if (const int status = std::system(command.c_str()); status != 0) {
        std::fprintf(stderr, "debugger bench: status %d of %s\n", status, command.c_str());
        return {-1, 0};
    }
    const Usage end = usage_of_children();
    return {end.seconds - start.seconds, end.faults - start.faults};
}

// What one step of the game in dir uses, start-up taken out; negative seconds on failure.
Usage step_usage(const fs::path& dir, int instances, int steps) {
    const std::string run = "cd '" + dir.string() +
                            "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                            "ALSOFT_DRIVERS=null ./game --headless --input input.txt "
                            "> /dev/null 2>&1 --frames ";
    const std::string count = " " + std::to_string(instances);
    const Usage one = usage_of(run + "1" + count);
    const Usage many = usage_of(run + std::to_string(steps + 1) + count);
    if (one.seconds < 0 || many.seconds < 0) return {-1, 0};
    return {(many.seconds - one.seconds) / steps, (many.faults - one.faults) / steps};
}

} // namespace

int main(int argc, char** argv) {
    const int instances = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 300;
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;
    if (instances < 1 || steps < 1 || repetitions < 1) {
        std::fprintf(stderr, "usage: bench_debugger [instances] [steps] [repetitions]\n");
        return 2;
    }
    std::string base = (fs::temp_directory_path() / "debugger-bench-XXXXXX").string();
    if (!mkdtemp(base.data())) return 1;
    const fs::path root = base;
    Variant variants[] = {{"without the debugger", false, 0, {}, {}},
                          {"with the debugger, no watch", true, 0, {}, {}},
                          {"with the debugger, 20 watches", true, kWatchCount, {}, {}}};
    bool ok = true;
    for (Variant& v : variants)
        ok = ok && make_game(root / std::to_string(&v - variants), v);
    const double load_before = bench::load_average();
    for (int r = 0; ok && r < repetitions; ++r)
        for (Variant& v : variants) {
            const Usage u = step_usage(root / std::to_string(&v - variants), instances, steps);
            ok = ok && u.seconds > 0;
            v.step_seconds.push_back(u.seconds);
            v.step_faults.push_back(u.faults);
        }
    fs::remove_all(root);
    if (!ok) {
        std::fprintf(stderr, "debugger bench: the runner could not run the game\n");
        return 1;
    }
    std::printf("debugger: bunnymark, %d instances, %d steps, headless, %d alternating "
                "repetitions, processor time per step (median), load average %.2f then %.2f\n",
                instances, steps, repetitions, load_before, bench::load_average());
    const double plain = bench::median(variants[0].step_seconds);
    for (const Variant& v : variants) {
        std::printf("%-30s %8.3f ms; ratio to the run without the debugger %.3f; page faults "
                    "%.1f; each:",
                    v.label, bench::median(v.step_seconds) * 1e3,
                    bench::median(v.step_seconds) / plain, bench::median(v.step_faults));
        for (double s : v.step_seconds)
            std::printf(" %.3f", s * 1e3);
        std::printf("\n");
    }
    return 0;
}
