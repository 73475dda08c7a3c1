// The grid planner: grids and their cells, forbidding by rectangles and by instances (boxes and
// precise masks), and the routes of the search, checked against a plain breadth-first search.
#include "runner/resources/path.h"
#include "runner/runtime/motion_planning.h"
#include "tests/runtime/collision_fixture.h"

#include <algorithm>
#include <queue>
#include <random>
#include <string>
#include <vector>

using runtime_test::CollisionWorld;

namespace {

struct Cell {
    int i = 0, j = 0;
    bool operator==(const Cell&) const = default;
};

// Moves from the search: the four sides, then the four corners.
constexpr int kMoves[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {-1, -1}, {1, 1}, {1, -1}};

// Cell distances by a plain breadth-first search over a copy of the grid's cells; -1 where
// unreached. A corner move needs both cells beside it free and still unreached when its cell
// is taken from the queue: the rule of the planner, which keeps routes clear of forbidden
// corners.
std::vector<int> plain_distances(const CMotionGrid& g, Cell start, bool diagonal) {
    const int w = g.columns(), h = g.rows();
    std::vector<int> dist(size_t(w * h), -1);
    auto open = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < w && j < h && g.cell(i, j) == kCellFree &&
               dist[size_t(j * w + i)] < 0;
    };
    std::queue<Cell> queue;
    dist[size_t(start.j * w + start.i)] = 0;
    queue.push(start);
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop();
        bool side_open[4];
        for (int m = 0; m < 4; ++m)
            side_open[m] = open(c.i + kMoves[m][0], c.j + kMoves[m][1]);
        const int d = dist[size_t(c.j * w + c.i)] + 1;
        for (int m = 0; m < (diagonal ? 8 : 4); ++m) {
            const int i = c.i + kMoves[m][0], j = c.j + kMoves[m][1];
            const bool sides = m < 4 || (side_open[kMoves[m][0] < 0 ? 0 : 1] &&
                                         side_open[kMoves[m][1] < 0 ? 2 : 3]);
            if ((m < 4 ? side_open[m] : open(i, j)) && sides) {
                dist[size_t(j * w + i)] = d;
                queue.push({i, j});
            }
        }
    }
    return dist;
}

Cell cell_of_centre(const CMotionGrid& g, const RPathPoint& p) {
    return {int(p.x - g.left()) / g.cell_width(), int(p.y - g.top()) / g.cell_height()};
}

// A route's cells must be free, and each move one step to a side or, with diagonals, past
// two free cells to a corner.
void expect_valid_moves(const CMotionGrid& g, const std::vector<Cell>& cells, bool diagonal) {
    for (size_t k = 1; k < cells.size(); ++k) {
        const Cell a = cells[k - 1], b = cells[k];
        const int di = std::abs(a.i - b.i), dj = std::abs(a.j - b.j);
        EXPECT_EQ(g.cell(b.i, b.j), kCellFree);
        EXPECT_TRUE(di + dj == 1 || (diagonal && di == 1 && dj == 1)) << "move " << k;
        if (di == 1 && dj == 1) {
            EXPECT_EQ(g.cell(a.i, b.j), kCellFree) << "corner cut at move " << k;
            EXPECT_EQ(g.cell(b.i, a.j), kCellFree) << "corner cut at move " << k;
        }
    }
}

std::vector<int32_t> cells_of(const CMotionGrid& g) {
    std::vector<int32_t> cells;
    for (int i = 0; i < g.columns(); ++i)
        for (int j = 0; j < g.rows(); ++j)
            cells.push_back(g.cell(i, j));
    return cells;
}

std::vector<std::pair<double, double>> points_of(const CPath& p) {
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < p.point_count(); ++k)
        points.emplace_back(p.point(k).x, p.point(k).y);
    return points;
}

class runtime_motion_grid : public CollisionWorld {
  protected:
    void SetUp() override {
        CollisionWorld::SetUp();
        path_list_clear();
        self = instance_append(add_object(), 0, 0);
        route = path_count();
        auto p = std::make_unique<CPath>();
        p->add_point(1, 2, 100);
        path_set(route, std::move(p), "route");
    }
    void TearDown() override {
        path_list_clear();
        CollisionWorld::TearDown();
    }
    double eval(const std::string& code) { return World::eval(self, code); }
    // A grid made through the language, with the listed cells forbidden.
    int grid(const std::string& args, std::initializer_list<Cell> forbidden = {}) {
        const int id = int(eval("mp_grid_create(" + args + ")"));
        for (Cell c : forbidden)
            motion_grid(id)->set_cell(c.i, c.j, kCellForbidden);
        return id;
    }
    std::vector<Cell> forbidden_cells(int id) {
        std::vector<Cell> cells;
        const CMotionGrid& g = *motion_grid(id);
        for (int j = 0; j < g.rows(); ++j)
            for (int i = 0; i < g.columns(); ++i)
                if (g.cell(i, j) == kCellForbidden) cells.push_back({i, j});
        return cells;
    }

