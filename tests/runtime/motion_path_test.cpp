// Following paths (start, speed, scale, orientation, the end actions, the end-of-path event)
// and the straight-line planner.
#include "runner/graphics/graphics_device.h"
#include "runner/runtime/step_loop.h"
#include "tests/runtime/motion_fixture.h"

#include <vector>

using runtime_test::log_text;
using runtime_test::MotionWorld;

class runtime_motion_path : public MotionWorld {
  protected:
    // Advances n times; the number of advances that reported an end.
    int advance(CInstance* i, int n) {
        int ends = 0;
        for (int k = 0; k < n; ++k)
            ends += path_advance(*i);
        return ends;
    }
    std::string start(int p, const std::string& args) {
        return "path_start(" + std::to_string(p) + ", " + args + ")";
    }
};

TEST_F(runtime_motion_path, StartRefusesPathsThatCannotBeFollowed) {
    const int line = path({{0, 0}, {100, 0}});
    const int dot = path({{5, 5}});
    const int same = path({{5, 5}, {5, 5}});
    CInstance* i = mover(20, 30);
    for (int p : {99, dot, same, -1}) {
        i->m_path_index = line;
        ASSERT_TRUE(run(i, start(p, "4, 1, true")));
        EXPECT_EQ(i->m_path_index, -1) << "path " << p;
        EXPECT_EQ(i->m_path_speed, 0) << "path " << p;
        EXPECT_EQ(i->m_x, 20) << "path " << p;
    }
    EXPECT_FALSE(path_advance(*i));
    ASSERT_TRUE(run(i, start(line, "4, 1, true") + "; path_position = 0.5; path_end()"));
    EXPECT_EQ(i->m_path_index, -1);
    EXPECT_EQ(i->m_path_position, 0.5); // everything else stays
    EXPECT_EQ(i->m_path_speed, 4);
    ASSERT_TRUE(run(i, "path_start(" + std::to_string(line) + " + 0.4, 4, 1.6, 0)"));
    EXPECT_EQ(i->m_path_index, line);
    EXPECT_EQ(i->m_path_endaction, 2);
    EXPECT_EQ(i->m_path_position, 0);
    ASSERT_TRUE(run(i, "path_speed = 0"));
    EXPECT_FALSE(path_advance(*i));
}

TEST_F(runtime_motion_path, RelativeAndAbsoluteLayouts) {
    const int p = path({{10, 20}, {110, 20}});
    struct Case {
        const char* args;
        double x0, y0, ox, oy, x1, y1;
    };
    const Case cases[] = {
        // relative: the first point lies where the instance stands
        {"25, 0, false", 50, 50, 50, 50, 75, 50},
        // absolute: the path lies where it is
        {"25, 0, true", 10, 20, 10, 20, 35, 20},
        // absolute backwards: starts at the last point, the path still where it is
        {"-25, 0, true", 110, 20, 10, 20, 85, 20},
        // relative backwards: the first point where the instance stands, so the first step
        // jumps to near the far end
        {"-25, 0, false", 50, 50, 50, 50, 125, 50},
    };
    for (const Case& c : cases) {
        CInstance* i = mover(50, 50);
        i->set_speed(3);
        ASSERT_TRUE(run(i, start(p, c.args)));
        EXPECT_EQ(i->m_x, c.x0) << c.args;
        EXPECT_EQ(i->m_y, c.y0) << c.args;
        EXPECT_EQ(i->m_path_xstart, c.ox) << c.args;
        EXPECT_EQ(i->m_path_ystart, c.oy) << c.args;
        EXPECT_FALSE(path_advance(*i));
        EXPECT_EQ(i->m_x, c.x1) << c.args;
        EXPECT_EQ(i->m_y, c.y1) << c.args;
        EXPECT_EQ(i->m_speed, 0) << "the path moves the instance, not its speed";
        EXPECT_EQ(i->m_direction, c.x1 > c.x0 ? 0 : 180) << "the direction shows the move";
    }
}

