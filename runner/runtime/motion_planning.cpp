#include "runner/runtime/motion_planning.h"

#include "runner/datastructures/builtins_data_structures.h"
#include "runner/graphics/drawing.h"
#include "runner/resources/path.h"
#include "runner/runtime/collision.h"
#include "runner/runtime/instance_search.h"
#include "runner/runtime/runtime_state.h"
#include "runner/script/error_reporting.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The speed factor of every point of a potential route.
constexpr double kRouteSpeed = 100;
// A potential route of more points than this is given up as not found: a tiny step size with a
// large factor would otherwise keep the game busy for hours and fill the memory.
constexpr size_t kPotentialPathMaxPoints = 100000;
// Colours of mp_grid_draw (0xBBGGRR).
constexpr int32_t kForbiddenColor = 255;
constexpr int32_t kFreeColor = 32768;

RPotentialSettings& settings() {
    return motion_planning_state().potential;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

double reduced(double degrees) {
    return degrees - 360 * std::floor(degrees / 360);
}

// The turn from one direction to another the short way round, in degrees (0 to 180).
double turn_between(double from, double to) {
    const double d = std::fabs(reduced(from) - reduced(to));
    return d > 180 ? 360 - d : d;
}

// Takes a step of s in direction dir when the turn is allowed and the way is free one step and
// `ahead` steps away.
bool try_direction(CInstance& self, double dir, double s, RFreeTest free) {
    const RPotentialSettings& p = settings();
    if (turn_between(self.m_direction, dir) > p.maxrot) return false;
    const double dx = std::cos(radians(dir)) * s, dy = -std::sin(radians(dir)) * s;
    if (!free(self, self.m_x + dx * p.ahead, self.m_y + dy * p.ahead)) return false;
    const double x = self.m_x + dx, y = self.m_y + dy;
    if (!free(self, x, y)) return false;
    self.set_direction(dir);
    self.set_position(x, y);
    return true;
}

// Tries the directions nearest to d first, alternating below and above it.
bool step_nearest_direction(CInstance& self, double d, double s, RFreeTest free) {
    const double rotstep = settings().rotstep;
    if (try_direction(self, d, s, free)) return true;
    for (double a = rotstep; a < 180; a += rotstep)
        if (try_direction(self, d - a, s, free) || try_direction(self, d + a, s, free)) return true;
    return false;
}

// Steps without moving after which the instance counts as stuck: turning on the spot by maxrot
// each time, it has then faced every direction it could take.
int stuck_limit() {
    const RPotentialSettings& p = settings();
    return p.onspot ? int(std::ceil(360 / p.maxrot)) + 1 : 1;
}

} // namespace

void mp_potential_settings(double maxrot, double rotstep, double ahead, bool onspot) {
    // NaN is raised to 1 too, so that the angle loop always advances.
    const auto at_least_one = [](double v) { return v >= 1 ? v : 1; };
    settings() = {at_least_one(maxrot), at_least_one(rotstep), at_least_one(ahead), onspot};
}

bool mp_potential_step(CInstance& self, double gx, double gy, double stepsize, RFreeTest free) {
    if (self.m_x == gx && self.m_y == gy) return true;
    const double dx = gx - self.m_x, dy = gy - self.m_y;
    if (std::hypot(dx, dy) <= stepsize) {
        if (free(self, gx, gy)) {
            self.set_direction(direction_of(dx, dy));
            self.set_position(gx, gy);
        }
        return true;
    }
    if (!step_nearest_direction(self, direction_of(dx, dy), stepsize, free) && settings().onspot)
        self.set_direction(self.m_direction + settings().maxrot);
    return false;
}

