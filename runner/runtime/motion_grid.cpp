/*
 * Keeps the planner's grid of free and forbidden cells and finds shortest cell routes through it.
 * Edits go through cells_touched or the bounds check of set_cell, so only cells inside the grid
 * are written. find_route checks both points and lets mark_distances write breadth-first distance
 * marks into the cells themselves, recording each marked cell in the kept queue. It then walks
 * back from the goal with step_back to a neighbour marked one less, and clear_marks finally turns
 * every queued cell back to free. The search treats only free cells as open, so the marks must be
 * gone before the next search or edit.
 */
#include "runner/runtime/motion_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The speed factor of every point of a grid route.
constexpr double kRouteSpeed = 100;

// A quotient truncated toward zero as a 32-bit cell number; NaN gives -1, before every cell.
int32_t truncated(double v) {
    // NaN passes std::clamp unchanged, and its conversion to int32_t would be undefined. As -1 it
    // gives column or row 0 as a first and an empty range as a last.
    if (std::isnan(v)) return -1;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // Truncation toward zero puts a point a little before the grid in the first cell: 5 pixels
    // left of it with 16-pixel cells gives -0.3125, so column 0.
    return int32_t(std::clamp(std::trunc(v), lo, hi));
}

} // namespace

CMotionGrid::CMotionGrid(int32_t left, int32_t top, int32_t columns, int32_t rows,
                         int32_t cell_width, int32_t cell_height)
    : m_left(left), m_top(top), m_columns(std::max(columns, 0)), m_rows(std::max(rows, 0)),
      m_cell_width(cell_width), m_cell_height(cell_height),
      m_cells(size_t(m_columns) * size_t(m_rows), kCellFree) {
    // With either count 0 both become 0, so contains_point and every loop over columns or rows see
    // an empty grid.
    if (m_cells.empty()) m_columns = m_rows = 0;
}

void CMotionGrid::set_cell(int32_t i, int32_t j, int32_t value) {
    if (contains_cell(i, j)) m_cells[index(i, j)] = value;
}

void CMotionGrid::set_all(int32_t value) {
    std::fill(m_cells.begin(), m_cells.end(), value);
}

void CMotionGrid::set_rectangle(double x1, double y1, double x2, double y2, int32_t value) {
    const RCellRange r = cells_touched(x1, y1, x2, y2);
    // A column's rows sit next to each other at j + i * rows, so each column is one fill_n run.
    for (int32_t i = r.first_column; i <= r.last_column; ++i)
        std::fill_n(m_cells.begin() + ptrdiff_t(index(i, r.first_row)),
                    r.last_row - r.first_row + 1, value);
}

int32_t CMotionGrid::column_of(double x) const {
    return truncated((x - m_left) / m_cell_width);
}

int32_t CMotionGrid::row_of(double y) const {
    return truncated((y - m_top) / m_cell_height);
}

RCellRange CMotionGrid::cells_touched(double x1, double y1, double x2, double y2) const {
    if (m_cell_width == 0 || m_cell_height == 0) return {};
    RCellRange r;
    // Example: left 0, cell width 16, 10 columns, x1 20, x2 -40. The smaller gives -2.5, truncated
    // to -2 and raised to 0; the larger gives 1.25, so the columns are 0 to 1.
    r.first_column = std::max(0, column_of(std::min(x1, x2)));
    r.last_column = std::min(m_columns - 1, column_of(std::max(x1, x2)));
    r.first_row = std::max(0, row_of(std::min(y1, y2)));
    r.last_row = std::min(m_rows - 1, row_of(std::max(y1, y2)));
    // An empty row range is passed on as an empty column range too, so the loops of callers and
    // set_rectangle do nothing.
    if (r.first_row > r.last_row) r.last_column = r.first_column - 1;
    return r;
}

bool CMotionGrid::contains_point(double x, double y) const {
    // The area is half-open: a point exactly on the right or bottom edge is outside.
    return x >= m_left && x < m_left + double(m_columns) * m_cell_width && y >= m_top &&
           y < m_top + double(m_rows) * m_cell_height;
}

