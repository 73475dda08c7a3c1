/*
 * Keeps an instance's derived state consistent as it is set. Position, scale, angle, sprite and
 * mask setters mark the bounding box outdated and, while the collision stage is watching, log the
 * instance for its candidate grid. compute_bbox later rebuilds the box from the collision sprite.
 * The motion setters keep hspeed/vspeed and direction/speed in step, deriving one pair from the
 * other with near-integers snapped.
 */
#include "runner/script/instance.h"

#include "runner/resources/object.h"
#include "runner/resources/sprite_list.h"
#include "runner/runtime/runtime_state.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Values this close to an integer are taken as that integer, so that a speed of 3 at 90
// degrees gives an hspeed of exactly 0 rather than a rounding remainder.
constexpr double kSnap = 0.0001;

// Example: cos(90°)·3 is about 1.8e-16, which is within kSnap of 0, so it becomes exactly 0.
double snap(double v) {
    double r = std::round(v);
    return std::fabs(v - r) < kSnap ? r : v;
}

// To the nearest integer, halves to even; clamped, so a huge or undefined position (a game can
// set any real) gives an edge of the box instead of undefined behaviour.
int nearest(double v) {
    return round_to_int(v);
}

// Maps any real into [0, 360): -90 gives -90 - 360·floor(-0.25) = 270, and 720 gives 0.
double reduce_degrees(double d) {
    return d - 360.0 * std::floor(d / 360.0);
}

} // namespace

void CInstance::set_object(int object) {
    m_object_index = object;
    if (CObject* obj = object_get(object)) {
        set_sprite(obj->m_sprite);
        m_mask_index = obj->m_mask;
        m_depth = obj->m_depth;
        m_solid = obj->m_solid;
        m_visible = obj->m_visible;
        m_persistent = obj->m_persistent;
    }
    bbox_changed();
}

void CInstance::set_sprite(int sprite) {
    m_sprite_index = sprite;
    const CSprite* spr = sprite_get(sprite);
    int count = spr ? spr->count() : 0;
    // The frame is reset when its floor is not below the new frame count. This includes a sprite
    // with no frames and a NaN index, since NaN fails the comparison.
    if (!(std::floor(m_image_index) < count)) m_image_index = 0;
    bbox_changed();
}

void CInstance::set_mask(int sprite) {
    m_mask_index = sprite;
    bbox_changed();
}

void CInstance::set_position(double x, double y) {
    // An unchanged write returns early, so it neither marks the box outdated nor logs the
    // instance.
    if (x == m_x && y == m_y) return;
    m_x = x;
    m_y = y;
    bbox_changed();
}

void CInstance::set_xscale(double v) {
    if (v == m_image_xscale) return;
    m_image_xscale = v;
    bbox_changed();
}

void CInstance::set_yscale(double v) {
    if (v == m_image_yscale) return;
    m_image_yscale = v;
    bbox_changed();
}

void CInstance::set_angle(double v) {
    if (v == m_image_angle) return;
    m_image_angle = v;
    bbox_changed();
}

// Direction and speed from the components.
static void motion_from_components(CInstance& i) {
    // Room y grows downward, so a positive vspeed points at 270. A zero vector gets direction 0.
    if (i.m_hspeed == 0) {
        i.m_direction = i.m_vspeed > 0 ? 270 : i.m_vspeed < 0 ? 90 : 0;
    } else {
        double a = std::atan2(i.m_vspeed, i.m_hspeed) * 180.0 / kPi;
        // Example: hspeed -1, vspeed 1 gives atan2 = 135, so the direction is 360 - 135 = 225
        // (left and down).
        i.m_direction = a > 0 ? 360 - a : -a;
    }
    i.m_direction = reduce_degrees(snap(i.m_direction));
    i.m_speed = snap(std::sqrt(i.m_hspeed * i.m_hspeed + i.m_vspeed * i.m_vspeed));
}

static void components_from_motion(CInstance& i) {
    double r = i.m_direction * kPi / 180.0;
    // Example: direction 90, speed 3 gives hspeed 0 after snapping and vspeed -3, because y grows
    // downward.
    i.m_hspeed = snap(std::cos(r) * i.m_speed);
    i.m_vspeed = snap(-std::sin(r) * i.m_speed);
}

