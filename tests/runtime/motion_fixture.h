#pragma once
// A room of 200 by 100 pixels for the motion tests, with a 10 by 10 mover, walls made to
// measure and paths made from points.
#include "runner/resources/path.h"
#include "runner/runtime/motion.h"
#include "tests/runtime/event_fixture.h"

#include <initializer_list>
#include <string>

namespace runtime_test {

class MotionWorld : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        path_list_clear();
        m_room.m_width = 200;
        m_room.m_height = 100;
        set_current_room(&m_room);
        m_box = add_sprite(10, 10, 0, 0, 0, 0, 9, 9);
        m_mover = add_object();
        object_get(m_mover)->m_sprite = m_box;
    }
    void TearDown() override {
        set_current_room(nullptr);
        path_list_clear();
        World::TearDown();
    }

    // An instance with the 10 by 10 box (x .. x + 9, y .. y + 9).
    CInstance* mover(double x, double y) { return instance_append(m_mover, x, y); }
    // A wall covering x .. x + w - 1, y .. y + h - 1, of an object of its own; returns the
    // object index.
    int wall(int x, int y, int w, int h, bool solid = true) {
        int spr = add_sprite(w, h, 0, 0, 0, 0, w - 1, h - 1);
        int obj = add_object();
        object_get(obj)->m_sprite = spr;
        object_get(obj)->m_solid = solid;
        instance_append(obj, x, y);
        return obj;
    }
    // A path of straight segments through the points, speed factor 100 unless given.
    int path(std::initializer_list<RPathPoint> points, bool closed = false) {
        auto p = std::make_unique<CPath>();
        p->set_closed(closed);
        for (const RPathPoint& q : points)
            p->add_point(q.x, q.y, q.speed == 0 ? 100 : q.speed);
        int index = path_count();
        path_set(index, std::move(p), "path" + std::to_string(index));
        return index;
    }

    CRoom m_room;
    int m_box = -1;
    int m_mover = -1;
};

} // namespace runtime_test
