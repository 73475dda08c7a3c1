// Collision events of many moving instances: a child object whose collision event is defined
// for its parent, so every pair of movers is tested. The instances wander through a room sized
// so that they cover about 2% of it (most are far apart), bouncing off one another. Each room
// size runs twice from the same start: with the candidate grid the runtime uses, and with the
// plain all-pairs order as the peer. Both must perform the same events; the time of the
// collision stage per step (processor time of the thread, the median of the steps) is printed with
// the ratio and the growth from the first size on. The grid runs at least kGridSteps steps, the
// peer fewer where all pairs take long; the two are compared after the peer's last step.
//   bench_collisions [--grid-only] [instances...]   (default 2000 5000 10000)
// --grid-only leaves out the all-pairs peer (and its check), for profiling the grid alone.
#include "runner/builtins.h"
#include "runner/resources/action.h"
#include "runner/resources/event_kinds.h"
#include "runner/resources/object.h"
#include "runner/resources/room_list.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/collision.h"
#include "runner/runtime/instance_lists.h"
#include "runner/script/function_registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The processor time of this thread: the collision stage runs on it alone, and on a shared
// machine its wall time is mostly the waits of a preempted thread (a step longer than the
// scheduler's slice waits for the other processes' slices as well).
double thread_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int kSize = 8;           // sprite width and height
constexpr double kCoverage = 0.02; // share of the room covered by instances
constexpr int kGridSteps = 100;    // timed steps of the grid at any size

int64_t g_hits = 0;
int g_mover = 0;

void build_objects() {
    register_builtins();
    register_function(
        "bench_hit", [](CInstance*, CInstance*, int, RValue&, RValue*) { ++g_hits; }, 0);
    auto sprite = std::make_unique<CSprite>();
    sprite->m_width = sprite->m_height = kSize;
    sprite->m_bbox_right = sprite->m_bbox_bottom = kSize - 1;
    sprite->m_precise = false;
    sprite->m_images.resize(1);
    const int spr = sprites().append(std::move(sprite), "spr_mover");

    object_set(0, std::make_unique<CObject>(), "obj_parent");
    auto mover = std::make_unique<CObject>();
    mover->m_parent = 0;
    mover->m_sprite = spr;
    object_set(1, std::move(mover), "obj_mover");
    g_mover = 1;
    CAction& bounce = object_get(g_mover)
                          ->make_event_slot(ev_collision, 0)
                          ->actions.emplace_back(CAction::code_action(
                              "bench_hit(); hspeed = -hspeed; vspeed = -vspeed;"));
    if (!bounce.compile()) {
        std::fprintf(stderr, "the collision event does not compile\n");
        std::exit(1);
    }
    prepare_event_tables();
}

// The same room every time for a count: positions and speeds from a fixed seed.
double fill_room(int count) {
    instance_lists_clear();
    last_instance_id() = kFirstInstanceId;
    const double side = std::sqrt(count * double(kSize * kSize) / kCoverage);
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> place(0, side), speed(-3, 3);
    for (int k = 0; k < count; ++k) {
        CInstance* i =
            instance_append(g_mover, std::floor(place(random)), std::floor(place(random)));
        i->set_hspeed(speed(random));
        i->set_vspeed(speed(random));
    }
    return side;
}

// Moves every instance by its speed, wrapping around the room, as the step's motion does.
void move_all(double side) {
    for (CInstance* i : instance_lists().active) {
        i->m_xprevious = i->m_x, i->m_yprevious = i->m_y;
        double x = i->m_x + i->m_hspeed, y = i->m_y + i->m_vspeed;
        x -= side * std::floor(x / side);
        y -= side * std::floor(y / side);
        i->set_position(x, y);
    }
}

struct Result {
    double ms_per_step; // the median step
    int64_t hits;       // events up to the compared step
    double checksum;    // of the positions after the compared step: both orders must end alike
};

double checksum_of_positions() {
    double checksum = 0;
    for (const CInstance* i : instance_lists().active)
        checksum += i->m_x * 3 + i->m_y * 7 + i->m_hspeed;
    return checksum;
}

// One untimed step comes first: the grid's buckets get their memory in the first step and
// keep it, as they do through a game. Events and positions are taken after step `compared`.
Result run(int count, int steps, int compared, bool grid) {
    const double side = fill_room(count);
    g_hits = 0;
    Result r{};
    std::vector<double> times;
    for (int s = 0; s <= steps; ++s) {
        move_all(side);
        const double start = thread_ms();
        handle_collision_events(grid);
        if (s > 0) times.push_back(thread_ms() - start);
        if (s == compared) r.hits = g_hits, r.checksum = checksum_of_positions();
    }
    std::nth_element(times.begin(), times.begin() + ptrdiff_t(times.size() / 2), times.end());
    r.ms_per_step = times[times.size() / 2];
    return r;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    bool grid_only = false;
    for (int a = 1; a < argc; ++a) {
        if (std::string(argv[a]) == "--grid-only")
            grid_only = true;
        else
            counts.push_back(std::max(2, std::atoi(argv[a])));
    }
    if (counts.empty()) counts = {2000, 5000, 10000};
    build_objects();

    std::printf("collision events: movers (a child object) with an event for their parent, %.0f%% "
                "of the room covered\n",
                kCoverage * 100);
    std::printf("%10s %14s %18s %8s %14s\n", "instances", "grid cpu ms", "all-pairs cpu ms",
                "ratio", "events/step");
    double first_grid = 0, first_plain = 0;
    for (size_t c = 0; c < counts.size(); ++c) {
        const int n = counts[c];
        // Fewer steps where all pairs take long; the same steps for both, so they end alike.
        const int steps = std::max(3, int(2e8 / (double(n) * n)));
        const Result grid = run(n, std::max(steps, kGridSteps), steps, true);
        const Result plain = grid_only ? grid : run(n, steps, steps, false);
        if (grid.hits != plain.hits || grid.checksum != plain.checksum) {
            std::printf("the grid and the all-pairs order disagree at %d instances\n", n);
            return 1;
        }
        std::printf("%10d %14.3f %18.3f %7.1fx %14.1f\n", n, grid.ms_per_step, plain.ms_per_step,
                    plain.ms_per_step / grid.ms_per_step, double(grid.hits) / (steps + 1));
        if (c == 0)
            first_grid = grid.ms_per_step, first_plain = plain.ms_per_step;
        else
            std::printf("  growth from %d to %d instances (x%.1f): grid x%.1f, all-pairs x%.1f\n",
                        counts[0], n, double(n) / counts[0], grid.ms_per_step / first_grid,
                        plain.ms_per_step / first_plain);
    }
    instance_lists_clear();
    return 0;
}
