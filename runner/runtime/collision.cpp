#include "runner/runtime/collision.h"

#include "runner/resources/event_kinds.h"
#include "runner/resources/object.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/instance_lists.h"
#include "runner/runtime/instance_search.h"
#include "runner/runtime/runtime_state.h"
#include "runner/runtime/step_loop.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/variables.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// To the nearest integer, halves to even, kept as a real so that no value can overflow.
double nearest(double v) {
    return round_half_even(v);
}

// How one instance's collision mask is read: room pixels are mapped to sprite pixels through
// its rounded position, origin, scales and angle.
struct RMaskView {
    const CMask* mask = nullptr; // null: the sprite has no mask data, every pixel is set
    double x = 0, y = 0;         // rounded position
    double ox = 0, oy = 0;
    double xscale = 1, yscale = 1;
    double cos = 1, sin = 0;
    double width = 0, height = 0;
    bool rotated = false;
    bool direct = false; // neither scaled nor rotated
};

// The view of the instance's collision sprite; false when the sprite is missing or has no
// sub-images.
bool make_view(const CInstance& inst, RMaskView& v) {
    const CSprite* spr = sprite_get(inst.collision_sprite());
    if (!spr || spr->count() == 0) return false;
    const double count = spr->count();
    double sub = std::fmod(std::floor(inst.m_image_index), count);
    if (sub < 0) sub += count;
    if (!(sub >= 0 && sub < count)) sub = 0; // NaN or infinite image_index
    const size_t index = static_cast<size_t>(sub);
    v.mask = spr->m_mask_present && index < spr->m_masks.size() ? &spr->m_masks[index] : nullptr;
    v.x = nearest(inst.m_x);
    v.y = nearest(inst.m_y);
    v.ox = spr->m_xorigin;
    v.oy = spr->m_yorigin;
    v.xscale = inst.m_image_xscale;
    v.yscale = inst.m_image_yscale;
    v.width = spr->m_width;
    v.height = spr->m_height;
    v.rotated = inst.m_image_angle != 0;
    v.direct = !v.rotated && v.xscale == 1 && v.yscale == 1;
    if (v.rotated) {
        const double r = inst.m_image_angle * kPi / 180.0;
        v.cos = std::cos(r);
        v.sin = std::sin(r);
    }
    return true;
}

// Whether the room pixel (px, py) is set in the view. The line test asks for the rotated
// mapping even without rotation, since it samples real positions on the line.
bool pixel_set(const RMaskView& v, double px, double py, bool force_rotated = false) {
    const double dx = px - v.x, dy = py - v.y;
    double u, w;
    if (v.rotated || force_rotated) {
        u = std::floor((dx * v.cos - dy * v.sin) / v.xscale + v.ox);
        w = std::floor((dx * v.sin + dy * v.cos) / v.yscale + v.oy);
    } else if (v.direct) {
        u = dx + v.ox;
        w = dy + v.oy;
    } else {
        u = std::floor(dx / v.xscale + v.ox);
        w = std::floor(dy / v.yscale + v.oy);
    }
    if (!(u >= 0 && u < v.width && w >= 0 && w < v.height)) return false;
    return !v.mask || v.mask->at(static_cast<int>(u), static_cast<int>(w));
}

// After the boxes met: whether pixels must decide (the view is then filled), else the answer.
enum class Stage { miss, hit, pixels };
Stage precise_stage(const CInstance& inst, bool precise, RMaskView& v) {
    if (!precise || !inst.precise()) return Stage::hit;
    if (!make_view(inst, v)) return Stage::miss;
    return v.mask ? Stage::pixels : Stage::hit;
}

// The box test of the rectangle test, on an ordered real rectangle.
bool box_meets(const CInstance& i, double left, double top, double right, double bottom) {
    const RInstanceBox& box = i.bbox();
    return left < box.right + 1.0 && right >= box.left && top < box.bottom + 1.0 &&
           bottom >= box.top;
}

// A rectangle of room pixels, edges included; empty when right < left or bottom < top.
struct RPixelRect {
    double left, top, right, bottom;
};

// The room pixels of the instance's box that lie in the rectangle.
RPixelRect clip_to_box(const CInstance& i, RPixelRect r) {
    const RInstanceBox& box = i.bbox();
    return {std::max<double>(r.left, box.left), std::max<double>(r.top, box.top),
            std::min<double>(r.right, box.right), std::min<double>(r.bottom, box.bottom)};
}

