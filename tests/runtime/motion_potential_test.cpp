// The potential-field stepper: which direction a step takes near walls under each setting, the
// route it writes into a path, and the action that calls it.
#include "runner/runtime/collision.h"
#include "runner/runtime/motion_planning.h"
#include "tests/runtime/motion_fixture.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using runtime_test::function_action;
using runtime_test::MotionWorld;

namespace {

double cos_deg(double d) {
    return std::cos(d * std::numbers::pi / 180);
}
double sin_deg(double d) {
    return std::sin(d * std::numbers::pi / 180);
}

class runtime_motion_potential : public MotionWorld {
  protected:
    enum Walls { none, front, front_and_floor, front_not_solid, all_round };
    // The mover stands at (0, 50) (box 0..9 by 50..59) heading 0; the goal lies at (100, 50).
    // front: a wall of the room's height at x = 20; floor: below the mover's right, from
    // y = 62; all round: walls 5 pixels from every side of the box. Returns the front wall's
    // object.
    int build(Walls walls) {
        int w = -1;
        if (walls == front || walls == front_and_floor || walls == front_not_solid)
            w = wall(20, 0, 10, 100, walls != front_not_solid);
        if (walls == front_and_floor) wall(0, 62, 20, 38);
        if (walls == all_round) {
            wall(-8, 36, 4, 40);
            wall(14, 36, 4, 40);
            wall(-8, 36, 26, 4);
            wall(-8, 66, 26, 4);
        }
        return w;
    }
    std::vector<RPathPoint> points(int p) {
        std::vector<RPathPoint> v;
        for (int k = 0; k < path_get(p)->point_count(); ++k)
            v.push_back(path_get(p)->point(k));
        return v;
    }
};

TEST_F(runtime_motion_potential, StepDecisionsNearWalls) {
    struct Case {
        const char* settings; // maxrot, rotstep, ahead, onspot
        Walls walls;
        const char* code;
        double result, x, y, dir;
    };
    const double c30 = 4 * cos_deg(30), c50 = 4 * cos_deg(50), s50 = 4 * sin_deg(50);
    const Case cases[] = {
        {"30, 10, 3, 1", none, "mp_potential_step(100, 50, 4, 0)", 0, 4, 50, 0},
        // Straight on, 10 and 20 degrees off all see the wall within 3 steps; 30 below the
        // goal's direction is tried before 30 above it.
        {"30, 10, 3, 1", front, "mp_potential_step(100, 50, 4, 0)", 0, c30, 52, 330},
        {"30, 10, 3, 1", front_and_floor, "mp_potential_step(100, 50, 4, 0)", 0, c30, 48, 30},
        // Looking only one step ahead, the wall is not in the way yet.
        {"30, 10, 1, 1", front, "mp_potential_step(100, 50, 4, 0)", 0, 4, 50, 0},
        // 25 degrees off still meets the wall; 50 is the next angle tried.
        {"60, 25, 3, 1", front, "mp_potential_step(100, 50, 4, 0)", 0, c50, 50 + s50, 310},
        // No direction within 20 degrees is free: turn on the spot, or stay as it was.
        {"20, 10, 3, 1", front, "mp_potential_step(100, 50, 4, 0)", 0, 0, 50, 20},
        {"20, 10, 3, 0", front, "mp_potential_step(100, 50, 4, 0)", 0, 0, 50, 0},
        {"180, 10, 3, 0", all_round, "mp_potential_step(100, 50, 4, 0)", 0, 0, 50, 0},
        // Settings below 1 are raised to 1: a turn on the spot by one degree.
        {"-5, 0, 3, 1", front, "mp_potential_step(100, 50, 4, 0)", 0, 0, 50, 1},
        // The goal within one step: onto it when free, and true either way.
        {"30, 10, 3, 1", none, "mp_potential_step(0, 48, 4, 0)", 1, 0, 48, 90},
        {"30, 10, 3, 1", front, "mp_potential_step(12, 50, 15, 0)", 1, 0, 50, 0},
        {"30, 10, 3, 1", none, "mp_potential_step(0, 50, 4, 0)", 1, 0, 50, 0},
        // What counts as free.
        {"30, 10, 3, 1", front_not_solid, "mp_potential_step(100, 50, 4, 0)", 0, 4, 50, 0},
        {"30, 10, 3, 1", front_not_solid, "mp_potential_step(100, 50, 4, 1)", 0, c30, 52, 330},
        {"30, 10, 3, 1", front_not_solid, "mp_potential_step_object(100, 50, 4, wall)", 0, c30, 52,
         330},
        {"30, 10, 3, 1", front_not_solid, "mp_potential_step_object(100, 50, 4, wall + 1)", 0, 4,
         50, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string code = c.code;
        const int w = build(c.walls);
        if (size_t at = code.find("wall"); at != std::string::npos)
            code.replace(at, 4, std::to_string(w));
        CInstance* i = mover(0, 50);
        ASSERT_TRUE(run(i, std::string("mp_potential_settings(") + c.settings + ")"));
        const std::string what = std::string(c.settings) + ": " + code;
        EXPECT_EQ(eval(i, code), c.result) << what << error;
        EXPECT_NEAR(i->m_x, c.x, 1e-9) << what;
        EXPECT_NEAR(i->m_y, c.y, 1e-9) << what;
        EXPECT_NEAR(i->m_direction, c.dir, 1e-9) << what;
        TearDown();
    }
}

TEST_F(runtime_motion_potential, PathRecordsTheStepsAndLeavesTheInstance) {
    const int p = path({{1, 1}, {2, 2}, {3, 1}}, true);
    CInstance* i = mover(0, 50);
    i->set_direction(10);
    const std::string ps = std::to_string(p);
    EXPECT_EQ(eval(i, "mp_potential_path(" + ps + ", 95, 50, 10, 2, 0)"), 1) << error;
    std::vector<double> xs;
    for (const RPathPoint& q : points(p)) {
        xs.push_back(q.x);
        EXPECT_EQ(q.y, 50);
        EXPECT_EQ(q.speed, 100);
    }
    EXPECT_EQ(xs, (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95}));
    EXPECT_EQ(path_get(p)->kind(), kPathStraight);
    EXPECT_FALSE(path_get(p)->closed());
    EXPECT_EQ((std::vector<double>{i->m_x, i->m_y, i->m_direction}),
              (std::vector<double>{0, 50, 10}));

    // Bad arguments leave the path as it is.
    for (const char* args : {", 95, 50, 10, 0.9, 0)", ", 95, 50, 0, 2, 0)", ", 95, 50, -1, 2, 0)"})
        EXPECT_EQ(eval(i, "mp_potential_path(" + ps + args), 0) << args;
    EXPECT_EQ(path_get(p)->point_count(), 11);
    EXPECT_EQ(eval(i, "mp_potential_path(42, 95, 50, 10, 2, 0)"), 0);
}

TEST_F(runtime_motion_potential, PathAroundAWallWithinTheFactor) {
    // A wall from y = 30 down with a gap above it: the way round is about twice the straight
    // distance.
    const int w = wall(40, 30, 10, 70);
    const int p = path({{0, 0}});
    CInstance* i = mover(0, 50);
    const std::string ps = std::to_string(p);
    EXPECT_EQ(eval(i, "mp_potential_path(" + ps + ", 100, 50, 4, 1.2, 0)"), 0);
    EXPECT_LE(path_get(p)->length(), 1.2 * 100 + 4);
    EXPECT_EQ(eval(i, "mp_potential_path(" + ps + ", 100, 50, 4, 4, 0)"), 1);
    const std::vector<RPathPoint> route = points(p);
    EXPECT_EQ(route.back().x, 100);
    EXPECT_EQ(route.back().y, 50);
    for (const RPathPoint& q : route)
        EXPECT_TRUE(place_free(*i, q.x, q.y)) << q.x << ", " << q.y;
    // The object variant sees the same wall.
    EXPECT_EQ(
        eval(i, "mp_potential_path_object(" + ps + ", 100, 50, 4, 1.2, " + std::to_string(w) + ")"),
        0);
    EXPECT_EQ(eval(i, "mp_potential_path_object(" + ps + ", 100, 50, 4, 1.2, " +
                          std::to_string(w + 1) + ")"),
              1);
}

// Shut in on every side, the steps go nowhere: the search gives up instead of turning on the
// spot for ever, whether it turns or stands still.
TEST_F(runtime_motion_potential, PathGivesUpWhenShutIn) {
    build(all_round);
    const int p = path({{0, 0}});
    CInstance* i = mover(0, 50);
    for (const char* settings : {"30, 10, 3, 1", "30, 10, 3, 0", "1, 1, 3, 1"}) {
        ASSERT_TRUE(run(i, std::string("mp_potential_settings(") + settings + ")"));
        EXPECT_EQ(eval(i, "mp_potential_path(" + std::to_string(p) + ", 100, 50, 4, 100, 0)"), 0)
            << settings;
        for (const RPathPoint& q : points(p))
            EXPECT_EQ(std::pair(q.x, q.y), std::pair(0.0, 50.0)) << settings;
        EXPECT_EQ(i->m_direction, 0) << settings;
    }
}

TEST_F(runtime_motion_potential, ActionStepsTowardsARelativeGoal) {
    CInstance* i = mover(0, 50);
    build(front);
    CActionList list;
    list.push_back(function_action("action_potential_step", {100.0, 0.0, 4.0, 0.0}, true));
    execute_action_list(list, i, i);
    EXPECT_NEAR(i->m_x, 4 * cos_deg(30), 1e-9);
    EXPECT_NEAR(i->m_y, 52, 1e-9);
    EXPECT_NEAR(i->m_direction, 330, 1e-9);
    // As a question it answers whether the goal was within the step.
    list.back() = function_action("action_potential_step", {i->m_x + 1, 52.0, 4.0, 0.0});
    list.back().m_is_question = true;
    list.push_back(CAction::code_action("log('near')"));
    ASSERT_TRUE(list.back().compile());
    runtime_test::log_text().clear();
    execute_action_list(list, i, i);
    EXPECT_EQ(runtime_test::log_text(), "near ");
    EXPECT_NEAR(i->m_x, 4 * cos_deg(30) + 1, 1e-9);
}

} // namespace