    CInstance* self = nullptr;
    int route = -1;
};

TEST_F(runtime_motion_grid, RoutesMatchAPlainSearch) {
    struct Case {
        int columns, rows;
        double forbidden; // share of forbidden cells
        bool diagonal;
    };
    const Case cases[] = {
        {1, 1, 0, false},      {7, 1, 0.2, true},    {12, 9, 0.3, false},    {12, 9, 0.3, true},
        {40, 25, 0.35, false}, {40, 25, 0.35, true}, {200, 200, 0.3, false}, {200, 200, 0.3, true},
    };
    std::mt19937 random(23);
    for (const Case& c : cases) {
        CMotionGrid g(-30, 40, c.columns, c.rows, 6, 4);
        std::bernoulli_distribution forbid(c.forbidden);
        for (int i = 0; i < c.columns; ++i)
            for (int j = 0; j < c.rows; ++j)
                if (forbid(random)) g.set_cell(i, j, kCellForbidden);
        const std::vector<int32_t> before = cells_of(g);
        std::uniform_int_distribution<int> col(0, c.columns - 1), row(0, c.rows - 1);
        for (int trial = 0; trial < 20; ++trial) {
            const Cell s{col(random), row(random)}, t{col(random), row(random)};
            const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                                      (c.diagonal ? " diagonal" : "") + " trial " +
                                      std::to_string(trial);
            // Points inside the cells, off their centres.
            const double xs = g.left() + s.i * 6 + 1.5, ys = g.top() + s.j * 4 + 0.25;
            const double xg = g.left() + t.i * 6 + 5, yg = g.top() + t.j * 4 + 3.5;
            std::vector<RPathPoint> points;
            const bool found = g.find_route(xs, ys, xg, yg, c.diagonal, points);
            const bool blocked = g.cell(s.i, s.j) != kCellFree || g.cell(t.i, t.j) != kCellFree;
            const int dist =
                blocked ? -1 : plain_distances(g, s, c.diagonal)[size_t(t.j * c.columns + t.i)];
            ASSERT_EQ(found, dist >= 0) << where;
            EXPECT_EQ(cells_of(g), before) << where << ": marks left behind";
            if (!found) continue;
            ASSERT_EQ(int(points.size()), std::max(dist, 1) + 1) << where;
            EXPECT_EQ(points.front().x, xs);
            EXPECT_EQ(points.front().y, ys);
            EXPECT_EQ(points.back().x, xg);
            EXPECT_EQ(points.back().y, yg);
            std::vector<Cell> cells{s};
            for (size_t k = 1; k + 1 < points.size(); ++k) {
                cells.push_back(cell_of_centre(g, points[k]));
                // A centre: the cell's corner plus half its size.
                EXPECT_EQ(points[k].x, g.left() + cells.back().i * 6 + 3) << where;
                EXPECT_EQ(points[k].y, g.top() + cells.back().j * 4 + 2) << where;
            }
            if (dist > 0) cells.push_back(t);
            expect_valid_moves(g, cells, c.diagonal);
            for (const RPathPoint& p : points)
                EXPECT_EQ(p.speed, 100);
        }
    }
}