// Visits the pixels column by column; true at the first for which `set` holds.
template <class Set> bool any_pixel(const RPixelRect& r, Set set) {
    for (double x = r.left; x <= r.right; ++x)
        for (double y = r.top; y <= r.bottom; ++y)
            if (set(x, y)) return true;
    return false;
}

// Without rotation a room column maps to one sprite column whatever the row, and a row to one
// sprite row: the mapping of pixel_set, split in two.
double column_of(const RMaskView& v, double px) {
    return v.direct ? px - v.x + v.ox : std::floor((px - v.x) / v.xscale + v.ox);
}
double row_of(const RMaskView& v, double py) {
    return v.direct ? py - v.y + v.oy : std::floor((py - v.y) / v.yscale + v.oy);
}

// The last position in [from, last] whose key equals that of `from`. Keys change monotonically
// (a run never comes back), so a galloping search finds the end of the run.
template <class Key> double run_end(double from, double last, Key key) {
    const auto first = key(from);
    double same = from, step = 1;
    while (same + step <= last && key(same + step) == first) {
        same += step;
        step *= 2;
    }
    double differs = std::min(same + step, last + 1);
    while (differs - same > 1) {
        const double mid = std::floor((same + differs) / 2);
        (key(mid) == first ? same : differs) = mid;
    }
    return same;
}

// As any_pixel when `set` depends on the column only through column_key and on the row only
// through row_key: one pixel per run of equal keys is looked at. Scaled-up sprites then cost
// their own size, not the size of their box in the room.
template <class ColumnKey, class RowKey, class Set>
bool any_pixel_by_runs(const RPixelRect& r, ColumnKey column_key, RowKey row_key, Set set) {
    for (double x = r.left; x <= r.right; x = run_end(x, r.right, column_key) + 1)
        for (double y = r.top; y <= r.bottom; y = run_end(y, r.bottom, row_key) + 1)
            if (set(x, y)) return true;
    return false;
}

RPixelRect rounded(double left, double top, double right, double bottom) {
    return {nearest(left), nearest(top), nearest(right), nearest(bottom)};
}

// Runs fn with self moved to (x, y) (its box recomputed), then puts self back.
template <class Fn> CInstance* with_self_at(CInstance& self, double x, double y, Fn fn) {
    const double old_x = self.m_x, old_y = self.m_y;
    self.set_position(x, y);
    CInstance* found = fn();
    self.set_position(old_x, old_y);
    return found;
}

} // namespace

// --- the shape tests ---

bool collide_point(const CInstance& inst, double x, double y, bool precise) {
    if (inst.m_destroyed) return false;
    const RInstanceBox& box = inst.bbox();
    if (!(box.left <= x && x < box.right + 1.0 && box.top <= y && y < box.bottom + 1.0))
        return false;
    RMaskView v;
    const Stage s = precise_stage(inst, precise, v);
    if (s != Stage::pixels) return s == Stage::hit;
    return pixel_set(v, nearest(x), nearest(y));
}

bool collide_rectangle(const CInstance& inst, double x1, double y1, double x2, double y2,
                       bool precise) {
    if (inst.m_destroyed) return false;
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (!box_meets(inst, left, top, right, bottom)) return false;
    RMaskView v;
    const Stage s = precise_stage(inst, precise, v);
    if (s != Stage::pixels) return s == Stage::hit;
    const RPixelRect r = clip_to_box(inst, rounded(left, top, right, bottom));
    auto set = [&v](double x, double y) { return pixel_set(v, x, y); };
    if (v.rotated || v.direct) return any_pixel(r, set);
    return any_pixel_by_runs(
        r, [&v](double x) { return column_of(v, x); }, [&v](double y) { return row_of(v, y); },
        set);
}

