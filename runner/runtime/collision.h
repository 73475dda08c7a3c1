#pragma once
// Collision tests between instance shapes and points, rectangles, ellipses, segments and other
// instances; the collision events of each step; the place/position/collision queries.
//
// Every test compares bounding boxes first; only when precise checking is asked for and the
// instance's sprite is precise are the pixels of the collision masks compared, under the
// instance's scale and rotation. Every test is false for a destroyed instance.
#include "runner/script/instance.h"

#include <cstdint>

// The instance's shape contains the point.
bool collide_point(const CInstance& inst, double x, double y, bool precise);
// The shape meets the rectangle (corners in any order).
bool collide_rectangle(const CInstance& inst, double x1, double y1, double x2, double y2,
                       bool precise);
// The shape meets the ellipse inscribed in the rectangle.
bool collide_ellipse(const CInstance& inst, double x1, double y1, double x2, double y2,
                     bool precise);
// The shape meets the segment.
bool collide_line(const CInstance& inst, double x1, double y1, double x2, double y2, bool precise);
// The two shapes overlap; false for the same instance twice.
bool collide_instance(const CInstance& a, const CInstance& b, bool precise);

// With self moved to (x, y) for the test: no solid instance overlaps self (precise).
bool place_free(CInstance& self, double x, double y);
// With self moved to (x, y): no instance at all overlaps self (precise).
bool place_empty(CInstance& self, double x, double y);
// With self moved to (x, y): self meets an instance of obj (an object, an instance id or
// `all`; -1 stands for self; precise).
bool place_meeting(CInstance& self, double x, double y, int32_t obj);
// The first instance of obj (object, id or all) that self meets when moved to (x, y); null
// when none.
CInstance* instance_place(CInstance& self, double x, double y, int32_t obj);

// The collision events of one step: solid instances are put back, each colliding pair performs
// its events. use_grid finds the candidates of each instance through a grid of cells instead of
// visiting every pair; both give the same events in the same order.
void handle_collision_events(bool use_grid = true);

// Registers the collision and place/position functions of the language and installs the
// collision stage of the step (builtins_collision.cpp).
void register_collision_functions();