TEST_F(runtime_motion_grid, RoutesThroughTheLanguage) {
    using Points = std::vector<std::pair<double, double>>;
    const Points untouched{{1, 2}};
    struct Case {
        const char* what;
        std::initializer_list<Cell> forbidden; // on a 4 x 4 grid of 10 x 10 cells at (0, 0)
        const char* search;                    // arguments after the grid and the path
        double result;
        Points points;
    };
    const Case cases[] = {
        {"one cell", {}, "2, 3, 8, 9, 0", 1, {{2, 3}, {8, 9}}},
        {"straight", {}, "5, 5, 35, 5, 0", 1, {{5, 5}, {15, 5}, {25, 5}, {35, 5}}},
        {"around a wall",
         {{1, 0}, {1, 1}},
         "5, 5, 25, 5, 0",
         1,
         {{5, 5}, {5, 15}, {5, 25}, {15, 25}, {25, 25}, {25, 15}, {25, 5}}},
        {"diagonal", {}, "5, 5, 35, 35, 1", 1, {{5, 5}, {15, 15}, {25, 25}, {35, 35}}},
        // The corner of the forbidden cell (1, 0) is not cut.
        {"past a corner", {{1, 0}}, "5, 5, 15, 15, 1", 1, {{5, 5}, {5, 15}, {15, 15}}},
        // The search reaches (3, 1) from (2, 0), but (2, 2) is also one step closer to the
        // start; the way back does not take it past the forbidden (3, 2).
        {"way back past a corner",
         {{1, 1}, {3, 2}},
         "5, 15, 35, 15, 1",
         1,
         {{5, 15}, {5, 5}, {15, 5}, {25, 5}, {35, 15}}},
        {"no route", {{1, 0}, {1, 1}, {1, 2}, {1, 3}}, "5, 5, 35, 5, 1", 0, untouched},
        {"goal forbidden", {{3, 0}}, "5, 5, 35, 5, 0", 0, untouched},
        {"start forbidden", {{0, 0}}, "5, 5, 35, 5, 0", 0, untouched},
        {"start outside", {}, "-1, 5, 35, 5, 0", 0, untouched},
        {"goal on the far edge", {}, "5, 5, 40, 5, 0", 0, untouched},
        {"goal outside below", {}, "5, 5, 5, 40, 0", 0, untouched},
    };
    for (const Case& c : cases) {
        SetUp();
        const int g = grid("0, 0, 4, 4, 10, 10", c.forbidden);
        const std::string call = "mp_grid_path(" + std::to_string(g) + ", " +
                                 std::to_string(route) + ", " + c.search + ")";
        EXPECT_EQ(eval(call), c.result) << c.what << error;
        EXPECT_EQ(points_of(*path_get(route)), c.points) << c.what;
        // Nothing stays marked: the same search again gives the same answer.
        EXPECT_EQ(eval(call), c.result) << c.what;
        EXPECT_EQ(points_of(*path_get(route)), c.points) << c.what;
        if (c.result == 1) {
            EXPECT_EQ(path_get(route)->kind(), kPathStraight) << c.what;
            EXPECT_FALSE(path_get(route)->closed()) << c.what;
        }
        TearDown();
    }
}

TEST_F(runtime_motion_grid, MissingGridsAndPaths) {
    const int g = grid("0, 0, 4, 4, 10, 10");
    EXPECT_EQ(eval("mp_grid_path(" + std::to_string(g) + ", 42, 5, 5, 25, 5, 0)"), 0);
    EXPECT_EQ(last_action_error(), "Trying to assign to a non-existing path.");
    reset_error_state();
    for (const char* code :
         {"mp_grid_path(7, 0, 5, 5, 25, 5, 0)", "mp_grid_path(-1, 0, 5, 5, 25, 5, 0)",
          "mp_grid_add_cell(7, 0, 0)", "mp_grid_clear_all(7)", "mp_grid_draw(7)",
          "mp_grid_add_instances(7, -3, 1)", "mp_grid_destroy(7)", "mp_grid_destroy(-1)"}) {
        EXPECT_EQ(eval(code), 0) << code << error;
        EXPECT_EQ(error_last(), "") << code;
    }
}

TEST_F(runtime_motion_grid, GridSlotsAreReused) {
    EXPECT_EQ(grid("0, 0, 2, 2, 8, 8"), 0);
    EXPECT_EQ(grid("0, 0, 3, 3, 8, 8"), 1);
    EXPECT_EQ(grid("0, 0, 4, 4, 8, 8"), 2);
    eval("mp_grid_destroy(1)");
    EXPECT_EQ(motion_grid(1), nullptr);
    EXPECT_EQ(grid("0, 0, 5, 5, 8, 8"), 1);
    EXPECT_EQ(motion_grid(1)->columns(), 5);
    EXPECT_EQ(grid("0, 0, 1, 1, 8, 8"), 3);
    // A grid too large for the memory, or of a negative size, is refused with a report.
    for (const char* args : {"0, 0, 100000, 100000, 1, 1", "0, 0, -1, 5, 8, 8"}) {
        reset_error_state();
        EXPECT_EQ(grid(args), -1) << args;
        EXPECT_EQ(last_action_error(), "Grid size is negative or too large.") << args;
    }
}

