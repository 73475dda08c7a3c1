#include "runner/runtime/motion.h"

#include "runner/loading/stream.h"
#include "runner/resources/path.h"
#include "runner/resources/room_list.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/collision.h"
#include "runner/script/error_reporting.h"
#include "runner/script/random.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Contact and outside moves without a positive maximum give up after this many unit steps.
constexpr int kDefaultContactSteps = 1000;
// A given maximum is bounded by this many steps (far more than any room is wide), so that one
// call cannot test millions of places and stall the game for minutes.
constexpr int kMaxContactSteps = 100000;
// move_random gives up (the instance stays) after this many places that were not free.
constexpr int kRandomTries = 100;
// The precise bounce looks this many 10-degree turns each way for a free direction: 35 turns
// reach 350 degrees, all the way round but for the direction itself.
constexpr int kBounceTurns = 35;
// A straight route of more points than this is given up as not found. Without a bound a tiny
// step size over a long distance would keep the game busy for hours and fill the memory.
constexpr size_t kLinearPathMaxPoints = 100000;
// The speed factor every control point of a straight route gets.
constexpr double kLinearPathSpeed = 100;

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

struct RRoomSize {
    double width = 0, height = 0;
};
// With no room running the room counts as 0 by 0, as room_width and room_height read.
RRoomSize room_size() {
    const CRoom* room = current_room();
    return room ? RRoomSize{double(room->m_width), double(room->m_height)} : RRoomSize{};
}

// One random coordinate for move_random: lo plus an integer draw over hi - lo, snapped down to
// the grid. A box larger than the room gives a negative range; the draw is then over nothing
// and the coordinate is lo, so the box's left (top) edge lies on the room's edge.
double random_coordinate(int lo, int hi, double snap) {
    const uint32_t range = hi > lo ? uint32_t(int64_t(hi) - lo) : 0;
    double v = lo + double(random_draw_integer(range));
    const int32_t grid = round_to_int(snap);
    if (grid > 0) v = grid * std::floor(v / grid);
    return v;
}

// Places the instance on its path at its path position (clamped by the path), mapped through
// the path origin, orientation and scale. hspeed and vspeed first take the move so that
// direction shows it; the speed is then 0, so the step's own move does nothing.
void place_on_path(CInstance& self, const CPath& path) {
    const RPathPoint start = path.position(0);
    const RPathPoint at = path.position(self.m_path_position);
    const double px = at.x - start.x, py = at.y - start.y;
    const double c = std::cos(radians(self.m_path_orientation));
    const double s = std::sin(radians(self.m_path_orientation));
    const double tx = self.m_path_xstart + (px * c + py * s) * self.m_path_scale;
    const double ty = self.m_path_ystart + (py * c - px * s) * self.m_path_scale;
    self.set_hspeed(tx - self.m_x);
    self.set_vspeed(ty - self.m_y);
    self.set_speed(0);
    self.set_position(tx, ty);
}

// The path's start-to-end offset as the instance lays it out (rotated and scaled).
void path_offset(const CInstance& self, const CPath& path, double& dx, double& dy) {
    const RPathPoint a = path.position(0), b = path.position(1);
    const double px = b.x - a.x, py = b.y - a.y;
    const double c = std::cos(radians(self.m_path_orientation));
    const double s = std::sin(radians(self.m_path_orientation));
    dx = (px * c + py * s) * self.m_path_scale;
    dy = (py * c - px * s) * self.m_path_scale;
}

// What an end of the path does; forward tells which end was reached.
void path_end_reached(CInstance& self, const CPath& path, bool forward) {
    switch (self.m_path_endaction) {
    case kPathEndRestart:
        self.m_path_position += forward ? -1 : 1;
        break;
    case kPathEndContinue: {
        double dx, dy;
        path_offset(self, path, dx, dy);
        const double sign = forward ? 1 : -1;
        self.m_path_xstart += sign * dx;
        self.m_path_ystart += sign * dy;
        self.m_path_position -= sign;
        break;
    }
    case kPathEndReverse:
        self.m_path_position = forward ? 2 - self.m_path_position : -self.m_path_position;
        self.m_path_speed = forward ? -std::fabs(self.m_path_speed) : std::fabs(self.m_path_speed);
        break;
    default: // stop, and any value that is no end action
        self.m_path_position = forward ? 1 : 0;
        self.m_path_index = -1;
        break;
    }
}

// The path the instance follows, when it can be followed at all.
const CPath* followed_path(const CInstance& self) {
    if (self.m_path_index < 0) return nullptr;
    const CPath* path = path_get(self.m_path_index);
    return path && path->length() > 0 ? path : nullptr;
}

} // namespace

double direction_of(double dx, double dy) {
    double d;
    if (dx == 0) {
        d = dy > 0 ? 270 : dy < 0 ? 90 : 0;
    } else {
        double a = std::atan2(dy, dx) * 180.0 / kPi;
        d = a > 0 ? 360 - a : -a;
    }
    double whole = std::nearbyint(d);
    if (std::fabs(d - whole) < 0.0001) d = whole;
    return d - 360.0 * std::floor(d / 360.0);
}

