// The debugger's cost per step: a bunny-like scene (instances that fall, bounce off the room's
// edges and are drawn every step) run headless by the real runner three times in the same
// invocation: in a normal run, in debug mode without watches (the panels refreshed after every
// step and the window redrawn on its 50 ms timer: the window's own cost), and in debug mode
// with 20 watches, which the debugger evaluates after every step.
// Start-up is taken out by subtracting a one-step run of each; times are processor time.
//   bench_debugger [instances] [steps]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

const std::string kTamberlo = BENCH_BINARY_DIR "/tools/tamberlo/tamberlo";
const fs::path kBlockImage = BENCH_SOURCE_DIR "/tests/debugger/watched/sprites/spr_block.png";

// What a player would watch: game state, instance variables, functions and plain arithmetic.
const char* const kWatches[] = {
    "score",
    "lives",
    "health",
    "room_speed",
    "mouse_x",
    "mouse_y",
    "fps",
    "global.steps",
    "instance_number(obj_mover)",
    "obj_mover.x",
    "obj_mover.y",
    "obj_mover.vs",
    "obj_mover.hs",
    "1/3",
    "sqrt(global.steps)",
    "string(score)",
    "room_width / 2",
    "instance_count",
    "point_distance(0, 0, obj_mover.x, obj_mover.y)",
    "global.steps mod 7",
};

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The project in dir/project, the input script that adds `watches` watches in dir.
void write_project(const fs::path& work, int movers, bool debug, size_t watches) {
    const fs::path dir = work / "project";
    write(dir / "game.json",
          std::string(R"({"game_id": 778, "debug_mode": )") + (debug ? "true" : "false") +
              R"(, "settings": {"show_loading_bar": false}, "room_order": [0]})");
    fs::create_directories(dir / "sprites");
    fs::copy_file(kBlockImage, dir / "sprites/spr_mover.png");
    write(dir / "sprites/spr_mover.json", R"({"images": ["spr_mover.png"]})");
    write(dir / "objects/obj_mover.json", R"({"sprite": "spr_mover", "events": [
        {"kind": "create", "actions": [{"code": "hs = random(8); vs = random(8) - 4;"}]},
        {"kind": "step", "number": 0, "actions": [{"code":
          "x += hs; y += vs; vs += 0.5; if (x > 624 || x < 0) hs = -hs; if (y > 464) { vs *= -0.9; y = 464; }"}]}]})");
    write(dir / "objects/obj_spawner.json",
          R"({"events": [{"kind": "create", "actions": [{"code": "global.steps = 0; repeat ()" +
              std::to_string(movers) +
              R"() instance_create(random(600), random(400), obj_mover);"}]},
          {"kind": "step", "number": 0, "actions": [{"code": "global.steps += 1;"}]}]})");
    write(dir / "rooms/rm_field.json",
          R"({"index": 0, "speed": 9999, "instances": [{"object": "obj_spawner"}]})");
    std::string script;
    for (size_t i = 0; i < watches; ++i)
        script += std::string("1 debug watch_add ") + kWatches[i] + "\n";
    write(work / "input.txt", script);
}

double cpu_seconds_of_children() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The processor time the command took (all its threads, user and system): on a machine shared
// with other work this stays put where the wall-clock time does not.
double seconds_of(const std::string& command) {
    const double start = cpu_seconds_of_children();
    if (const int status = std::system(command.c_str()); status != 0) {
        std::fprintf(stderr, "debugger bench: status %d of %s\n", status, command.c_str());
        return -1;
    }
    return cpu_seconds_of_children() - start;
}

// Seconds per step, start-up taken out; the better of a few tries against a busy machine.
double step_seconds(const fs::path& work, int steps) {
    const std::string game = (work / "game").string();
    const std::string project = (work / "project").string();
    if (std::system(("'" + kTamberlo + "' build '" + project + "' -o '" + game + "'").c_str()) != 0)
        return -1;
    const std::string run = "cd '" + work.string() +
                            "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                            "ALSOFT_DRIVERS=null '" +
                            game + "' --headless --input input.txt > /dev/null 2>&1 --frames ";
    double best = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double one = seconds_of(run + "1");
        const double many = seconds_of(run + std::to_string(steps + 1));
        if (one < 0 || many < 0) return -1;
        const double per_step = (many - one) / steps;
        if (best < 0 || per_step < best) best = per_step;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const int movers = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 150;
    constexpr size_t kWatchCount = sizeof kWatches / sizeof kWatches[0];
    std::string base = (fs::temp_directory_path() / "debugger-bench-XXXXXX").string();
    if (!mkdtemp(base.data())) return 1;
    const fs::path root = base;
    write_project(root / "plain", movers, false, 0);
    write_project(root / "window", movers, true, 0);
    write_project(root / "debug", movers, true, kWatchCount);
    const double plain = step_seconds(root / "plain", steps);
    const double window = step_seconds(root / "window", steps);
    const double debug = step_seconds(root / "debug", steps);
    fs::remove_all(root);
    if (plain <= 0 || window <= 0 || debug <= 0) {
        std::fprintf(stderr, "debugger bench: the runner could not run the game\n");
        return 1;
    }
    std::printf("debugger: %d instances, %d steps, headless, %zu watches, processor time\n", movers,
                steps, kWatchCount);
    std::printf("without the debugger:       %.3f ms per step\n", plain * 1e3);
    std::printf("with the debugger, no watch: %.3f ms per step; debugger / plain time ratio %.3f\n",
                window * 1e3, window / plain);
    std::printf("with the debugger:          %.3f ms per step; debugger / plain time ratio %.3f\n",
                debug * 1e3, debug / plain);
    return 0;
}
