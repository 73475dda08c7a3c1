/*
 * Implements the grid's storage, resizing, shuffling and encoding, plus the area helpers that
 * statistics and region copies use. Areas are clipped to the grid when they are built, so visit
 * and ds_grid_stats index cells without further checks. ds_combine decides how each value merges
 * into a cell.
 */
#include "runner/datastructures/ds_grid.h"

#include "runner/datastructures/ds_encoding.h"
#include "runner/script/random.h"

#include <algorithm>
#include <cmath>

bool CDS_Grid::valid_size(int64_t width, int64_t height) {
    // Dividing keeps the test from overflowing; a width of 0 admits any nonnegative height.
    return width >= 0 && height >= 0 && (width == 0 || height <= kMaxGridCells / width);
}

CDS_Grid::CDS_Grid(int32_t width, int32_t height)
    : m_width(width), m_height(height), m_cells(size_t(width) * size_t(height)) {}

void CDS_Grid::resize(int32_t width, int32_t height) {
    // New cells start as default values; the old cells that still fit are moved, with each index
    // recomputed from the new height.
    std::vector<RValue> cells(size_t(width) * size_t(height));
    const int32_t w = std::min(width, m_width), h = std::min(height, m_height);
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y)
            cells[size_t(x) * size_t(height) + size_t(y)] = std::move(at(x, y));
    m_cells = std::move(cells);
    m_width = width;
    m_height = height;
}

void CDS_Grid::fill(const RValue& v) {
    std::fill(m_cells.begin(), m_cells.end(), v);
}

void CDS_Grid::shuffle() {
    const uint32_t w = uint32_t(m_width), h = uint32_t(m_height);
    // Eight random swaps per cell; an empty grid draws nothing.
    for (uint64_t k = 0; k < uint64_t(w) * h * 8; ++k) {
        const uint32_t x1 = random_draw_integer(w), x2 = random_draw_integer(w);
        const uint32_t y1 = random_draw_integer(h), y2 = random_draw_integer(h);
        std::swap(at(int32_t(x1), int32_t(y1)), at(int32_t(x2), int32_t(y2)));
    }
}

void CDS_Grid::write(CStream& s) const {
    s.write_int(kGridCode);
    s.write_int(m_width);
    s.write_int(m_height);
    ds_write_values(s, m_cells);
}

bool CDS_Grid::read(CStream& s) {
    if (s.read_int() != kGridCode) return false;
    const int32_t width = s.read_int();
    const int32_t height = s.read_int();
    // The stream must also hold the smallest encoding for every cell, so a damaged size is refused
    // before anything is allocated.
    if (!valid_size(width, height) ||
        size_t(width) * size_t(height) > s.remaining() / kMinValueBytes)
        throw StreamError("impossible grid size");
    m_cells = ds_read_values(s, width * height);
    // The grid changes only after every cell has been read, so a throw leaves it as it was.
    m_width = width;
    m_height = height;
    return true;
}

void ds_combine(RValue& cell, const RValue& v, GridOp op) {
    const bool reals = cell.is_real() && v.is_real();
    switch (op) {
    case GridOp::set:
        cell = v;
        break;
    case GridOp::add:
        if (reals)
            cell.set_real(cell.real() + v.real());
        else if (cell.is_string() && v.is_string())
            cell.str_mut() += v.str();
        else
            cell = v;
        break;
    case GridOp::multiply:
        // A string on either side leaves the cell unchanged.
        if (reals) cell.set_real(cell.real() * v.real());
        break;
    }
}

RGridArea RGridArea::rectangle(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    RGridArea a;
    // A rectangle lying wholly outside ends with x1 > x2 or y1 > y2, so it visits nothing.
    a.x1 = std::max(std::min(x1, x2), 0);
    a.x2 = std::min(std::max(x1, x2), g.width() - 1);
    a.y1 = std::max(std::min(y1, y2), 0);
    a.y2 = std::min(std::max(y1, y2), g.height() - 1);
    return a;
}

RGridArea RGridArea::circle(const CDS_Grid& g, double xm, double ym, double r) {
    RGridArea a;
    a.disk = true;
    a.xm = xm;
    a.ym = ym;
    a.r = r;
    const double left = std::floor(xm - r), right = std::ceil(xm + r);
    const double top = std::floor(ym - r), bottom = std::ceil(ym + r);
    if (!(left <= right && top <= bottom)) return a; // a negative or NaN radius
    // A disk wholly off one side comes out empty: xm = -10, r = 2 on a 5-wide grid gives x1 = 0,
    // x2 = -1.
    a.x1 = int32_t(std::clamp(left, 0.0, double(g.width())));
    a.x2 = int32_t(std::clamp(right, -1.0, double(g.width()) - 1));
    a.y1 = int32_t(std::clamp(top, 0.0, double(g.height())));
    a.y2 = int32_t(std::clamp(bottom, -1.0, double(g.height()) - 1));
    return a;
}

RGridStats ds_grid_stats(const CDS_Grid& g, const RGridArea& area) {
    RGridStats st;
    area.visit([&](int32_t x, int32_t y) {
        const RValue& c = g.at(x, y);
        if (!c.is_real()) return true;
        const double v = c.real();
        st.sum += v;
        // The first real cell sets max and min, so that cells beyond the start values count.
        st.max = st.reals == 0 ? v : std::max(st.max, v);
        st.min = st.reals == 0 ? v : std::min(st.min, v);
        ++st.reals;
        return true;
    });
    return st;
}

void ds_grid_combine_region(CDS_Grid& dest, const CDS_Grid& source, int32_t x1, int32_t y1,
                            int32_t x2, int32_t y2, int32_t xpos, int32_t ypos, GridOp op) {
    // Work in 64 bits: positions far outside the grids must not overflow.
    int64_t left = std::max(std::min(x1, x2), 0),
            right = std::min(std::max(x1, x2), source.width() - 1);
    int64_t top = std::max(std::min(y1, y2), 0),
            bottom = std::min(std::max(y1, y2), source.height() - 1);
    int64_t px = xpos, py = ypos;
    if (px < 0) {
        left -= px;
        px = 0;
    }
    if (py < 0) {
        top -= py;
        py = 0;
    }
    // With xpos = -2, source columns 0..9 into a 5-wide grid start at column 2 and are cut at
    // column 6.
    right = std::min(right, left + dest.width() - 1 - px);
    bottom = std::min(bottom, top + dest.height() - 1 - py);
    if (left > right || top > bottom) return;

    // When source and destination overlap, read each source cell before it is overwritten.
    const bool leftwards = left < px, upwards = top < py;
    for (int64_t i = 0; i <= right - left; ++i) {
        const int64_t x = leftwards ? right - i : left + i;
        for (int64_t j = 0; j <= bottom - top; ++j) {
            const int64_t y = upwards ? bottom - j : top + j;
            // The value is copied first, since within one grid the destination cell can be this
            // very source cell.
            const RValue v = source.at(int32_t(x), int32_t(y));
            ds_combine(dest.at(int32_t(px + x - left), int32_t(py + y - top)), v, op);
        }
    }
}