bool collide_ellipse(const CInstance& inst, double x1, double y1, double x2, double y2,
                     bool precise) {
    if (inst.m_destroyed) return false;
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (!box_meets(inst, left, top, right, bottom)) return false;
    const RPixelRect r = rounded(left, top, right, bottom);
    // A flat ellipse is its rectangle.
    if (r.left == r.right || r.top == r.bottom)
        return collide_rectangle(inst, x1, y1, x2, y2, precise);
    const double ecx = (r.left + r.right) / 2, ecy = (r.top + r.bottom) / 2;
    const double erx = (r.right - r.left) / 2, ery = (r.bottom - r.top) / 2;
    auto inside = [&](double p, double q) {
        const double a = (p - ecx) / erx, b = (q - ecy) / ery;
        return a * a + b * b <= 1;
    };
    // Beside the box in both directions, the ellipse reaches the box only through a corner.
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const RInstanceBox& box = inst.bbox();
    const bool facing = (cx >= box.left && cx <= box.right) || (cy >= box.top && cy <= box.bottom);
    if (!facing && !inside(box.left, box.top) && !inside(box.right, box.top) &&
        !inside(box.left, box.bottom) && !inside(box.right, box.bottom))
        return false;
    RMaskView v;
    const Stage s = precise_stage(inst, precise, v);
    if (s != Stage::pixels) return s == Stage::hit;
    return any_pixel(clip_to_box(inst, r),
                     [&](double x, double y) { return inside(x, y) && pixel_set(v, x, y); });
}

bool collide_line(const CInstance& inst, double x1, double y1, double x2, double y2, bool precise) {
    if (inst.m_destroyed) return false;
    if (!box_meets(inst, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)))
        return false;
    // Clip the segment to the columns of the box. The box test guarantees x1 < x2 wherever
    // a clip divides by their difference.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const RInstanceBox& box = inst.bbox();
    const double box_left = box.left, box_end = box.right + 1.0;
    if (x1 < box_left) {
        y1 += (box_left - x1) * (y2 - y1) / (x2 - x1);
        x1 = box_left;
    }
    if (x2 > box_end) {
        y2 += (box_end - x2) * (y2 - y1) / (x2 - x1);
        x2 = box_end;
    }
    if ((y1 < box.top && y2 < box.top) || (y1 >= box.bottom + 1.0 && y2 >= box.bottom + 1.0))
        return false;
    RMaskView v;
    const Stage s = precise_stage(inst, precise, v);
    if (s != Stage::pixels) return s == Stage::hit;
    x1 = nearest(x1), y1 = nearest(y1), x2 = nearest(x2), y2 = nearest(y2);
    if (x1 == x2 || y1 == y2)
        return any_pixel(clip_to_box(inst, {x1, std::min(y1, y2), x2, std::max(y1, y2)}),
                         [&v](double x, double y) { return pixel_set(v, x, y); });
    // Step along the longer axis, one sample per integer row or column.
    if (std::fabs(x2 - x1) < std::fabs(y2 - y1)) {
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const double last = std::min<double>(box.bottom, y2);
        for (double y = std::max<double>(box.top, y1); y <= last; ++y)
            if (pixel_set(v, x1 + (y - y1) * (x2 - x1) / (y2 - y1), y, true)) return true;
    } else {
        const double last = std::min<double>(box.right, x2);
        for (double x = std::max<double>(box.left, x1); x <= last; ++x)
            if (pixel_set(v, x, y1 + (x - x1) * (y2 - y1) / (x2 - x1), true)) return true;
    }
    return false;
}

bool collide_instance(const CInstance& a, const CInstance& b, bool precise) {
    if (&a == &b || a.m_destroyed || b.m_destroyed) return false;
    // 64-bit sums: a box edge may sit at the end of the 32-bit range.
    const RInstanceBox &ab = a.bbox(), &bb = b.bbox();
    if (!(int64_t(ab.right) + 1 > bb.left && int64_t(bb.right) + 1 > ab.left &&
          int64_t(ab.bottom) + 1 > bb.top && int64_t(bb.bottom) + 1 > ab.top))
        return false;
    if (!precise || (!a.precise() && !b.precise())) return true;
    RMaskView va, vb;
    if (!make_view(a, va) || !make_view(b, vb)) return false;
    const RPixelRect overlap =
        clip_to_box(a, {double(bb.left), double(bb.top), double(bb.right), double(bb.bottom)});
    auto set = [&](double x, double y) { return pixel_set(va, x, y) && pixel_set(vb, x, y); };
    if (va.rotated || vb.rotated || (va.direct && vb.direct)) return any_pixel(overlap, set);
    return any_pixel_by_runs(
        overlap, [&](double x) { return std::pair(column_of(va, x), column_of(vb, x)); },
        [&](double y) { return std::pair(row_of(va, y), row_of(vb, y)); }, set);
}

// --- place queries ---

bool place_free(CInstance& self, double x, double y) {
    return !with_self_at(self, x, y, [&self] {
        return find_in_target(kTargetAll, [&self](CInstance* i) {
            return i->m_solid && collide_instance(self, *i, true);
        });
    });
}