void CInstance::set_hspeed(double v) {
    if (v == m_hspeed) return;
    m_hspeed = v;
    motion_from_components(*this);
}

void CInstance::set_vspeed(double v) {
    if (v == m_vspeed) return;
    m_vspeed = v;
    motion_from_components(*this);
}

void CInstance::set_direction(double v) {
    if (v == m_direction) return;
    m_direction = reduce_degrees(v);
    components_from_motion(*this);
}

void CInstance::set_speed(double v) {
    if (v == m_speed) return;
    m_speed = v;
    components_from_motion(*this);
}

// Adds the vector to the current components, then derives direction and speed from the sum.
void CInstance::add_motion(double length, double direction) {
    double r = direction * kPi / 180.0;
    m_hspeed += length * std::cos(r);
    m_vspeed -= length * std::sin(r);
    motion_from_components(*this);
}

static double clamp_unit(double v) {
    // Negative and NaN values give 0; values above 1 give 1.
    return v >= 0 ? std::min(v, 1.0) : 0.0;
}

void CInstance::set_path_position(double v) {
    m_path_position = clamp_unit(v);
}
void CInstance::set_path_positionprevious(double v) {
    m_path_positionprevious = clamp_unit(v);
}

void CInstance::copy_from(const CInstance& other) {
    if (&other == this) return;
    *this = other; // every field verbatim; the variable list becomes a copy, not a share
}

void CInstance::bbox_changed() {
    m_bbox_outdated = true;
    // The collision stage's candidate grid refreshes the instances logged here.
    if (g_runtime_state.box_changes.watching) g_runtime_state.box_changes.changed.push_back(this);
}

// Lazy: it is const but refreshes the cached box and precise flag, and clears the outdated mark
// first.
void CInstance::compute_bbox() const {
    m_bbox_outdated = false;
    const CSprite* spr = sprite_get(collision_sprite());
    if (!spr) {
        m_bbox = RInstanceBox();
        m_precise = false;
        return;
    }
    double L = spr->m_bbox_left, T = spr->m_bbox_top, R = spr->m_bbox_right, B = spr->m_bbox_bottom,
           ox = spr->m_xorigin, oy = spr->m_yorigin;
    double xs = m_image_xscale, ys = m_image_yscale;
    if (m_image_angle == 0) {
        RInstanceBox& b = m_bbox;
        // Example: L=0, R=31, ox=16, x=100, xs=1 gives 84..115. With xs=-1 the ends come out as
        // 116 and 83 and are swapped into 83..116.
        b.left = nearest(m_x + xs * (L - ox));
        b.right = nearest(m_x + xs * (R - ox + 1) - 1);
        if (b.right < b.left) std::swap(b.left, b.right);
        b.top = nearest(m_y + ys * (T - oy));
        b.bottom = nearest(m_y + ys * (B - oy + 1) - 1);
        if (b.bottom < b.top) std::swap(b.top, b.bottom);
    } else {
        // Takes the sprite box relative to the origin and rotates it. On each axis it adds the
        // extreme rotated contributions of the horizontal and vertical extents. The sine term is
        // subtracted on y because y grows downward.
        double r = m_image_angle * kPi / 180.0, c = std::cos(r), s = std::sin(r);
        double p1 = xs * (std::min(L, R) - ox), p2 = xs * (std::max(L, R) - ox + 1) - 1;
        double q1 = ys * (std::min(T, B) - oy), q2 = ys * (std::max(T, B) - oy + 1) - 1;
        m_bbox.left = nearest(m_x + std::min(c * p1, c * p2) + std::min(s * q1, s * q2));
        m_bbox.right = nearest(m_x + std::max(c * p1, c * p2) + std::max(s * q1, s * q2));
        m_bbox.top = nearest(m_y + std::min(c * q1, c * q2) - std::max(s * p1, s * p2));
        m_bbox.bottom = nearest(m_y + std::max(c * q1, c * q2) - std::min(s * p1, s * p2));
    }
    m_precise = spr->m_precise;
}
