#pragma once
// The grid: a two-dimensional array of values, with the operations on its areas (rectangles
// and disks) and on blocks copied between grids.
#include "runner/loading/stream.h"
#include "runner/script/value.h"

#include <cstdint>
#include <vector>

// The largest grid: 2^24 cells of about 48 bytes each. Bigger sizes are refused instead of
// exhausting memory.
constexpr int64_t kMaxGridCells = int64_t(1) << 24;

// How a value is combined into a cell.
enum class GridOp { set, add, multiply };

class CDS_Grid {
  public:
    CDS_Grid() = default;
    // Sizes must be checked with valid_size() first.
    CDS_Grid(int32_t width, int32_t height);
    static bool valid_size(int64_t width, int64_t height);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    void resize(int32_t width, int32_t height);
    bool inside(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < m_width && y < m_height;
    }
    RValue& at(int32_t x, int32_t y) { return m_cells[size_t(x) * size_t(m_height) + size_t(y)]; }
    const RValue& at(int32_t x, int32_t y) const {
        return m_cells[size_t(x) * size_t(m_height) + size_t(y)];
    }
    void fill(const RValue& v);
    void shuffle();
    void write(CStream& s) const;
    bool read(CStream& s);

  private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<RValue> m_cells; // column by column: cell (x, y) is m_cells[x * height + y]
};

void ds_combine(RValue& cell, const RValue& v, GridOp op);

// Cells of a rectangle (corners in any order, clipped to the grid) or of a disk, visited column
// by column: x ascending and, within a column, y ascending. f(x, y) returns false to stop.
struct RGridArea {
    int32_t x1 = 0, y1 = 0, x2 = -1, y2 = -1; // bounding box, inclusive; empty when x1 > x2
    bool disk = false;
    double xm = 0, ym = 0, r = 0;

    static RGridArea rectangle(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static RGridArea circle(const CDS_Grid& g, double xm, double ym, double r);
    template <class F> void visit(F f) const {
        for (int32_t x = x1; x <= x2; ++x)
            for (int32_t y = y1; y <= y2; ++y) {
                if (disk && r * r < (x - xm) * (x - xm) + (y - ym) * (y - ym)) continue;
                if (!f(x, y)) return;
            }
    }
};

// Statistics over the real cells of an area; strings are skipped.
struct RGridStats {
    double sum = 0;
    double max = -100000000.0; // the results when no real cell is visited
    double min = 100000000.0;
    int64_t reals = 0;
    double mean() const { return reals ? sum / double(reals) : 0.0; }
};
RGridStats ds_grid_stats(const CDS_Grid& g, const RGridArea& area);

// Combines the rectangle (x1, y1)-(x2, y2) of source into dest with its top-left corner at
// (xpos, ypos). Source and dest may be the same grid; overlapping blocks do not smear.
void ds_grid_combine_region(CDS_Grid& dest, const CDS_Grid& source, int32_t x1, int32_t y1,
                            int32_t x2, int32_t y2, int32_t xpos, int32_t ypos, GridOp op);