bool place_empty(CInstance& self, double x, double y) {
    return !instance_place(self, x, y, kTargetAll);
}

bool place_meeting(CInstance& self, double x, double y, int32_t obj) {
    if (obj == kTargetSelf) obj = self.m_id;
    return instance_place(self, x, y, obj) != nullptr;
}

CInstance* instance_place(CInstance& self, double x, double y, int32_t obj) {
    return with_self_at(self, x, y, [&] {
        return find_in_target(obj,
                              [&self](CInstance* i) { return collide_instance(self, *i, true); });
    });
}

// --- the collision events of the step ---

namespace {

// Candidates for the collision events: the instances of one per-object list entered in the
// cells of a grid that their boxes cover, so that an instance only meets those in the cells
// its own box covers. Cells are hashed into buckets; boxes covering many cells are kept in one
// list that every query returns. An entry keeps the box it was entered with, so a query reads
// no instance but the asking one.
//
// The buckets are one flat array in bucket order (built afresh for every pair of objects):
// with thousands of instances a table of separate small lists is scattered over the heap, and
// its cache misses, not the comparisons, set the time. An entry whose box changes after the
// build is entered again in a small table of moved entries; its old places stay and are
// passed over, since a query compares the entry's present box. While the grid is in use the
// runtime logs every instance whose box is recomputed, so a refresh after an event looks at
// only those (and the instances appended since), not the whole list.
class CCandidateGrid {
  public:
    void build(const std::vector<CInstance*>& list) {
        m_rebuilds = runtime_state().list_rebuilds;
        m_positions.clear();
        enter_all(list);
        RBoxChangeLog& log = runtime_state().box_changes;
        log.changed.clear();
        log.watching = true;
    }

    // Ends the logging of box changes that build started.
    static void finish() {
        RBoxChangeLog& log = runtime_state().box_changes;
        log.watching = false;
        log.changed.clear();
    }

    // Brings the grid up to date with the list after an event. Between two rebuilds of the
    // lists a list only grows at its end, so the logged instances and the new tail are all
    // that can differ; after a rebuild the grid is built again.
    void refresh(const std::vector<CInstance*>& list) {
        RBoxChangeLog& log = runtime_state().box_changes;
        if (m_rebuilds != runtime_state().list_rebuilds || list.size() < m_entries.size()) {
            m_rebuilds = runtime_state().list_rebuilds;
            m_positions.clear();
            enter_all(list);
        } else {
            if (!log.changed.empty() && m_positions.empty())
                for (size_t k = 0; k < m_entries.size(); ++k)
                    m_positions.emplace(m_entries[k].inst, uint32_t(k));
            for (const CInstance* changed : log.changed)
                if (auto at = m_positions.find(changed); at != m_positions.end())
                    update(at->second, list);
            const size_t old_size = m_entries.size();
            grow_to(list.size());
            for (size_t k = old_size; k < list.size(); ++k) {
                update(k, list);
                if (!m_positions.empty()) m_positions.emplace(list[k], uint32_t(k));
            }
        }
        log.changed.clear();
    }

    // The positions in [from, to) of the entries whose box may meet the instance's box, in
    // increasing order. The entries' boxes are those of their instances (the grid is refreshed
    // after every event), so entries whose box lies apart are left out here, without reading
    // their instances: with many instances those reads are what costs.
    void query(const CInstance& inst, size_t from, size_t to, std::vector<uint32_t>& out) {
        out.clear();
        to = std::min(to, m_entries.size());
        if (++m_query == 0) { // the stamps wrapped: forget them all
            std::fill(m_stamp.begin(), m_stamp.end(), 0);
            m_query = 1;
        }
        const RBox box = box_of(inst);
        auto take = [&](uint32_t k) {
            if (k >= from && k < to && m_stamp[k] != m_query) {
                m_stamp[k] = m_query;
                if (boxes_meet(box, m_entries[k].box)) out.push_back(k);
            }
        };
        const RCells c = cells_of(box);
        if (c.count() > int64_t(m_mask + 1)) {
            for (size_t k = from; k < to; ++k)
                out.push_back(uint32_t(k));
            return;
        }
        for (int64_t y = c.top; y <= c.bottom; ++y)
            for (int64_t x = c.left; x <= c.right; ++x) {
                const size_t b = bucket(x, y);
                for (uint32_t i = m_start[b]; i < m_start[b + 1]; ++i)
                    take(m_cells[i]);
                if (m_moved.empty()) continue;
                if (auto moved = m_moved.find(uint32_t(b)); moved != m_moved.end())
                    for (uint32_t k : moved->second)
                        take(k);
            }
        for (uint32_t k : m_big)
            take(k);
        std::sort(out.begin(), out.end());
    }

