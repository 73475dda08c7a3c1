// The grid planner's search: mp_grid_path across a 300 x 300 grid with 30% of the cells
// forbidden at random, from near one corner to near the opposite one, writing its route into a
// path resource. The peer is a plain breadth-first search in C++ over the same cells (a
// distance array made for each search, a queue, the walk back to the start), run in the same
// process. Both must find routes of the same length; the time of one search and the ratio are
// printed, without and with diagonal moves.
//   bench_motion_grid [searches]   (default 200)
#include "runner/resources/path.h"
#include "runner/runtime/motion_planning.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr int kSide = 300;
constexpr int kCell = 16;
constexpr double kForbidden = 0.3;

// Processor time of this process: on a busy machine the wall clock slows both sides unevenly.
double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Cell {
    int i, j;
};

constexpr int kMoves[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {-1, -1}, {1, 1}, {1, -1}};

int at(int i, int j) {
    return j * kSide + i;
}

// The plain search: cells by row, 1 for forbidden; distances from the start until the target
// (-1: every reachable cell) is taken from the queue. A corner move needs both cells beside it
// free and unreached, as the planner's does.
std::vector<int> distances(const std::vector<int>& blocked, Cell start, int target, bool diagonal) {
    // Forbidden cells -2, unreached -1: one look tells whether a neighbour is open.
    std::vector<int> dist(blocked.size());
    for (size_t k = 0; k < blocked.size(); ++k)
        dist[k] = blocked[k] ? -2 : -1;
    std::vector<int> queue;
    queue.reserve(blocked.size());
    auto open = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < kSide && j < kSide && dist[size_t(at(i, j))] == -1;
    };
    dist[size_t(at(start.i, start.j))] = 0;
    queue.push_back(at(start.i, start.j));
    for (size_t head = 0; head < queue.size(); ++head) {
        const int k = queue[head];
        if (k == target) break;
        const int i = k % kSide, j = k / kSide;
        bool side[4];
        for (int m = 0; m < 4; ++m)
            side[m] = open(i + kMoves[m][0], j + kMoves[m][1]);
        for (int m = 0; m < (diagonal ? 8 : 4); ++m) {
            const int ni = i + kMoves[m][0], nj = j + kMoves[m][1];
            const bool ok = m < 4 ? side[m]
                                  : side[kMoves[m][0] < 0 ? 0 : 1] &&
                                        side[kMoves[m][1] < 0 ? 2 : 3] && open(ni, nj);
            if (!ok) continue;
            dist[size_t(at(ni, nj))] = dist[size_t(k)] + 1;
            queue.push_back(at(ni, nj));
        }
    }
    return dist;
}

// The route's cells from start to goal, walked back from the goal; empty when there is none.
std::vector<Cell> plain_route(const std::vector<int>& blocked, Cell start, Cell goal,
                              bool diagonal) {
    const std::vector<int> dist = distances(blocked, start, at(goal.i, goal.j), diagonal);
    std::vector<Cell> route;
    if (dist[size_t(at(goal.i, goal.j))] < 0) return route;
    for (Cell c = goal; route.push_back(c), dist[size_t(at(c.i, c.j))] > 0;) {
        for (const auto& m : kMoves) {
            const int ni = c.i + m[0], nj = c.j + m[1];
            if (ni >= 0 && nj >= 0 && ni < kSide && nj < kSide &&
                dist[size_t(at(ni, nj))] == dist[size_t(at(c.i, c.j))] - 1 &&
                (m[0] == 0 || m[1] == 0 ||
                 (!blocked[size_t(at(ni, c.j))] && !blocked[size_t(at(c.i, nj))]))) {
                c = {ni, nj};
                break;
            }
        }
    }
    std::reverse(route.begin(), route.end());
    return route;
}

// The cell nearest to the corner (ci, cj) that the search from the middle reached.
Cell reached_near(const std::vector<int>& reached, int ci, int cj) {
    for (int r = 0; r < 2 * kSide; ++r)
        for (int d = 0; d <= r; ++d) {
            const int i = std::abs(ci - d), j = std::abs(cj - (r - d));
            if (i < kSide && j < kSide && reached[size_t(at(i, j))] >= 0) return {i, j};
        }
    std::fprintf(stderr, "the middle of the grid reaches nothing\n");
    std::exit(1);
}

struct Timing {
    double ms = 0;
    size_t points = 0;
};

template <class Search> Timing time_searches(int searches, Search search) {
    Timing t;
    const double start = cpu_seconds();
    for (int k = 0; k < searches; ++k)
        t.points = search();
    t.ms = (cpu_seconds() - start) * 1000 / searches;
    return t;
}

} // namespace

int main(int argc, char** argv) {
    const int searches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::mt19937 random(4);
    std::bernoulli_distribution forbid(kForbidden);
    std::vector<int> blocked(size_t(kSide * kSide));
    CMotionGrid grid(0, 0, kSide, kSide, kCell, kCell);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            if (forbid(random)) {
                blocked[size_t(j * kSide + i)] = 1;
                grid.set_cell(i, j, kCellForbidden);
            }
    // Start and goal near opposite corners, both in the part that the middle reaches.
    const Cell middle{kSide / 2, kSide / 2};
    blocked[size_t(at(middle.i, middle.j))] = 0;
    grid.set_cell(middle.i, middle.j, kCellFree);
    const std::vector<int> reached = distances(blocked, middle, -1, false);
    const Cell start = reached_near(reached, 0, 0);
    const Cell goal = reached_near(reached, kSide - 1, kSide - 1);
    path_set(0, std::make_unique<CPath>(), "route");
    auto centre = [](int c) { return c * kCell + kCell / 2.0; };

    std::printf("grid route search, %dx%d cells, %.0f%% forbidden, (%d, %d) to (%d, %d), %d "
                "searches\n",
                kSide, kSide, kForbidden * 100, start.i, start.j, goal.i, goal.j, searches);
    std::printf("%10s %16s %16s %8s %8s\n", "moves", "mp_grid_path ms", "plain BFS ms", "ratio",
                "points");
    for (bool diagonal : {false, true}) {
        // One round of each first, so that both run warm.
        for (int round = 0; round < 2; ++round) {
            const Timing planner = time_searches(round ? searches : 1, [&] {
                mp_grid_path(grid, 0, centre(start.i), centre(start.j), centre(goal.i),
                             centre(goal.j), diagonal);
                return size_t(path_get(0)->point_count());
            });
            const Timing plain = time_searches(round ? searches : 1, [&] {
                return plain_route(blocked, start, goal, diagonal).size();
            });
            if (!round) continue;
            // The planner's route holds the start and goal points and the cells between.
            if (planner.points != plain.points) {
                std::printf("the routes differ: %zu and %zu points\n", planner.points,
                            plain.points);
                return 1;
            }
            std::printf("%10s %16.3f %16.3f %7.2fx %8zu\n", diagonal ? "diagonal" : "sides",
                        planner.ms, plain.ms, planner.ms / plain.ms, planner.points);
        }
    }
    return 0;
}