void fill_straight_open(CPath& path, const std::vector<RPathPoint>& points) {
    CStream record;
    record.write_int(kPathRecordVersion);
    record.write_int(kPathStraight);
    record.write_bool(false);
    record.write_int(path.precision());
    record.write_int(int32_t(points.size()));
    for (const RPathPoint& p : points) {
        record.write_real(p.x);
        record.write_real(p.y);
        record.write_real(p.speed);
    }
    record.seek(0);
    path.read(record);
}

bool RFreeTest::operator()(CInstance& self, double x, double y) const {
    switch (kind) {
    case all:
        return place_empty(self, x, y);
    case object:
        return !place_meeting(self, x, y, target);
    default:
        return place_free(self, x, y);
    }
}

void move_towards_point(CInstance& self, double x, double y, double sp) {
    self.set_hspeed(x - self.m_x);
    self.set_vspeed(y - self.m_y);
    self.set_speed(sp);
}

void move_random(CInstance& self, double hsnap, double vsnap) {
    const RRoomSize room = room_size();
    int left = 0, right = int(room.width), top = 0, bottom = int(room.height);
    // The box is only meaningful when the collision sprite exists; without one its edges are
    // the far-away placeholder and would send the instance out of the room.
    if (sprite_exists(self.collision_sprite())) {
        const RInstanceBox& box = self.bbox();
        left = round_to_int(self.m_x - box.left);
        right = round_to_int(self.m_x + room.width - box.right);
        top = round_to_int(self.m_y - box.top);
        bottom = round_to_int(self.m_y + room.height - box.bottom);
    }
    for (int i = 0; i < kRandomTries; ++i) {
        const double x = random_coordinate(left, right, hsnap);
        const double y = random_coordinate(top, bottom, vsnap);
        if (place_free(self, x, y)) {
            self.set_position(x, y);
            return;
        }
    }
}

void move_snap(CInstance& self, double hsnap, double vsnap) {
    double x = self.m_x, y = self.m_y;
    if (hsnap > 0) x = hsnap * round_half_even(x / hsnap);
    if (vsnap > 0) y = vsnap * round_half_even(y / vsnap);
    self.set_position(x, y);
}

bool place_snapped(const CInstance& self, double hsnap, double vsnap) {
    const auto on_grid = [](double v, double snap) {
        return !(snap > 0) || std::fabs(v - snap * round_half_even(v / snap)) < 0.001;
    };
    return on_grid(self.m_x, hsnap) && on_grid(self.m_y, vsnap);
}

// The step limit of the contact and outside moves.
static int contact_steps(double maxdist) {
    return maxdist > 0 ? std::min(round_to_int(maxdist), kMaxContactSteps) : kDefaultContactSteps;
}

void move_contact(CInstance& self, double dir, double maxdist, RFreeTest free) {
    if (!free(self, self.m_x, self.m_y)) return;
    const double c = std::cos(radians(dir)), s = std::sin(radians(dir));
    for (int n = contact_steps(maxdist); n > 0; --n) {
        const double x = self.m_x + c, y = self.m_y - s;
        if (!free(self, x, y)) return;
        self.set_position(x, y);
    }
}

void move_outside(CInstance& self, double dir, double maxdist, RFreeTest free) {
    const double c = std::cos(radians(dir)), s = std::sin(radians(dir));
    for (int n = contact_steps(maxdist); n > 0 && !free(self, self.m_x, self.m_y); --n)
        self.set_position(self.m_x + c, self.m_y - s);
}

// Tries the directions from m in 10-degree turns (turn -10 or +10) until one is free at the
// instance's speed; notes in hit whether any was blocked. The last direction tried.
static double first_free_turn(CInstance& self, double m, double turn, RFreeTest free, bool& hit) {
    double d = m;
    for (int k = 1; k <= kBounceTurns; ++k) {
        d = m + turn * k;
        const double x = self.m_x + std::cos(radians(d)) * self.m_speed;
        const double y = self.m_y - std::sin(radians(d)) * self.m_speed;
        if (free(self, x, y)) break;
        hit = true;
    }
    return d;
}

void move_bounce(CInstance& self, bool precise, RFreeTest free) {
    bool hit = false;
    if (!free(self, self.m_x, self.m_y)) {
        self.set_position(self.m_xprevious, self.m_yprevious);
        hit = true;
    }
    if (precise) {
        const double m = 10 * round_half_even(self.m_direction / 10);
        const double o = first_free_turn(self, m, -10, free, hit);
        const double r = first_free_turn(self, m, 10, free, hit);
        // The blocked arc runs from o to r; its middle is the wall's normal, and the new
        // direction is the old one reflected about it.
        if (hit) self.set_direction(o + r + 180 - m);
        return;
    }
    const double x = self.m_x, y = self.m_y, hs = self.m_hspeed, vs = self.m_vspeed;
    const bool h = free(self, x + hs, y);
    const bool v = free(self, x, y + vs);
    const bool d = free(self, x + hs, y + vs);
    if ((!h && !v) || (h && v && !d)) {
        self.set_hspeed(-hs);
        self.set_vspeed(-vs);
    } else if (!h) {
        self.set_hspeed(-hs);
    } else if (!v) {
        self.set_vspeed(-vs);
    }
}

