#pragma once
// Collision tests between instance shapes and points, rectangles, ellipses, segments and other
// instances; the collision events of each step; the place/position/collision queries.
#include "runner/runtime/Instance_Class.h"

#include <cstdint>

// With self moved to (x, y) for the test: no solid instance overlaps self (precise).
bool place_free(CInstance& self, double x, double y);
// With self moved to (x, y): no instance at all overlaps self (precise).
bool place_empty(CInstance& self, double x, double y);
// With self moved to (x, y): self meets an instance of obj (an object, an instance id or
// `all`; precise).
bool place_meeting(CInstance& self, double x, double y, int32_t obj);