bool CMotionGrid::find_route(double xs, double ys, double xg, double yg, bool diagonal,
                             std::vector<RPathPoint>& route) {
    if (!contains_point(xs, ys) || !contains_point(xg, yg)) return false;
    // Rounding can put a point just inside the far edge into the cell after the last.
    auto cell_at = [this](double x, double y) {
        return int32_t(
            index(std::min(column_of(x), m_columns - 1), std::min(row_of(y), m_rows - 1)));
    };
    const int32_t start = cell_at(xs, ys), goal = cell_at(xg, yg);
    // When start and goal share a cell, the search ends at once and the route is just the start
    // point and the goal point.
    if (m_cells[start] == kCellForbidden || m_cells[goal] == kCellForbidden) return false;
    // Marks are written whether or not a route is found, so clear_marks runs on both outcomes.
    const bool found = mark_distances(start, goal, diagonal);
    if (found) {
        // Walked back from the goal, then turned round.
        std::vector<RPathPoint> back{{xg, yg, kRouteSpeed}};
        for (int32_t k = goal; k != start;) {
            k = step_back(k, diagonal);
            if (k < 0 || k == start) break;
            // Turns the index back into column and row: with 5 rows, k 13 is column 2, row 3. With
            // left 0 and 16-pixel cells its centre x is 32 + 8 = 40.
            const int32_t i = k / m_rows, j = k - i * m_rows;
            back.push_back({m_left + double(i) * m_cell_width + m_cell_width / 2,
                            m_top + double(j) * m_cell_height + m_cell_height / 2, kRouteSpeed});
        }
        back.push_back({xs, ys, kRouteSpeed});
        route.assign(back.rbegin(), back.rend());
    }
    clear_marks();
    return found;
}

bool CMotionGrid::mark_distances(int32_t start, int32_t goal, bool diagonal) {
    // A cell is marked as it is queued and only free cells are queued, so each cell enters once
    // and a queue as long as the grid cannot overflow.
    if (m_queue.size() != m_cells.size()) m_queue.assign(m_cells.size(), 0);
    int32_t* c = m_cells.data();
    int32_t* queue = m_queue.data();
    const int32_t rows = m_rows, last_column = m_columns - 1, last_row = m_rows - 1;
    size_t head = 0, tail = 0;
    // The start gets mark 1 because 0 and -1 already mean free and forbidden; a cell d steps away
    // holds d + 1.
    c[start] = 1;
    queue[tail++] = start;
    bool found = false;
    while (head < tail) {
        const int32_t k = queue[head++];
        if (k == goal) {
            found = true;
            break;
        }
        const int32_t i = k / rows, j = k - i * rows, n = c[k] + 1;
        // Every neighbour's openness is decided before any of them is marked.
        const bool left = i > 0 && c[k - rows] == kCellFree;
        const bool right = i < last_column && c[k + rows] == kCellFree;
        const bool up = j > 0 && c[k - 1] == kCellFree;
        const bool down = j < last_row && c[k + 1] == kCellFree;
        const auto reach = [&](int32_t m) {
            c[m] = n;
            queue[tail++] = m;
        };
        if (left) reach(k - rows);
        if (right) reach(k + rows);
        if (up) reach(k - 1);
        if (down) reach(k + 1);
        if (!diagonal) continue;
        if (left && down && c[k - rows + 1] == kCellFree) reach(k - rows + 1);
        if (left && up && c[k - rows - 1] == kCellFree) reach(k - rows - 1);
        if (right && down && c[k + rows + 1] == kCellFree) reach(k + rows + 1);
        if (right && up && c[k + rows - 1] == kCellFree) reach(k + rows - 1);
    }
    // Cells queued after the goal but never taken are marked too, so tail is the count clear_marks
    // must undo.
    m_queue_end = tail;
    return found;
}

int32_t CMotionGrid::step_back(int32_t k, bool diagonal) const {
    const int32_t* c = m_cells.data();
    // want is at least 1 here, because the walk stops at the start, the only cell marked 1; a free
    // cell (0) is never taken for a marked one.
    const int32_t rows = m_rows, want = c[k] - 1;
    const int32_t i = k / rows, j = k - i * rows;
    const bool has_left = i > 0, has_right = i < m_columns - 1;
    const bool has_up = j > 0, has_down = j < m_rows - 1;
    // The fixed order of left, right, up, down, then corners picks one of several equally short
    // routes.
    if (has_left && c[k - rows] == want) return k - rows;
    if (has_right && c[k + rows] == want) return k + rows;
    if (has_up && c[k - 1] == want) return k - 1;
    if (has_down && c[k + 1] == want) return k + 1;
    if (!diagonal) return -1;
    // A corner move is taken back only past two cells that are not forbidden: the search
    // never cut a forbidden corner, and a cell marked one less across such a corner was
    // reached another way.
    const auto corner = [&](bool inside, int32_t side_h, int32_t side_v) {
        return inside && c[k + side_h + side_v] == want && c[k + side_h] != kCellForbidden &&
               c[k + side_v] != kCellForbidden;
    };
    if (corner(has_left && has_down, -rows, 1)) return k - rows + 1;
    if (corner(has_right && has_down, rows, 1)) return k + rows + 1;
    if (corner(has_left && has_up, -rows, -1)) return k - rows - 1;
    if (corner(has_right && has_up, rows, -1)) return k + rows - 1;
    return -1;
}

void CMotionGrid::clear_marks() {
    // Only queued cells carry marks, so the cost follows what the search reached, not the grid
    // size. Forbidden cells were never queued and stay forbidden.
    for (size_t q = 0; q < m_queue_end; ++q)
        m_cells[size_t(m_queue[q])] = kCellFree;
    m_queue_end = 0;
}