  private:
    void grow_to(size_t size) {
        m_entries.resize(size);
        m_stamp.resize(size, 0);
    }

    // Enters entry k again when it no longer holds list[k] with the box list[k] has now.
    void update(size_t k, const std::vector<CInstance*>& list) {
        REntry& e = m_entries[k];
        const CInstance* inst = list[k];
        const RBox box = box_of(*inst);
        if (e.inst == inst && e.box == box) return;
        e.inst = inst;
        e.box = box;
        const RCells c = cells_of(box);
        if (c.count() > kMaxCellsPerEntry) return m_big.push_back(uint32_t(k));
        for (int64_t y = c.top; y <= c.bottom; ++y)
            for (int64_t x = c.left; x <= c.right; ++x)
                m_moved[uint32_t(bucket(x, y))].push_back(uint32_t(k));
    }

    // Every entry from the list, each instance read once: boxes first, then the cell size
    // from them, then the flat buckets by counting.
    void enter_all(const std::vector<CInstance*>& list) {
        m_big.clear();
        m_moved.clear();
        grow_to(list.size());
        for (size_t k = 0; k < list.size(); ++k)
            m_entries[k] = {list[k], box_of(*list[k])};
        choose_cells();
        m_start.assign(m_mask + 2, 0);
        for_each_cell_of_small_entries([this](size_t b, uint32_t) { ++m_start[b + 1]; });
        for (size_t b = 1; b < m_start.size(); ++b)
            m_start[b] += m_start[b - 1];
        m_cells.resize(m_start.back());
        m_fill.assign(m_start.begin(), m_start.end() - 1);
        for_each_cell_of_small_entries([this](size_t b, uint32_t k) { m_cells[m_fill[b]++] = k; });
        for (size_t k = 0; k < m_entries.size(); ++k)
            if (cells_of(m_entries[k].box).count() > kMaxCellsPerEntry)
                m_big.push_back(uint32_t(k));
    }

    template <typename F> void for_each_cell_of_small_entries(F visit) const {
        for (size_t k = 0; k < m_entries.size(); ++k) {
            const RCells c = cells_of(m_entries[k].box);
            if (c.count() > kMaxCellsPerEntry) continue;
            for (int64_t y = c.top; y <= c.bottom; ++y)
                for (int64_t x = c.left; x <= c.right; ++x)
                    visit(bucket(x, y), uint32_t(k));
        }
    }

    // A box with its edges in order (a loaded game may hold them reversed).
    struct RBox {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const RBox&) const = default;
    };
    struct REntry {
        const CInstance* inst = nullptr;
        RBox box;
    };
    struct RCells {
        int64_t left, top, right, bottom;
        int64_t count() const { return (right - left + 1) * (bottom - top + 1); }
    };
    // An entry covering more cells than this goes to the list of big boxes.
    static constexpr int64_t kMaxCellsPerEntry = 16;

    // The test of collide_instance on ordered boxes: it holds for every pair that test
    // accepts, reversed edges included.
    static bool boxes_meet(const RBox& a, const RBox& b) {
        return int64_t(a.right) + 1 > b.left && int64_t(b.right) + 1 > a.left &&
               int64_t(a.bottom) + 1 > b.top && int64_t(b.bottom) + 1 > a.top;
    }
    static RBox box_of(const CInstance& i) {
        const RInstanceBox& b = i.bbox();
        return {std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
                std::max(b.top, b.bottom)};
    }
    RCells cells_of(const RBox& b) const {
        return {b.left >> m_shift, b.top >> m_shift, b.right >> m_shift, b.bottom >> m_shift};
    }
    size_t bucket(int64_t x, int64_t y) const {
        uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
        return (h ^ (h >> 15)) & m_mask;
    }

    // Cells about as large as the average box, and about two buckets per entry.
    void choose_cells() {
        double extent = 0;
        for (const REntry& e : m_entries) {
            const RBox& b = e.box;
            extent += std::min<double>(
                std::max<double>(double(b.right) - b.left, double(b.bottom) - b.top) + 1, 1 << 16);
        }
        const double average = m_entries.empty() ? 1 : extent / double(m_entries.size());
        m_shift = 3;
        while (m_shift < 16 && double(1 << m_shift) < average)
            ++m_shift;
        size_t buckets = 16;
        while (buckets < 2 * m_entries.size())
            buckets *= 2;
        m_mask = buckets - 1;
    }

