// Heading for a point, snapping, random places, contact and outside moves, bouncing and
// wrapping, through the functions of the language.
#include "runner/script/random.h"
#include "tests/runtime/motion_fixture.h"

#include <cmath>

using runtime_test::MotionWorld;

class runtime_motion : public MotionWorld {};

TEST_F(runtime_motion, TowardsPointSetsTheComponentsThenTheSpeed) {
    CInstance* i = mover(10, 10);
    ASSERT_TRUE(run(i, "move_towards_point(13, 14, 10)"));
    EXPECT_EQ(i->m_hspeed, 6);
    EXPECT_EQ(i->m_vspeed, 8);
    // Towards its own place while moving up: both components go to 0 (direction 0), so the
    // speed then sends it to the right.
    ASSERT_TRUE(run(i, "motion_set(90, 5); move_towards_point(x, y, 3)"));
    EXPECT_EQ(i->m_direction, 0);
    EXPECT_EQ(i->m_hspeed, 3);
    EXPECT_EQ(i->m_vspeed, 0);
    ASSERT_TRUE(run(i, "motion_add(90, 3)"));
    EXPECT_EQ(i->m_direction, 45);
}

TEST_F(runtime_motion, SnapGoesToTheNearestMultipleAndPlaceSnappedAllowsAThousandth) {
    struct Case {
        double x, y;
        const char* code;
        double ex, ey;
    };
    const Case moves[] = {
        {23.9, 7, "move_snap(16, 0)", 16, 7},
        {24, 7, "move_snap(16, 0)", 32, 7}, // 1.5 rounds to the even 2
        {8, 7, "move_snap(16, 0)", 0, 7},   // 0.5 rounds to the even 0
        {5, -14, "move_snap(0, 10)", 5, -10},
        {5, 7, "move_snap(-4, 2.5)", 5, 7.5}, // a snap not above 0 leaves its coordinate
    };
    for (const Case& c : moves) {
        CInstance* i = mover(c.x, c.y);
        ASSERT_TRUE(run(i, c.code));
        EXPECT_EQ(i->m_x, c.ex) << c.code << " from " << c.x;
        EXPECT_EQ(i->m_y, c.ey) << c.code << " from " << c.y;
        EXPECT_EQ(i->bbox().left, int(c.ex)) << "the box follows";
    }
    const Case questions[] = {
        {32, 7, "place_snapped(16, 0)", 1, 0},     {32, 7, "place_snapped(16, 7)", 1, 0},
        {32, 7, "place_snapped(16, 5)", 0, 0},     {32.0005, 7, "place_snapped(16, 0)", 1, 0},
        {31.998, 7, "place_snapped(16, 0)", 0, 0}, {-48, 3, "place_snapped(16, -1)", 1, 0},
    };
    for (const Case& c : questions)
        EXPECT_EQ(eval(mover(c.x, c.y), c.code), c.ex) << c.code << " at " << c.x << "," << c.y;
}

// The integer draw of the shared generator, for checking the order of draws.
static uint32_t draw(uint32_t& seed, uint32_t n) {
    seed = seed * 134775813u + 1u;
    return uint32_t((uint64_t(seed) * n) >> 32);
}

TEST_F(runtime_motion, RandomPlacesKeepTheBoxInTheRoomOnTheGrid) {
    // Origin in the middle of the box: box x - 5 .. x + 4, so x is drawn from 5 over 191
    // values (up to 195) and y from 5 over 91.
    int centred = add_object();
    object_get(centred)->m_sprite = add_sprite(10, 10, 5, 5, 0, 0, 9, 9);
    CInstance* c = instance_append(centred, 50, 50);
    random_seed() = 12345;
    uint32_t seed = 12345;
    ASSERT_TRUE(run(c, "move_random(0, 0)"));
    const double ex = 5 + draw(seed, 191), ey = 5 + draw(seed, 91); // x drawn before y
    EXPECT_EQ(c->m_x, ex);
    EXPECT_EQ(c->m_y, ey);
    CInstance* i = mover(50, 50);
    for (int k = 0; k < 200; ++k) {
        ASSERT_TRUE(run(i, "move_random(16, 10)"));
        EXPECT_TRUE(i->bbox().left >= 0 && i->bbox().right < 200 && i->bbox().top >= 0 &&
                    i->bbox().bottom < 100)
            << i->m_x << "," << i->m_y;
        EXPECT_EQ(std::fmod(i->m_x, 16), 0) << i->m_x;
        EXPECT_EQ(std::fmod(i->m_y, 10), 0) << i->m_y;
    }
}

TEST_F(runtime_motion, RandomPlacesAvoidSolidsAndGiveUpAfterAHundredTries) {
    wall(0, 0, 100, 100); // the left half of the room is solid
    CInstance* i = mover(150, 50);
    for (int k = 0; k < 50; ++k) {
        ASSERT_TRUE(run(i, "move_random(0, 0)"));
        EXPECT_GE(i->m_x, 100);
    }
    wall(100, 0, 100, 100);
    const double x = i->m_x, y = i->m_y;
    ASSERT_TRUE(run(i, "move_random(0, 0)"));
    EXPECT_EQ(i->m_x, x);
    EXPECT_EQ(i->m_y, y);
}

