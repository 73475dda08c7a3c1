#pragma once
// The instance record: one live copy of an object in the current room.
//
// The scripting language reads and writes instances (self, other, targets, `with`), yet the
// runtime library is built on top of the script library. So this header holds the record as
// plain data with inline members only: the script library includes it without linking against
// the runtime, and the link direction stays runtime -> script. Behaviour that needs resources
// (sprites, bounding boxes, events) lives in the runtime's .cpp files.
#include "runner/script/Variable_Class.h"

#include <cstdint>
#include <string>

constexpr int kAlarmCount = 12;
// Instance ids start here; smaller non-negative numbers are object indexes.
constexpr int kFirstInstanceId = 100000;

class CInstance {
public:
    CInstance() { for (int& a : m_alarm) a = -1; }
    CInstance(int id, double x, double y, int object_index) : CInstance() {
        m_id = id;
        m_object_index = object_index;
        m_x = m_xstart = m_xprevious = x;
        m_y = m_ystart = m_yprevious = y;
    }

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
    bool m_precise = false;
    double m_x = 0, m_y = 0;
    double m_xstart = 0, m_ystart = 0;
    double m_xprevious = 0, m_yprevious = 0;
    double m_direction = 0;
    double m_speed = 0;
    double m_friction = 0;
    double m_gravity_direction = 270;
    double m_gravity = 0;
    double m_hspeed = 0, m_vspeed = 0;
    int32_t m_bbox_left = -100000, m_bbox_top = -100000;
    int32_t m_bbox_right = -100000, m_bbox_bottom = -100000;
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
};