    int m_shift = 5;
    size_t m_mask = 0; // bucket count - 1 (a power of two)
    std::vector<REntry> m_entries;
    std::vector<uint32_t> m_start; // bucket b holds m_cells[m_start[b] .. m_start[b + 1])
    std::vector<uint32_t> m_cells; // entry positions, bucket after bucket
    std::vector<uint32_t> m_fill;  // while building: the next free place of each bucket
    std::unordered_map<uint32_t, std::vector<uint32_t>> m_moved; // bucket -> entries moved in
    std::vector<uint32_t> m_big;
    std::vector<uint32_t> m_stamp; // per entry: the last query that returned it
    uint32_t m_query = 0;
    uint64_t m_rebuilds = 0; // the count of list rebuilds the entries were made under
    // Instance -> entry, filled when a logged change first needs it.
    std::unordered_map<const CInstance*, uint32_t> m_positions;
};

const std::vector<CInstance*>& list_of(int object) {
    return instance_lists().objects_of(object);
}

void put_back(CInstance* i) {
    i->set_position(i->m_xprevious, i->m_yprevious);
    i->set_path_position(i->m_path_positionprevious);
}

void move_on(CInstance* i) {
    if (step_hooks().advance_path) step_hooks().advance_path(i); // an end of path is ignored here
    i->set_position(i->m_x + i->m_hspeed, i->m_y + i->m_vspeed);
}

// One colliding pair: put back when solid, both events, and a second try at the move.
void collide(CInstance* a, CInstance* b) {
    if (a->m_solid || b->m_solid) {
        put_back(a);
        put_back(b);
    }
    // An instance destroyed by an earlier event sees no further event.
    if (!a->m_destroyed) perform_event(a, b, ev_collision, b->m_object_index);
    if (!b->m_destroyed) perform_event(b, a, ev_collision, a->m_object_index);
    if (!a->m_solid && !b->m_solid) return;
    move_on(a);
    move_on(b);
    if (collide_instance(*a, *b, true)) {
        put_back(a);
        put_back(b);
    }
}

// Every instance of `object` against every instance of `other`, in list order.
void collide_pair_plainly(int object, int other) {
    const size_t count = list_of(object).size();
    for (size_t ai = 0; ai < count && ai < list_of(object).size(); ++ai) {
        CInstance* a = list_of(object)[ai];
        if (a->m_destroyed) continue;
        const size_t others = list_of(other).size();
        for (size_t k = 0; k < others && k < list_of(other).size(); ++k) {
            CInstance* b = list_of(other)[k];
            if (collide_instance(*a, *b, true)) collide(a, b);
        }
    }
}

// The same order as collide_pair_plainly, visiting only the grid's candidates. Events may
// move, create or remove any instance, so after each collision the grid is refreshed and the
// candidates of `a` beyond the last one visited are asked for again.
void collide_pair_by_grid(int object, int other) {
    static CCandidateGrid grid;
    static std::vector<uint32_t> candidates;
    grid.build(list_of(other));
    const size_t count = list_of(object).size();
    for (size_t ai = 0; ai < count && ai < list_of(object).size(); ++ai) {
        CInstance* a = list_of(object)[ai];
        if (a->m_destroyed) continue;
        const size_t others = list_of(other).size();
        size_t next = 0;
        bool collided = true;
        while (collided && !a->m_destroyed) {
            collided = false;
            grid.query(*a, next, others, candidates);
            for (uint32_t k : candidates) {
                if (k >= list_of(other).size()) break;
                next = k + 1;
                CInstance* b = list_of(other)[k];
                if (!collide_instance(*a, *b, true)) continue;
                collide(a, b);
                grid.refresh(list_of(other));
                collided = true;
                break;
            }
        }
    }
    CCandidateGrid::finish();
}

} // namespace

void handle_collision_events(bool use_grid) {
    // The pair table is read afresh each time: an event may rebuild it.
    for (size_t p = 0; p < collision_pairs().size(); ++p) {
        const RCollisionPair pair = collision_pairs()[p];
        if (list_of(pair.object).empty() || list_of(pair.other).empty()) continue;
        if (use_grid)
            collide_pair_by_grid(pair.object, pair.other);
        else
            collide_pair_plainly(pair.object, pair.other);
    }
}
