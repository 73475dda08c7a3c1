#pragma once
// The grid of the grid planner: a rectangle of the room cut into equal cells, each free or
// forbidden, and the breadth-first search that finds a shortest cell route between two points.
//
// Cell (column i, row j) is stored at j + i * rows. During a search a reached cell holds its
// distance from the start plus one; every such mark is cleared before the search returns, so
// outside a search a cell is only ever free (0) or forbidden (-1).
#include "runner/resources/path.h"

#include <cstdint>
#include <vector>

constexpr int32_t kCellFree = 0;
constexpr int32_t kCellForbidden = -1;
// The largest grid made: 16M cells (64 MB). A room cut into 1-pixel cells of 4096 by 4096
// still fits; a larger request is a mistake that would otherwise exhaust the memory.
constexpr int64_t kMaxMotionGridCells = int64_t(1) << 24;

// The cells a rectangle touches, as inclusive column and row ranges; empty when a first is
// beyond its last.
struct RCellRange {
    int32_t first_column = 0, last_column = -1;
    int32_t first_row = 0, last_row = -1;
};

class CMotionGrid {
  public:
    // Negative counts make an empty grid; the caller keeps the cell count within
    // kMaxMotionGridCells.
    CMotionGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cell_width,
                int32_t cell_height);

    int32_t left() const { return m_left; }
    int32_t top() const { return m_top; }
    int32_t columns() const { return m_columns; }
    int32_t rows() const { return m_rows; }
    int32_t cell_width() const { return m_cell_width; }
    int32_t cell_height() const { return m_cell_height; }

    int32_t cell(int32_t i, int32_t j) const { return m_cells[index(i, j)]; }
    bool contains_cell(int32_t i, int32_t j) const {
        return i >= 0 && i < m_columns && j >= 0 && j < m_rows;
    }
    // Sets one cell; ignored outside the grid.
    void set_cell(int32_t i, int32_t j, int32_t value);
    void set_all(int32_t value);
    // Sets every cell the rectangle touches (corners in any order).
    void set_rectangle(double x1, double y1, double x2, double y2, int32_t value);
    // The cells from the cell of the smaller corner (at least the first cell) to the cell of the
    // larger one (at most the last cell). With a zero cell size no cell has a place: empty.
    RCellRange cells_touched(double x1, double y1, double x2, double y2) const;
    // The point lies inside the grid's area.
    bool contains_point(double x, double y) const;

    // Searches from the start point's cell to the goal point's cell, moving to the four side
    // neighbours and, with diagonal, to a corner neighbour when both cells beside the move are
    // open too. On success the route is the start point, the centres of the cells between and
    // the goal point (speed 100 each). False, route untouched, when either point lies outside
    // the grid or in a forbidden cell, or no route exists.
    bool find_route(double xs, double ys, double xg, double yg, bool diagonal,
                    std::vector<RPathPoint>& route);

  private:
    size_t index(int32_t i, int32_t j) const { return size_t(j) + size_t(i) * size_t(m_rows); }
    // Column and row of a point: the offset divided by the cell size, truncated toward zero,
    // held within the 32-bit range.
    int32_t column_of(double x) const;
    int32_t row_of(double y) const;
    // Breadth-first marking from start until goal is taken from the queue; the queue holds
    // every marked cell afterwards.
    bool mark_distances(int32_t start, int32_t goal, bool diagonal);
    // The cell next to k on the way back to the start: the first neighbour marked one less.
    int32_t step_back(int32_t k, bool diagonal) const;
    void clear_marks();

    int32_t m_left, m_top, m_columns, m_rows, m_cell_width, m_cell_height;
    std::vector<int32_t> m_cells;
    // The search queue, kept between searches so that a search allocates nothing.
    std::vector<int32_t> m_queue;
    size_t m_queue_end = 0;
};