TEST_F(runtime_motion_path, BackwardsAbsolutePathEndsAtItsFirstPoint) {
    const int p = path({{10, 20}, {110, 20}});
    CInstance* i = mover(0, 0);
    ASSERT_TRUE(run(i, start(p, "-25, 0, true")));
    EXPECT_EQ(advance(i, 3), 0);
    EXPECT_EQ(i->m_x, 35);
    EXPECT_TRUE(path_advance(*i));
    EXPECT_EQ(i->m_x, 10);
    EXPECT_EQ(i->m_y, 20);
    EXPECT_EQ(i->m_path_position, 0);
    EXPECT_EQ(i->m_path_index, -1);
    EXPECT_EQ(advance(i, 2), 0);
    EXPECT_EQ(i->m_x, 10);
}

// A path from (0, 0) to (100, 0) followed from (20, 30) at 40 pixels a step: the third step
// reaches the end (position 1.2).
TEST_F(runtime_motion_path, EachEndActionAtTheForwardEnd) {
    const int p = path({{0, 0}, {100, 0}});
    struct Case {
        int action;
        double pos;
        int index;
        double x, ox, speed;
    };
    const Case cases[] = {
        {0, 1, -1, 120, 20, 40},   // stop at the end
        {1, 0.2, p, 40, 20, 40},   // restart at the start, keeping the overshoot
        {2, 0.2, p, 140, 120, 40}, // continue: the path moves on by its start-to-end offset
        {3, 0.8, p, 100, 20, -40}, // reverse, overshoot folded back
        {7, 1, -1, 120, 20, 40},   // no end action: stop
    };
    for (const Case& c : cases) {
        CInstance* i = mover(20, 30);
        ASSERT_TRUE(run(i, start(p, "40, " + std::to_string(c.action) + ", false")));
        EXPECT_EQ(advance(i, 3), 1) << "action " << c.action;
        EXPECT_NEAR(i->m_path_position, c.pos, 1e-9) << "action " << c.action;
        EXPECT_EQ(i->m_path_index, c.index) << "action " << c.action;
        EXPECT_NEAR(i->m_x, c.x, 1e-9) << "action " << c.action;
        EXPECT_EQ(i->m_y, 30) << "action " << c.action;
        EXPECT_EQ(i->m_path_xstart, c.ox) << "action " << c.action;
        EXPECT_EQ(i->m_path_speed, c.speed) << "action " << c.action;
    }
}

TEST_F(runtime_motion_path, EachEndActionAtTheBackwardEnd) {
    const int p = path({{0, 0}, {100, 0}});
    struct Case {
        int action;
        double pos;
        int index;
        double x, ox, speed;
    };
    const Case cases[] = {
        {0, 0, -1, 20, 20, -40},
        {1, 0.8, p, 100, 20, -40},
        {2, 0.8, p, 0, -80, -40}, // the path moves back by its offset
        {3, 0.2, p, 40, 20, 40},
    };
    for (const Case& c : cases) {
        CInstance* i = mover(20, 30);
        ASSERT_TRUE(run(i, start(p, "-40, " + std::to_string(c.action) + ", false")));
        EXPECT_EQ(advance(i, 3), 1) << "action " << c.action;
        EXPECT_NEAR(i->m_path_position, c.pos, 1e-9) << "action " << c.action;
        EXPECT_EQ(i->m_path_index, c.index) << "action " << c.action;
        EXPECT_NEAR(i->m_x, c.x, 1e-9) << "action " << c.action;
        EXPECT_EQ(i->m_path_xstart, c.ox) << "action " << c.action;
        EXPECT_EQ(i->m_path_speed, c.speed) << "action " << c.action;
    }
}