void move_wrap(CInstance& self, bool hor, bool vert, double margin) {
    const RRoomSize room = room_size();
    const auto wrap = [margin](double v, double size) {
        if (v < -margin) v += size + 2 * margin;
        if (v > size + margin) v -= size + 2 * margin;
        return v;
    };
    double x = self.m_x, y = self.m_y;
    if (hor) x = wrap(x, room.width);
    if (vert) y = wrap(y, room.height);
    self.set_position(x, y);
}

void wrap_when_outside(CInstance& self, bool hor, bool vert) {
    const RRoomSize room = room_size();
    const CSprite* sprite = sprite_get(self.m_sprite_index);
    const double w = sprite ? sprite->m_width * self.m_image_xscale : 0;
    const double h = sprite ? sprite->m_height * self.m_image_yscale : 0;
    const auto wrap = [](double v, double speed, double size, double extent) {
        if (speed < 0 && v < 0) return v + size + extent;
        if (speed > 0 && v >= size) return v - (size + extent);
        return v;
    };
    double x = self.m_x, y = self.m_y;
    if (hor) x = wrap(x, self.m_hspeed, room.width, w);
    if (vert) y = wrap(y, self.m_vspeed, room.height, h);
    self.set_position(x, y);
}

void path_start(CInstance& self, int32_t path, double speed, int32_t endaction, bool absolute) {
    self.m_path_index = path;
    if (path < 0) return;
    const CPath* p = followed_path(self);
    if (!p) {
        self.m_path_index = -1;
        return;
    }
    self.m_path_speed = speed;
    self.m_path_position = self.m_path_positionprevious = speed < 0 ? 1 : 0;
    self.m_path_scale = 1;
    self.m_path_orientation = 0;
    self.m_path_endaction = endaction;
    if (absolute) {
        // The origin is where the path's first point goes: for an absolute path, that point
        // itself, also when the instance starts at the last point to run backwards.
        const RPathPoint at = p->position(self.m_path_position);
        self.set_position(at.x, at.y);
        const RPathPoint first = p->position(0);
        self.m_path_xstart = first.x;
        self.m_path_ystart = first.y;
        return;
    }
    self.m_path_xstart = self.m_x;
    self.m_path_ystart = self.m_y;
}

bool path_advance(CInstance& self) {
    const CPath* path = followed_path(self);
    if (!path || self.m_path_speed == 0) return false;
    const double factor = path->position(self.m_path_position).speed / (self.m_path_scale * 100);
    self.m_path_position += self.m_path_speed * factor / path->length();
    bool ended = false;
    if (self.m_path_position >= 1) {
        path_end_reached(self, *path, true);
        ended = true;
    } else if (!(self.m_path_position > 0)) {
        path_end_reached(self, *path, false);
        ended = true;
    }
    place_on_path(self, *path);
    return ended;
}

bool mp_linear_step(CInstance& self, double gx, double gy, double stepsize, RFreeTest free) {
    if (self.m_x == gx && self.m_y == gy) return true;
    const double dx = gx - self.m_x, dy = gy - self.m_y;
    const double d = std::sqrt(dx * dx + dy * dy);
    const bool reached = !(d > stepsize);
    const double x = reached ? gx : self.m_x + dx * stepsize / d;
    const double y = reached ? gy : self.m_y + dy * stepsize / d;
    if (free(self, x, y)) {
        self.set_direction(direction_of(x - self.m_x, y - self.m_y));
        self.set_position(x, y);
    }
    return reached;
}

bool mp_linear_path(CInstance& self, int32_t path, double gx, double gy, double stepsize,
                    RFreeTest free) {
    CPath* p = path_get(path);
    if (!p) {
        action_error("Trying to assign to a non-existing path.", false);
        return false;
    }
    if (!(stepsize > 0)) return false;
    const double x0 = self.m_x, y0 = self.m_y, dir0 = self.m_direction;
    std::vector<RPathPoint> points;
    bool found = false;
    while (points.size() < kLinearPathMaxPoints) {
        const double x = self.m_x, y = self.m_y;
        points.push_back({x, y, kLinearPathSpeed});
        if (mp_linear_step(self, gx, gy, stepsize, free)) {
            found = true;
            break;
        }
        if (self.m_x == x && self.m_y == y) break;
    }
    if (found) points.push_back({gx, gy, kLinearPathSpeed});
    fill_straight_open(*p, points);
    self.set_position(x0, y0);
    self.set_direction(dir0);
    return found;
}
