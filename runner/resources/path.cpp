/*
 * Holds paths in the shared resources state; each path keeps its control points together with the
 * computed path points that motion follows. Every mutator changes the control points or properties
 * and then calls recompute. recompute rebuilds m_path, either as the control points themselves or
 * as a subdivided quadratic curve through their midpoints, and then stores each path point's
 * cumulative distance. position maps a fraction of the total length onto that polyline by linear
 * interpolation, so its result depends on m_path being rebuilt after every change.
 */
#include "runner/resources/path.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/resources/resources_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// ---------------------------------------------------------------------------------------------
// The record

bool CPath::read(CStream& s) {
    if (s.read_int() != kPathRecordVersion) return false;
    m_kind = s.read_int();
    m_closed = s.read_bool();
    // The precision is stored as read, without clamping; compute_smooth clamps it when it is used.
    m_precision = s.read_int();
    const int32_t count = s.read_int();
    // Each point takes three reals; a count the stream cannot hold is a damaged record.
    if (count < 0 || size_t(count) > s.remaining() / 24) return false;
    m_points.resize(size_t(count));
    for (RPathPoint& p : m_points) {
        p.x = s.read_real();
        p.y = s.read_real();
        p.speed = s.read_real();
    }
    // Rebuilds m_path so a path can be followed as soon as it is loaded.
    recompute();
    return true;
}

void CPath::write(CStream& s) const {
    s.write_int(kPathRecordVersion);
    s.write_int(m_kind);
    s.write_bool(m_closed);
    s.write_int(m_precision);
    s.write_int(int32_t(m_points.size()));
    for (const RPathPoint& p : m_points) {
        s.write_real(p.x);
        s.write_real(p.y);
        s.write_real(p.speed);
    }
}

// ---------------------------------------------------------------------------------------------
// Properties and control points; every change recomputes the path points at once

void CPath::set_kind(int32_t kind) {
    // Any kind other than smooth becomes straight.
    m_kind = kind == kPathSmooth ? kPathSmooth : kPathStraight;
    recompute();
}

void CPath::set_closed(bool closed) {
    m_closed = closed;
    recompute();
}

void CPath::set_precision(int32_t precision) {
    m_precision = std::clamp(precision, 0, kPathMaxPrecision);
    recompute();
}

RPathPoint CPath::point(int n) const {
    // An index outside the list gives the point (0, 0) with speed 1 instead of failing.
    if (n < 0 || n >= point_count()) return {0, 0, 1};
    return m_points[size_t(n)];
}

void CPath::add_point(double x, double y, double speed) {
    m_points.push_back({x, y, speed});
    recompute();
}

void CPath::insert_point(int n, double x, double y, double speed) {
    // n equal to point_count() is allowed and appends at the end.
    if (n < 0 || n > point_count()) return;
    m_points.insert(m_points.begin() + n, {x, y, speed});
    recompute();
}

void CPath::change_point(int n, double x, double y, double speed) {
    if (n < 0 || n >= point_count()) return;
    m_points[size_t(n)] = {x, y, speed};
    recompute();
}

void CPath::delete_point(int n) {
    if (n < 0 || n >= point_count()) return;
    m_points.erase(m_points.begin() + n);
    recompute();
}

void CPath::clear_points() {
    m_points.clear();
    recompute();
}

void CPath::assign(const CPath& source) {
    if (&source == this) return;
    m_kind = source.m_kind;
    m_closed = source.m_closed;
    m_precision = source.m_precision;
    m_points = source.m_points;
    recompute();
}

void CPath::append(const CPath& other) {
    const std::vector<RPathPoint> copy = other.m_points; // other may be this path
    m_points.insert(m_points.end(), copy.begin(), copy.end());
    recompute();
}

// ---------------------------------------------------------------------------------------------
// Transformations around the centre of the control points