TEST_F(runtime_motion_path, ReverseRunsToAndFro) {
    const int p = path({{0, 0}, {100, 0}});
    CInstance* i = mover(20, 30);
    ASSERT_TRUE(run(i, start(p, "50, 3, false")));
    std::vector<double> xs;
    std::vector<int> ends;
    for (int k = 0; k < 6; ++k) {
        ends.push_back(path_advance(*i));
        xs.push_back(i->m_x);
    }
    EXPECT_EQ(xs, (std::vector<double>{70, 120, 70, 20, 70, 120}));
    EXPECT_EQ(ends, (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST_F(runtime_motion_path, ContinueCirclesAClosedPathAndShiftsAnOpenOne) {
    const int square = path({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true); // length 400
    CInstance* a = mover(10, 10);
    ASSERT_TRUE(run(a, start(square, "100, 2, false")));
    std::vector<double> xs, ys;
    for (int k = 0; k < 8; ++k) {
        path_advance(*a);
        xs.push_back(a->m_x);
        ys.push_back(a->m_y);
    }
    EXPECT_EQ(xs, (std::vector<double>{110, 110, 10, 10, 110, 110, 10, 10}));
    EXPECT_EQ(ys, (std::vector<double>{10, 110, 110, 10, 10, 110, 110, 10}));

    const int hook = path({{0, 0}, {100, 0}, {100, 50}}); // open, length 150, end offset (100, 50)
    CInstance* b = mover(10, 10);
    ASSERT_TRUE(run(b, start(hook, "75, 2, false")));
    xs.clear(), ys.clear();
    for (int k = 0; k < 6; ++k) {
        path_advance(*b);
        xs.push_back(b->m_x);
        ys.push_back(b->m_y);
    }
    EXPECT_EQ(xs, (std::vector<double>{85, 110, 185, 210, 285, 310}));
    EXPECT_EQ(ys, (std::vector<double>{10, 60, 60, 110, 110, 160}));
}

TEST_F(runtime_motion_path, ScaleOrientationAndSpeedFactorShapeTheRun) {
    const int line = path({{0, 0}, {100, 0}});
    CInstance* i = mover(50, 50);
    // Twice as large and turned a quarter counter-clockwise: the line runs upwards, and 20
    // pixels a step on it covers a tenth of it.
    ASSERT_TRUE(run(i, start(line, "20, 0, false") + "; path_scale = 2; path_orientation = 90"));
    path_advance(*i);
    EXPECT_NEAR(i->m_path_position, 0.1, 1e-12);
    EXPECT_NEAR(i->m_x, 50, 1e-9);
    EXPECT_NEAR(i->m_y, 30, 1e-9);
    EXPECT_EQ(i->m_direction, 90);
    // Control points with speed factor 200 double the pace.
    const int fast = path({{0, 0, 200}, {100, 0, 200}});
    CInstance* f = mover(0, 0);
    ASSERT_TRUE(run(f, start(fast, "10, 0, true")));
    path_advance(*f);
    EXPECT_NEAR(f->m_x, 20, 1e-9);
}

TEST_F(runtime_motion_path, TheStepRaisesTheEndOfPathEventBeforeTheMove) {
    on(m_mover, ev_other, 8, "log(x); log(path_index)");
    const int p = path({{0, 0}, {100, 0}});
    CInstance* i = mover(10, 10);
    ASSERT_TRUE(run(i, start(p, "50, 0, false")));
    const bool drawing = render_state().automatic_draw;
    render_state().automatic_draw = false;
    step();
    EXPECT_EQ(i->m_x, 60);
    EXPECT_EQ(log_text(), "");
    step();
    step();
    render_state().automatic_draw = drawing;
    EXPECT_EQ(log_text(), "110 -1 ");
    EXPECT_EQ(i->m_x, 110);
    EXPECT_EQ(i->m_xprevious, 110);
}

// The mover at (0, 0), box 0 .. 9; walls at x 15 .. 24.
TEST_F(runtime_motion_path, LinearStepMovesStraightWhenFree) {
    struct Case {
        const char* code;
        int walls;
        double ex, ey, result, dir;
    };
    enum { none = 0, solid = 1, other = 2 };
    const Case cases[] = {
        {"mp_linear_step(30, 40, 10, 0)", none, 6, 8, 0, 306.86989764584402},
        {"mp_linear_step(3, 4, 10, 0)", none, 3, 4, 1, 306.86989764584402},
        {"mp_linear_step(0, 0, 10, 0)", none, 0, 0, 1, 45}, // on the goal: nothing changes
        {"mp_linear_step(0, 50, 5, 0)", none, 0, 5, 0, 270},
        {"mp_linear_step(50, 0, 10, 0)", solid, 0, 0, 0, 45}, // blocked: no move
        {"mp_linear_step(8, 0, 10, 0)", solid, 0, 0, 1, 45},  // blocked, yet the goal was near
        {"mp_linear_step(50, 0, 10, 0)", other, 10, 0, 0, 0}, // non-solid is free...
        {"mp_linear_step(50, 0, 10, 1)", other, 0, 0, 0, 45}, // ...unless all count
        {"mp_linear_step_object(50, 0, 10, wall)", other, 0, 0, 0, 45},
        {"mp_linear_step_object(50, 0, 10, wall + 1)", other, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string code = c.code;
        if (c.walls != none) {
            const int w = wall(15, -50, 10, 100, c.walls == solid);
            if (size_t at = code.find("wall"); at != std::string::npos)
                code.replace(at, 4, std::to_string(w));
        }
        CInstance* i = mover(0, 0);
        i->set_direction(45);
        EXPECT_EQ(eval(i, code), c.result) << code << error;
        EXPECT_NEAR(i->m_x, c.ex, 1e-12) << c.code;
        EXPECT_NEAR(i->m_y, c.ey, 1e-12) << c.code;
        EXPECT_NEAR(i->m_direction, c.dir, 1e-9) << c.code;
        TearDown();
    }
}

TEST_F(runtime_motion_path, LinearPathRecordsTheRouteAndLeavesTheInstance) {
    const int p = path({{1, 1}, {2, 2}, {3, 1}}, true);
    path_get(p)->set_kind(kPathSmooth);
    CInstance* i = mover(0, 0);
    const std::string ps = std::to_string(p);
    ASSERT_TRUE(run(i, "motion_set(90, 2)"));
    EXPECT_EQ(eval(i, "mp_linear_path(" + ps + ", 25, 0, 10, 0)"), 1);
    const CPath& route = *path_get(p);
    EXPECT_EQ(route.kind(), kPathStraight);
    EXPECT_FALSE(route.closed());
    std::vector<double> xs;
    for (int k = 0; k < route.point_count(); ++k)
        xs.push_back(route.point(k).x);
    EXPECT_EQ(xs, (std::vector<double>{0, 10, 20, 25}));
    EXPECT_EQ(route.point(3).speed, 100);
    EXPECT_EQ(route.length(), 25);
    EXPECT_EQ((std::vector<double>{i->m_x, i->m_y, i->m_direction, i->m_speed}),
              (std::vector<double>{0, 0, 90, 2}));

    // A wall in the way: the route stops where the steps stop, and the answer is false.
    wall(28, -50, 10, 100);
    EXPECT_EQ(eval(i, "mp_linear_path(" + ps + ", 50, 0, 10, 0)"), 0);
    EXPECT_EQ(path_get(p)->point_count(), 2);
    EXPECT_EQ(path_get(p)->point(1).x, 10);
    EXPECT_EQ(i->m_x, 0);

    // A step size not above 0 changes nothing; a missing path is reported.
    EXPECT_EQ(eval(i, "mp_linear_path(" + ps + ", 25, 0, 0, 0)"), 0);
    EXPECT_EQ(path_get(p)->point_count(), 2);
    EXPECT_EQ(eval(i, "mp_linear_path(42, 25, 0, 10, 0)"), 0);
    EXPECT_EQ(last_action_error(), "Trying to assign to a non-existing path.");
}

TEST_F(runtime_motion_path, LinearPathGivesUpOnARouteOfTooManySteps) {
    const int p = path({});
    CInstance* i = mover(0, 0);
    // 0.0001 pixels a step would take a million and a half steps.
    EXPECT_EQ(eval(i, "mp_linear_path(" + std::to_string(p) + ", 150, 0, 0.0001, 0)"), 0);
    EXPECT_EQ(i->m_x, 0);
    EXPECT_GT(path_get(p)->point_count(), 0);
}