bool mp_potential_path(CInstance& self, int32_t path, double gx, double gy, double stepsize,
                       double factor, RFreeTest free) {
    CPath* p = path_get(path);
    if (!p || !(factor >= 1) || !(stepsize > 0)) return false;
    const double x0 = self.m_x, y0 = self.m_y, dir0 = self.m_direction;
    const double allowed = factor * std::hypot(gx - x0, gy - y0);
    std::vector<RPathPoint> points{{x0, y0, kRouteSpeed}};
    double length = 0;
    bool found = false;
    for (int still = 0; points.size() < kPotentialPathMaxPoints && still < stuck_limit();) {
        const double x = self.m_x, y = self.m_y;
        if (mp_potential_step(self, gx, gy, stepsize, free)) {
            found = true;
            break;
        }
        points.push_back({self.m_x, self.m_y, kRouteSpeed});
        length += std::hypot(self.m_x - x, self.m_y - y);
        if (length > allowed) break;
        still = self.m_x == x && self.m_y == y ? still + 1 : 0;
    }
    if (found) points.push_back({gx, gy, kRouteSpeed});
    fill_straight_open(*p, points);
    self.set_position(x0, y0);
    self.set_direction(dir0);
    return found;
}

int32_t mp_grid_create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cell_width,
                       int32_t cell_height) {
    if (columns < 0 || rows < 0 || int64_t(columns) * rows > kMaxMotionGridCells) {
        action_error(kBadGridSize, false);
        return -1;
    }
    auto& grids = motion_planning_state().grids;
    auto slot = std::find_if(grids.begin(), grids.end(), [](const auto& g) { return !g; });
    if (slot == grids.end()) slot = grids.insert(grids.end(), std::nullopt);
    slot->emplace(left, top, columns, rows, cell_width, cell_height);
    return int32_t(slot - grids.begin());
}

void mp_grid_destroy(int32_t id) {
    auto& grids = motion_planning_state().grids;
    if (id >= 0 && size_t(id) < grids.size()) grids[size_t(id)].reset();
}

CMotionGrid* motion_grid(int32_t id) {
    auto& grids = motion_planning_state().grids;
    if (id < 0 || size_t(id) >= grids.size() || !grids[size_t(id)]) return nullptr;
    return &*grids[size_t(id)];
}

void mp_grid_add_instances(CMotionGrid& grid, int32_t target, bool precise) {
    find_in_target(target, [&grid, precise](CInstance* inst) {
        const RInstanceBox& box = inst->bbox();
        const RCellRange r = grid.cells_touched(box.left, box.top, box.right, box.bottom);
        for (int32_t i = r.first_column; i <= r.last_column; ++i)
            for (int32_t j = r.first_row; j <= r.last_row; ++j) {
                if (precise && grid.cell(i, j) != kCellFree) continue;
                const double x = grid.left() + double(i) * grid.cell_width();
                const double y = grid.top() + double(j) * grid.cell_height();
                if (!precise || collide_rectangle(*inst, x, y, x + grid.cell_width() - 1,
                                                  y + grid.cell_height() - 1, true))
                    grid.set_cell(i, j, kCellForbidden);
            }
        return false;
    });
}

bool mp_grid_path(CMotionGrid& grid, int32_t path, double xs, double ys, double xg, double yg,
                  bool diagonal) {
    CPath* p = path_get(path);
    if (!p) {
        action_error("Trying to assign to a non-existing path.", false);
        return false;
    }
    std::vector<RPathPoint> route;
    if (!grid.find_route(xs, ys, xg, yg, diagonal, route)) return false;
    fill_straight_open(*p, route);
    return true;
}

void mp_grid_draw(const CMotionGrid& grid) {
    const double alpha = draw_get_alpha();
    const uint32_t forbidden = vertex_color(kForbiddenColor, alpha);
    const uint32_t free = vertex_color(kFreeColor, alpha);
    for (int32_t i = 0; i < grid.columns(); ++i)
        for (int32_t j = 0; j < grid.rows(); ++j) {
            const double x = grid.left() + double(i) * grid.cell_width();
            const double y = grid.top() + double(j) * grid.cell_height();
            const uint32_t c = grid.cell(i, j) == kCellForbidden ? forbidden : free;
            draw_rectangle(x, y, x + grid.cell_width(), y + grid.cell_height(), c, c, c, c, false);
        }
}
