#pragma once
// The instance record: one live copy of an object in the current room.
//
// The language reads and writes instances (self, other, targets, `with`), so the record lives
// here as plain data with inline members. Behaviour that needs resources (sprites, bounding
// boxes, events) belongs to the runtime: the member functions below are defined in
// runner/runtime/instance.cpp, and only the runtime calls them.
#include "runner/script/value.h"

#include <cstdint>
#include <string>

constexpr int kAlarmCount = 12;
// Instance ids start here; smaller non-negative numbers are object indexes.
constexpr int kFirstInstanceId = 100000;
// Every edge of the box of an instance without a collision sprite.
constexpr int32_t kNoBoxEdge = -100000;

// An instance's bounding box in room pixels, edges included.
struct RInstanceBox {
    int32_t left = kNoBoxEdge, top = kNoBoxEdge, right = kNoBoxEdge, bottom = kNoBoxEdge;
    bool operator==(const RInstanceBox&) const = default;
};

class CInstance {
  public:
    CInstance() {
        for (int& a : m_alarm)
            a = -1;
    }
    CInstance(int id, double x, double y, int object_index) : CInstance() {
        m_id = id;
        m_object_index = object_index;
        m_x = m_xstart = m_xprevious = x;
        m_y = m_ystart = m_yprevious = y;
    }

    // --- coupled setters: each does nothing when given the value already held ---
    // Sets object_index and, if the object exists, sprite, mask, depth, solid, visible and
    // persistent from it; the bounding box follows.
    void set_object(int object);
    // Sets the sprite; image_index restarts at 0 when the new sprite has too few sub-images.
    void set_sprite(int sprite);
    void set_mask(int sprite);
    void set_position(double x, double y);
    void set_xscale(double v);
    void set_yscale(double v);
    void set_angle(double v);
    void set_hspeed(double v);
    void set_vspeed(double v);
    void set_direction(double v); // reduced to [0, 360)
    void set_speed(double v);
    // Adds a motion of this length in this direction (degrees) to the current one.
    void add_motion(double length, double direction);
    void set_path_position(double v); // clamped to [0, 1]; NaN gives 0
    void set_path_positionprevious(double v);
    int get_alarm(int index) const {
        return index >= 0 && index < kAlarmCount ? m_alarm[index] : -1;
    }
    void set_alarm(int index, int value) {
        if (index >= 0 && index < kAlarmCount) m_alarm[index] = value;
    }
    // Takes every field of another instance verbatim (its id too) and a copy of its variables.
    void copy_from(const CInstance& other);

    // --- the bounding box ---
    // Most instances move every step but few are asked for their box in that step, so the
    // setters only mark the box out of date and it is computed on its first read. Every reader
    // goes through these two, so none can see an out-of-date box.
    const RInstanceBox& bbox() const {
        if (m_bbox_outdated) compute_bbox();
        return m_bbox;
    }
    // The precise-collision flag of the collision sprite, refreshed with the box.
    bool precise() const {
        if (m_bbox_outdated) compute_bbox();
        return m_precise;
    }
    // Takes a box and flag as they were stored (a saved game); they stand until the next change.
    void set_stored_bbox(const RInstanceBox& box, bool precise) {
        m_bbox = box;
        m_precise = precise;
        m_bbox_outdated = false;
    }
    // Recomputes the bounding box and the precise flag now from position, collision sprite,
    // scales and angle.
    void compute_bbox() const;
    // The sprite used for collisions: mask_index when set, else sprite_index.
    int collision_sprite() const { return m_mask_index >= 0 ? m_mask_index : m_sprite_index; }

    int32_t m_id = 0;
    int32_t m_sprite_index = -1;
    double m_image_index = 0;
    double m_image_speed = 1;
    double m_image_xscale = 1;
    double m_image_yscale = 1;
    double m_image_angle = 0;
    double m_image_alpha = 1;
    int32_t m_image_blend = 16777215;
    int32_t m_mask_index = -1;
    double m_depth = 0;
    double m_x = 0, m_y = 0;
    double m_xstart = 0, m_ystart = 0;
    double m_xprevious = 0, m_yprevious = 0;
    double m_direction = 0;
    double m_speed = 0;
    double m_friction = 0;
    double m_gravity_direction = 270;
    double m_gravity = 0;
    double m_hspeed = 0, m_vspeed = 0;
    bool m_visible = true;
    bool m_solid = false;
    bool m_persistent = false;
    int32_t m_object_index = -1;
    int32_t m_alarm[kAlarmCount];
    CVariableList m_variables;
    bool m_destroyed = false;
    bool m_deactivate = false;
    int32_t m_path_index = -1;
    double m_path_position = 0;
    double m_path_positionprevious = 0;
    double m_path_speed = 0;
    double m_path_scale = 1;
    double m_path_orientation = 0;
    int32_t m_path_endaction = 0;
    double m_path_xstart = 0, m_path_ystart = 0;
    int32_t m_timeline_index = -1;
    double m_timeline_position = 0;
    double m_timeline_speed = 1;
    std::string m_creation_code;

  private:
    // The setters' mark: position, collision sprite, scales or angle changed since the box was
    // last computed. Defined in runner/runtime/instance.cpp, which also logs the change for the
    // collision stage.
    void bbox_changed();

    // A cache of what position, sprite, scales and angle determine, hence mutable.
    mutable RInstanceBox m_bbox;
    mutable bool m_precise = false;
    mutable bool m_bbox_outdated = true;
};