RPathPoint CPath::centre() const {
    // The bounds start at ±10^8, so a path without points has its centre at (0, 0).
    double xmin = 100000000, xmax = -100000000, ymin = 100000000, ymax = -100000000;
    // The centre is that of the bounding box, not the mean: the points (0,0), (10,0) and (2,4)
    // give (5, 2).
    for (const RPathPoint& p : m_points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    return {(xmin + xmax) / 2, (ymin + ymax) / 2, 0};
}

void CPath::reverse() {
    std::reverse(m_points.begin(), m_points.end());
    recompute();
}

void CPath::mirror() {
    const RPathPoint c = centre();
    for (RPathPoint& p : m_points)
        p.x = 2 * c.x - p.x;
    recompute();
}

void CPath::flip() {
    const RPathPoint c = centre();
    for (RPathPoint& p : m_points)
        p.y = 2 * c.y - p.y;
    recompute();
}

void CPath::rotate(double degrees) {
    const RPathPoint c = centre();
    const double a = degrees * std::numbers::pi / 180;
    const double ca = std::cos(a), sa = std::sin(a);
    for (RPathPoint& p : m_points) {
        const double dx = p.x - c.x, dy = p.y - c.y;
        p.x = c.x + ca * dx + sa * dy;
        // For 90 degrees cos is 0 and sin is 1, so a point one unit right of the centre (dx 1, dy
        // 0) moves to one unit above it, since its y decreases by 1.
        p.y = c.y + ca * dy - sa * dx;
    }
    recompute();
}

void CPath::scale(double xscale, double yscale) {
    const RPathPoint c = centre();
    for (RPathPoint& p : m_points) {
        p.x = c.x + xscale * (p.x - c.x);
        p.y = c.y + yscale * (p.y - c.y);
    }
    recompute();
}

void CPath::shift(double xshift, double yshift) {
    for (RPathPoint& p : m_points) {
        p.x += xshift;
        p.y += yshift;
    }
    recompute();
}

// ---------------------------------------------------------------------------------------------
// Path points

namespace {

RPathPoint midpoint(const RPathPoint& a, const RPathPoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

// Subdivision goes on while a half is longer than 4 pixels.
bool far_apart(const RPathPoint& a, const RPathPoint& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy > 16;
}

} // namespace

void CPath::recompute() {
    // Cleared first because both builders only append.
    m_path.clear();
    if (m_kind == kPathSmooth)
        compute_smooth();
    else
        compute_straight();
    compute_distances();
}

void CPath::compute_straight() {
    for (const RPathPoint& p : m_points)
        m_path.push_back({p.x, p.y, p.speed, 0});
    // A closed path repeats its first point at the end, so the last leg returns to the start.
    if (m_closed && !m_points.empty()) m_path.push_back(m_path.front());
}

void CPath::compute_smooth() {
    const int c = point_count();
    if (c == 0) return;
    // Indexes wrap modulo the count, so the last segments of a closed path use the first points.
    const auto at = [&](int i) -> const RPathPoint& { return m_points[size_t(i % c)]; };
    // An open path starts exactly on its first control point; a closed path starts on the curve
    // itself.
    if (!m_closed) m_path.push_back({at(0).x, at(0).y, at(0).speed, 0});
    // A stored precision outside 0..8 (a damaged record) must not make the subdivision explode.
    const int depth = std::clamp(m_precision, 0, kPathMaxPrecision);
    // Each segment is a quadratic curve running from the midpoint of one control leg to the
    // midpoint of the next, with the shared control point as its control. An open path has c-2
    // segments: with 1 or 2 points it has none and consists only of its first and last point.
    const int segments = m_closed ? c : c - 2;
    for (int n = 0; n < segments; ++n) {
        const RPathPoint &a = at(n), &b = at(n + 1), &cc = at(n + 2);
        subdivide(depth, midpoint(a, b), b, midpoint(b, cc));
    }
    if (m_closed) {
        // With precision 0 no point was appended, so the empty check keeps front() from being
        // called on an empty vector.
        if (!m_path.empty()) m_path.push_back(m_path.front());
    } else {
        const RPathPoint& last = at(c - 1);
        m_path.push_back({last.x, last.y, last.speed, 0});
    }
}

// Appends the points of the quadratic curve from s through control q to e, in order along it;
// s and e themselves are never appended.
void CPath::subdivide(int depth, const RPathPoint& s, const RPathPoint& q, const RPathPoint& e) {
    if (depth <= 0) return;
    // This is the curve's point halfway along: s=(0,0), q=(10,0) and e=(10,10) give (7.5, 2.5).
    const RPathPoint mid{(s.x + 2 * q.x + e.x) / 4, (s.y + 2 * q.y + e.y) / 4,
                         (s.speed + 2 * q.speed + e.speed) / 4};
    // Each half is itself a quadratic curve, with control midpoint(s,q) or midpoint(q,e). A half
    // is split further only while its end and its control are more than 4 pixels apart and depth
    // remains. So one call adds at most 2^depth - 1 points, which is 255 at depth 8.
    if (far_apart(s, q)) subdivide(depth - 1, s, midpoint(s, q), mid);
    m_path.push_back({mid.x, mid.y, mid.speed, 0});
    if (far_apart(q, e)) subdivide(depth - 1, mid, midpoint(q, e), e);
}

void CPath::compute_distances() {
    m_length = 0;
    // Each distance is the running total of leg lengths from the first point: the points (0,0),
    // (3,4) and (3,10) get 0, 5 and 11.
    for (size_t i = 1; i < m_path.size(); ++i) {
        const double dx = m_path[i].x - m_path[i - 1].x, dy = m_path[i].y - m_path[i - 1].y;
        m_path[i].distance = m_path[i - 1].distance + std::sqrt(dx * dx + dy * dy);
    }
    if (!m_path.empty()) {
        m_path.front().distance = 0;
        m_length = m_path.back().distance;
    }
}

RPathPoint CPath::position(double t) const {
    // A path without points gives (0, 0) with speed 100.
    if (m_path.empty()) return {0, 0, 100};
    const auto as_point = [](const RPathPosition& p) { return RPathPoint{p.x, p.y, p.speed}; };
    // A single point or a path of zero length always gives its first point.
    if (m_path.size() == 1 || m_length == 0) return as_point(m_path.front());
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0) return as_point(m_path.front());
    if (t == 1) return as_point(m_path.back());
    const double d = m_length * t;
    size_t i = 0;
    const size_t last = m_path.size() - 2;
    // Scans for the first leg whose end lies beyond d, and i stops at size-2 so i+1 stays valid.
    // With distances 0, 10 and 30 and t = 0.5, d is 15, i ends at 1 and f is (15-10)/20 = 0.25.
    while (i < last && !(d < m_path[i + 1].distance))
        ++i;
    const RPathPosition &a = m_path[i], &b = m_path[i + 1];
    // A leg of zero length gives its start point, so no division by zero takes place.
    if (b.distance == a.distance) return as_point(a);
    const double f = (d - a.distance) / (b.distance - a.distance);
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.speed + f * (b.speed - a.speed)};
}

// ---------------------------------------------------------------------------------------------
// The path list

int path_count() {
    return resources_state().paths.count();
}
bool path_exists(int index) {
    return resources_state().paths.exists(index);
}
CPath* path_get(int index) {
    return resources_state().paths.get(index);
}
std::string path_name(int index) {
    return resources_state().paths.name(index);
}
int find_path(std::string_view name) {
    return resources_state().paths.find(name);
}

void path_set(int index, std::unique_ptr<CPath> path, std::string name) {
    resources_state().paths.set(index, std::move(path), std::move(name));
}

int path_append_new(std::unique_ptr<CPath> path) {
    return resources_state().paths.append_new(std::move(path));
}

void path_list_clear() {
    resources_state().paths.clear();
}

bool read_path_list(CStream& s) {
    return resources_state().paths.read(s);
}

void write_path_list(CStream& s) {
    resources_state().paths.write(s);
}

void install_path_loader() {
    set_step_reader(LoadStep::paths, read_path_list);
}