TEST_F(runtime_motion_grid, CellsAndRectangles) {
    // 8 x 6 cells of 10 x 10 with the grid's corner at (10, 20).
    const int g = grid("10, 20, 8, 6, 10, 10");
    const std::string id = std::to_string(g) + ", ";
    struct Case {
        const char* code; // run after clearing the grid
        std::vector<Cell> forbidden;
    };
    const Case cases[] = {
        {"mp_grid_add_cell(G 2, 3)", {{2, 3}}},
        {"mp_grid_add_cell(G -1, 0); mp_grid_add_cell(G 8, 0); mp_grid_add_cell(G 0, 6)", {}},
        // Corners in any order; the cell of x = 5 is column 0 (the quotient -0.5 truncated).
        {"mp_grid_add_rectangle(G 25, 48, 5, 35)", {{0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        // Held within the last column; y = 69 lies in row 4.
        {"mp_grid_add_rectangle(G 89, 69, 200, 30)", {{7, 1}, {7, 2}, {7, 3}, {7, 4}}},
        {"mp_grid_add_rectangle(G -100, -100, 0, 500)", {}}, // left of the grid
        {"mp_grid_add_rectangle(G 10, 20, 89, 79); mp_grid_clear_rectangle(G 20, 30, 79, 69);"
         "mp_grid_clear_cell(G 0, 0); mp_grid_clear_cell(G 9, 9)",
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {0, 1},
          {7, 1}, {0, 2}, {7, 2}, {0, 3}, {7, 3}, {0, 4}, {7, 4}, {0, 5},
          {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
    };
    for (const Case& c : cases) {
        std::string code = c.code;
        for (size_t at; (at = code.find("G ")) != std::string::npos;)
            code.replace(at, 2, id);
        ASSERT_TRUE(run(self, "mp_grid_clear_all(" + std::to_string(g) + "); " + code))
            << code << error;
        EXPECT_EQ(forbidden_cells(g), c.forbidden) << c.code;
    }
}

TEST_F(runtime_motion_grid, ZeroSizedCellsForbidNothing) {
    const int g = grid("0, 0, 4, 4, 0, 10");
    ASSERT_TRUE(run(self, "mp_grid_add_rectangle(0, 0, 0, 100, 100)"));
    EXPECT_TRUE(forbidden_cells(g).empty());
    EXPECT_EQ(eval("mp_grid_path(0, " + std::to_string(route) + ", 0, 0, 0, 5, 0)"), 0);
}

TEST_F(runtime_motion_grid, InstancesForbidTheirBoxesOrTheirShapes) {
    // A diagonal bar: of the 4 x 4 cells of 2 x 2 pixels over its box, ten hold its pixels.
    const int bar = add_sprite_object(add_mask_sprite({
        "##......",
        "###.....",
        ".###....",
        "..###...",
        "...###..",
        "....###.",
        ".....###",
        "......##",
    }));
    const int plain = add_sprite_object(add_mask_sprite({"####", "####"}));
    const int no_sprite = add_object(); // no box: no cells
    CInstance* a = instance_append(bar, 20, 0);
    CInstance* b = instance_append(plain, 2, 13);
    instance_append(no_sprite, 4, 4);
    std::vector<Cell> shape_of_a, box_of_a;
    const char* pixels_in_cell[4] = {"##..", "###.", ".###", "..##"}; // by row of cells
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            box_of_a.push_back({10 + i, j});
            if (pixels_in_cell[j][i] == '#') shape_of_a.push_back({10 + i, j});
        }
    const std::vector<Cell> cells_of_b{{1, 6}, {2, 6}, {1, 7}, {2, 7}};
    std::vector<Cell> both = shape_of_a;
    both.insert(both.end(), cells_of_b.begin(), cells_of_b.end());
    struct Case {
        std::string target;
        bool precise;
        CInstance* caller; // self of the call; other is b
        std::vector<Cell> forbidden;
    };
    const Case cases[] = {
        {std::to_string(bar), false, self, box_of_a},
        {std::to_string(bar), true, self, shape_of_a},
        {std::to_string(a->m_id), true, self, shape_of_a},
        {"-1", true, a, shape_of_a},    // self
        {"-2", true, self, cells_of_b}, // other
        {"-3", true, self, both},       // all
        {"-3", false, self,
         [&] { // all, by their boxes
             std::vector<Cell> boxes = box_of_a;
             boxes.insert(boxes.end(), cells_of_b.begin(), cells_of_b.end());
             return boxes;
         }()},
        {std::to_string(no_sprite), false, self, {}},
        {"noone", false, self, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + (c.precise ? " precise" : ""));
        // 16 x 10 cells of 2 x 2 pixels from (0, 0).
        const int g = grid("0, 0, 16, 10, 2, 2");
        motion_grid(g)->set_cell(10, 0, kCellForbidden); // forbidden before stays forbidden
        ASSERT_TRUE(run(c.caller,
                        "mp_grid_add_instances(" + std::to_string(g) + ", " + c.target + ", " +
                            (c.precise ? "1" : "0") + ")",
                        b))
            << error;
        std::vector<Cell> expected = c.forbidden;
        expected.push_back({10, 0});
        std::sort(expected.begin(), expected.end(),
                  [](Cell p, Cell q) { return std::pair(p.j, p.i) < std::pair(q.j, q.i); });
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(forbidden_cells(g), expected);
        eval("mp_grid_destroy(" + std::to_string(g) + ")");
    }
}

} // namespace