TEST_F(runtime_motion, RandomPlaceOfABoxWiderThanTheRoomPutsItsLeftEdgeOnTheRoomsEdge) {
    object_get(m_mover)->m_sprite = add_sprite(300, 10, 0, 0, 0, 0, 299, 9);
    CInstance* i = mover(70, 20);
    ASSERT_TRUE(run(i, "move_random(0, 0)"));
    EXPECT_EQ(i->m_x, 0);
    EXPECT_TRUE(i->m_y >= 0 && i->m_y <= 90) << i->m_y;
}

// A solid wall at x 15 .. 24 (y -50 .. 49); the mover's box is x .. x + 9.
TEST_F(runtime_motion, ContactAndOutsideMovesStepToTheFirstChange) {
    struct Case {
        double x;
        const char* code;
        bool solid_wall;
        double ex;
    };
    const Case cases[] = {
        {0, "move_contact_solid(0, -1)", true, 5},     // touches the wall, no overlap
        {0, "move_contact_solid(0, 3)", true, 3},      // at most maxdist steps
        {0, "move_contact_solid(0, 2.5)", true, 2},    // maxdist rounds halves to even
        {0, "move_contact_solid(0, 0)", true, 5},      // 0 means no limit (1000 steps)
        {0, "move_contact_solid(0, -1)", false, 1000}, // a non-solid wall does not stop it
        {0, "move_contact_all(0, -1)", false, 5},
        {0, "move_contact_solid(0, 1000000000000)", false, 100000}, // a huge maximum is bounded
        {12, "move_contact_solid(0, -1)", true, 12},                // already in the wall: no move
        {12, "move_outside_solid(180, -1)", true, 5},
        {12, "move_outside_solid(0, -1)", true, 25},
        {12, "move_outside_solid(180, 3)", true, 9},
        {12, "move_outside_solid(180, -1)", false, 12}, // free where it stands
        {12, "move_outside_all(180, -1)", false, 5},
        {0, "move_contact(0)", true, 5},   // free: contact
        {12, "move_contact(0)", true, 25}, // in a solid: outside in the same direction
    };
    for (const Case& c : cases) {
        SetUp();
        wall(15, -50, 10, 100, c.solid_wall);
        CInstance* i = mover(c.x, 0);
        ASSERT_TRUE(run(i, c.code)) << error;
        EXPECT_EQ(i->m_x, c.ex) << c.code << " from " << c.x
                                << (c.solid_wall ? "" : " (non-solid)");
        EXPECT_NEAR(i->m_y, 0, 1e-9) << c.code; // sin(180 degrees) is not quite 0
        TearDown();
    }
}

