#pragma once
// Motion rules an instance can be given besides its plain speed: heading for a point, random,
// snapped and contact positions, bouncing, wrapping around the room, following a path with
// speed, scale, rotation and end action, and the straight-line planner. Everything goes
// through the coupled setters of the instance, so speed/direction and the bounding box stay
// consistent; "free" is decided by the place tests of the collision unit.
#include "runner/script/instance.h"

#include <cstdint>
#include <vector>

class CPath;
struct RPathPoint;

// What counts as free at a place: no solid instance there (place_free), no instance at all
// (place_empty), or no instance of one object (not place_meeting).
struct RFreeTest {
    enum Kind : uint8_t { solid, all, object };
    Kind kind = solid;
    int32_t target = 0; // for object: an object, an instance id or `all`

    bool operator()(CInstance& self, double x, double y) const;
};
// Solid or all, as the checkall arguments choose (all when at least 0.5).
inline RFreeTest free_test_for(bool all) {
    return {all ? RFreeTest::all : RFreeTest::solid, 0};
}

// Direction of the motion (dx, dy), by the rule the coupled setters use for hspeed and vspeed:
// straight down 270, straight up 90, no motion 0; within 0.0001 of a whole degree it is one.
double direction_of(double dx, double dy);
// Makes the path an open chain of straight segments through the points. The points go in as
// one path record so that the path points are computed once; adding them one by one would
// recompute the whole path after each point.
void fill_straight_open(CPath& path, const std::vector<RPathPoint>& points);

// Sets hspeed and vspeed to the offset of the point, then the speed to sp.
void move_towards_point(CInstance& self, double x, double y, double sp);
// Up to 100 random positions inside the room (the box kept inside when there is one), each
// snapped down to the grid when a snap is given; the first free one (solid) is taken.
void move_random(CInstance& self, double hsnap, double vsnap);
// Each coordinate whose snap is above 0 goes to the nearest multiple of it.
void move_snap(CInstance& self, double hsnap, double vsnap);
// Each coordinate whose snap is above 0 lies within 0.001 of a multiple of it.
bool place_snapped(const CInstance& self, double hsnap, double vsnap);

// Unit steps in direction dir (degrees) until the next one would not be free; at most
// nearest(maxdist) steps when maxdist > 0, else 1000. Nothing when not free where it stands.
void move_contact(CInstance& self, double dir, double maxdist, RFreeTest free);
// Unit steps in direction dir while not free, with the same limit.
void move_outside(CInstance& self, double dir, double maxdist, RFreeTest free);
// Bounces off what is not free: the plain bounce reverses hspeed and/or vspeed, the precise one
// reflects the direction about the middle of the blocked arc of directions.
void move_bounce(CInstance& self, bool precise, RFreeTest free);
// move_wrap of the language: a coordinate more than margin outside the room comes in at the
// other side.
void move_wrap(CInstance& self, bool hor, bool vert, double margin);
// The wrap action: an instance that has left the room, moving outwards, comes back in at the
// other side, offset by its sprite's scaled size.
void wrap_when_outside(CInstance& self, bool hor, bool vert);

// End actions of a path.
constexpr int32_t kPathEndStop = 0;
constexpr int32_t kPathEndRestart = 1;
constexpr int32_t kPathEndContinue = 2;
constexpr int32_t kPathEndReverse = 3;

// Starts following the path (a negative index ends following). A relative path is laid out
// with its first point where the instance stands; an absolute one where the path lies.
void path_start(CInstance& self, int32_t path, double speed, int32_t endaction, bool absolute);
// Moves the instance one step along its path and handles an end; true when an end was
// reached in this step. The caller raises the end-of-path event.
bool path_advance(CInstance& self);

// One straight step of at most stepsize towards the goal, taken only when free; true when
// the goal is reached by this step (or the instance already stands on it).
bool mp_linear_step(CInstance& self, double gx, double gy, double stepsize, RFreeTest free);
// Fills the path with the straight route the steps would take (open, straight segments),
// leaving the instance where it was; true when the route reaches the goal.
bool mp_linear_path(CInstance& self, int32_t path, double gx, double gy, double stepsize,
                    RFreeTest free);

// Registers the motion, move, path and planner functions of the language and installs the path
// stage of the step (builtins_motion.cpp; called by register_game_functions).
void register_motion_functions();