TEST_F(runtime_motion, ContactStepsFollowTheDirection) {
    wall(-50, -40, 200, 10); // a ceiling at y -40 .. -31
    CInstance* i = mover(0, 0);
    ASSERT_TRUE(run(i, "move_contact_solid(90, -1)"));
    EXPECT_NEAR(i->m_x, 0, 1e-9);
    EXPECT_EQ(i->bbox().top, -30);
    CInstance* d = mover(60, 0);
    ASSERT_TRUE(run(d, "move_contact_solid(135, 10)")); // up-left, unit steps
    EXPECT_NEAR(d->m_x, 60 - 10 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(d->m_y, -10 * std::sqrt(0.5), 1e-9);
}

// Walls around the mover at (0, 0) (box 0 .. 9) moving with hspeed 3 and vspeed 2.
TEST_F(runtime_motion, PlainBounceReversesTheBlockedComponents) {
    struct Wall {
        int x, y, w, h;
    };
    const Wall right{11, -50, 10, 100}, floor{-50, 11, 100, 10}, corner{11, 11, 10, 10};
    struct Case {
        const char* name;
        std::vector<Wall> walls;
        double ehs, evs;
    };
    const Case cases[] = {
        {"wall to the right", {right}, -3, 2},
        {"floor", {floor}, 3, -2},
        {"only the diagonal blocked", {corner}, -3, -2},
        {"inside corner", {right, floor}, -3, -2},
        {"nothing", {}, 3, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const Wall& w : c.walls)
            wall(w.x, w.y, w.w, w.h);
        CInstance* i = mover(0, 0);
        i->set_hspeed(3);
        i->set_vspeed(2);
        ASSERT_TRUE(run(i, "move_bounce_solid(false)"));
        EXPECT_EQ(i->m_hspeed, c.ehs) << c.name;
        EXPECT_EQ(i->m_vspeed, c.evs) << c.name;
        TearDown();
    }
}

TEST_F(runtime_motion, BounceFromInsideAWallGoesBackToThePreviousPlace) {
    int w = wall(11, -50, 10, 100, false);
    CInstance* i = mover(5, 0); // overlaps the (non-solid) wall
    i->m_xprevious = 0;
    i->set_hspeed(3);
    ASSERT_TRUE(run(i, "move_bounce_solid(0)"));
    EXPECT_EQ(i->m_x, 5) << "a non-solid wall is no obstacle for the solid variant";
    EXPECT_EQ(i->m_hspeed, 3);
    ASSERT_TRUE(run(i, "move_bounce_all(0)"));
    EXPECT_EQ(i->m_x, 0);
    EXPECT_EQ(i->m_hspeed, -3);
    instance_lists().objects_of(w).front()->m_solid = true;
    i->set_position(5, 0);
    ASSERT_TRUE(run(i, "move_bounce(0)")); // solid now: back to (0, 0), which is free
    EXPECT_EQ(i->m_x, 0);
    EXPECT_EQ(i->m_hspeed, -3);
}

TEST_F(runtime_motion, PreciseBounceReflectsAboutTheMiddleOfTheBlockedArc) {
    // A ceiling two pixels above the mover (box bottom at y 9), or a wall one pixel to its
    // right (box left at x 108); it moves at 45 degrees with speed 4. Directions are
    // searched in 10-degree turns from 40 (45 / 10 rounds to the even 4), so the reflection
    // of 45 comes out on that grid: 320 instead of 315, 140 instead of 135.
    struct Case {
        const char* name;
        int x, y, w, h;
        double edir;
    };
    const Case cases[] = {
        {"ceiling", -100, -40, 300, 50, 320},
        {"wall", 108, -100, 50, 300, 140},
    };
    for (const Case& c : cases) {
        SetUp();
        wall(c.x, c.y, c.w, c.h);
        CInstance* i = mover(97, 12);
        ASSERT_TRUE(run(i, "motion_set(45, 4); move_bounce_solid(true)"));
        EXPECT_EQ(i->m_direction, c.edir) << c.name;
        EXPECT_EQ(i->m_speed, 4) << c.name;
        TearDown();
    }
    // Nothing blocked: the direction stays.
    CInstance* i = mover(50, 50);
    ASSERT_TRUE(run(i, "motion_set(45, 4); move_bounce_all(1)"));
    EXPECT_EQ(i->m_direction, 45);
}

TEST_F(runtime_motion, WrapComesInAtTheOtherSideBeyondTheMargin) {
    struct Case {
        double x, y;
        const char* code;
        double ex, ey;
    };
    const Case cases[] = {
        {-5, 50, "move_wrap(1, 0, 0)", 195, 50},
        {-5, 50, "move_wrap(1, 0, 10)", -5, 50}, // inside the margin
        {-15, 50, "move_wrap(1, 0, 10)", 205, 50},
        {201, 50, "move_wrap(1, 0, 0)", 1, 50},
        {200, 50, "move_wrap(1, 0, 0)", 200, 50}, // on the edge is not beyond it
        {-5, 105, "move_wrap(0, 1, 0)", -5, 5},
        {-5, -1, "move_wrap(0.5, 0.5, 0)", 195, 99},
        {-5, -1, "move_wrap(0.4, 0, 0)", -5, -1},
    };
    for (const Case& c : cases) {
        CInstance* i = mover(c.x, c.y);
        ASSERT_TRUE(run(i, c.code));
        EXPECT_EQ(i->m_x, c.ex) << c.code << " from " << c.x << "," << c.y;
        EXPECT_EQ(i->m_y, c.ey) << c.code << " from " << c.x << "," << c.y;
    }
}

TEST_F(runtime_motion, WrapActionWrapsOnlyWhenMovingOutwardsBySpriteSize) {
    // The mover's sprite is 10 by 10, drawn twice as wide: w = 20, h = 10.
    struct Case {
        double x, y, hs, vs;
        bool hor, vert, sprite;
        double ex, ey;
    };
    const Case cases[] = {
        {-1, 50, -1, 0, true, false, true, 219, 50},
        {0, 50, -1, 0, true, false, true, 0, 50},    // x 0 is still inside
        {200, 50, 1, 0, true, false, true, -20, 50}, // x at the room width is outside
        {-5, 50, 1, 0, true, false, true, -5, 50},   // coming back in
        {-5, 50, 0, 0, true, false, true, -5, 50},
        {-5, 50, -1, 0, false, true, true, -5, 50}, // vertical only
        {50, 100, 0, 1, false, true, true, 50, -10},
        {-1, -1, -1, -1, true, true, true, 219, 109},
        {-1, 50, -1, 0, true, false, false, 199, 50}, // no sprite: no size
    };
    for (const Case& c : cases) {
        CInstance* i = mover(c.x, c.y);
        if (!c.sprite) i->set_sprite(-1);
        i->set_xscale(2);
        i->set_hspeed(c.hs);
        i->set_vspeed(c.vs);
        wrap_when_outside(*i, c.hor, c.vert);
        EXPECT_EQ(i->m_x, c.ex) << c.x << "," << c.y << " moving " << c.hs << "," << c.vs;
        EXPECT_EQ(i->m_y, c.ey) << c.x << "," << c.y << " moving " << c.hs << "," << c.vs;
    }
}
