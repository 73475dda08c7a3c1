// The collision events of a step: the order of pairs and instances, solid instances put back
// and moved again, parents, and the candidate grid giving the very events of the plain order.
#include "tests/runtime/collision_fixture.h"

#include <random>

using runtime_test::CollisionWorld;
using runtime_test::log_text;

class runtime_collision_events : public CollisionWorld {};

// Instances 1..5 get ids 100001..100005. Instance 1 with 3 logs A's event 1013 and then B's 2031,
// then 2 with 3 logs 1023 and 2032; the same pairs come again with B's event first. Instance 4
// overlaps nothing, and the destroyed 5 is skipped.
TEST_F(runtime_collision_events, PairsAndInstancesInListOrderEachEventTwiceWhenBothHaveOne) {
    int square = add_sprite(10, 10, 0, 0, 0, 0, 9, 9);
    int a = add_sprite_object(square);
    int b = add_sprite_object(square);
    const std::string a_id = std::to_string(a), b_id = std::to_string(b);
    // Each event logs 1000 (A) or 2000 (B) + 10 * own number + other's number.
    on(a, ev_collision, b, "log(1000 + (id - 100000) * 10 + other.id - 100000)");
    on(b, ev_collision, a, "log(2000 + (id - 100000) * 10 + other.id - 100000)");
    instance_append(a, 0, 0);                     // 1
    instance_append(a, 5, 0);                     // 2
    instance_append(b, 3, 0);                     // 3
    instance_append(b, 100, 100);                 // 4, far away
    instance_append(a, 2, 2)->m_destroyed = true; // 5, destroyed: never collides
    // The plain order and the grid must give this one log, so the log is cleared before each run.
    for (bool grid : {false, true}) {
        log_text().clear();
        handle_collision_events(grid);
        EXPECT_EQ(log_text(), "1013 2031 1023 2032 2031 1013 2032 1023 ") << "grid " << grid;
    }
}

TEST_F(runtime_collision_events, AnEventForAParentCatchesItsChildren) {
    int square = add_sprite(10, 10, 0, 0, 0, 0, 9, 9);
    int parent = add_sprite_object(square);
    int child = add_sprite_object(square, false, parent);
    int x = add_sprite_object(square);
    on(x, ev_collision, parent, "log(other.object_index)");
    instance_append(child, 4, 4);
    instance_append(x, 0, 0);
    instance_append(parent, 6, 0);
    handle_collision_events();
    // Pairs in increasing order of the other object: the parent's instance, then the child's.
    EXPECT_EQ(log_text(), std::to_string(parent) + " " + std::to_string(child) + " ");
}

// The ball at 45 overlaps the wall at 50. Against a solid wall it is put back to x 30 and
// path_position 0.25 before its event, then moved by hspeed again: reversed, it lands at 30 − 15 =
// 15; unchanged, it lands at 45, overlaps again and is put back to 30. Against a wall that is not
// solid the event sees 45 and nothing moves; made solid in the event, it moves on to 45 + 15 = 60.
TEST_F(runtime_collision_events, SolidInstancesArePutBackThenMovedOnceMore) {
    struct Case {
        const char* what;
        bool wall_solid;
        const char* ball_event;
        const char* log;
        double final_x;
        double final_path_position;
    };
    const Case cases[] = {
        {"reversing ball moves away", true, "log(x); hspeed = -hspeed", "30 ", 15, 0.25},
        {"ball still overlapping is put back again", true, "log(x)", "30 ", 30, 0.25},
        {"not solid: nothing moves", false, "log(x)", "45 ", 45, 0.5},
        {"becoming solid in the event moves it on", false, "log(x); solid = true", "45 ", 60, 0.5},
    };
    for (const Case& c : cases) {
        // Each case runs between its own SetUp and TearDown, so one case's objects and instances
        // are gone for the next; the fixture also runs them around the whole test.
        SetUp();
        int square = add_sprite(10, 10, 0, 0, 0, 0, 9, 9);
        int wall = add_sprite_object(square, c.wall_solid);
        int ball = add_sprite_object(square);
        on(ball, ev_collision, wall, c.ball_event);
        instance_append(wall, 50, 0);
        CInstance* b = instance_append(ball, 30, 0); // previous position 30
        b->set_hspeed(15);
        b->set_position(45, 0);
        b->m_path_positionprevious = 0.25;
        b->m_path_position = 0.5;
        handle_collision_events();
        EXPECT_EQ(log_text(), c.log) << c.what;
        EXPECT_EQ(b->m_x, c.final_x) << c.what;
        EXPECT_EQ(b->m_path_position, c.final_path_position) << c.what;
        // The box follows x, so its left edge equals the final x.
        EXPECT_EQ(b->bbox().left, int(c.final_x)) << c.what;
        TearDown();
    }
}

TEST_F(runtime_collision_events, TheGridGivesTheEventsOfThePlainOrder) {
    // A crowded little room whose events move, destroy and create instances, so that the grid
    // must follow every change the events make.
    int box = add_sprite(8, 8, 0, 0, 0, 0, 7, 7);
    int flat = add_sprite(12, 6, 6, 3, 0, 0, 11, 5);
    int diagonal = add_mask_sprite({"#...", ".#..", "..#.", "...#"});
    int a = add_sprite_object(box);
    int b = add_sprite_object(flat);
    int c = add_sprite_object(diagonal);
    on(a, ev_collision, b, "log(id); log(other.id); other.x += 7;");
    // b destroys itself when its id is a multiple of 5, so the grid must drop instances in the
    // middle of a step.
    on(b, ev_collision, a, "log(id); if ((id mod 5) == 0) instance_destroy(); y -= 3;");
    // A c meeting a c moves 40 past the other, and ids that are multiples of 7 create a new c that
    // the grid has not seen.
    on(c, ev_collision, c,
       "log(id); x = other.x + 40; if ((id mod 7) == 0) instance_create(x, y + 2, " +
           std::to_string(c) + ")");
    // A box that grows or shrinks without moving must be followed too.
    on(a, ev_collision, c,
       "log(-id); other.y += 11; solid = !solid; other.image_xscale = 5 - other.image_xscale;");
    auto run_room = [&](unsigned seed, bool grid) {
        instance_lists_clear();
        // Ids appear in the log and in the state, so both runs must start numbering from the same
        // id.
        last_instance_id() = kFirstInstanceId;
        log_text().clear();
        // A fixed seed makes both runs build the same 90 instances from the same draws.
        std::mt19937 random(seed);
        auto coordinate = [&] { return double(random() % 150); };
        for (int k = 0; k < 90; ++k) {
            // The objects cycle a, b, c, thirty instances each.
            int object = k % 3 == 0 ? a : k % 3 == 1 ? b : c;
            CInstance* i = instance_append(object, coordinate(), coordinate());
            i->m_solid = random() % 4 == 0;
            i->set_hspeed(double(int(random() % 7) - 3));
            // A previous position one step behind gives solid instances a place to be put back to.
            i->m_xprevious = i->m_x - i->m_hspeed;
            if (object == c) i->set_xscale(3), i->set_yscale(2);
        }
        handle_collision_events(grid);
        std::string state = log_text();
        for (const CInstance* i : instance_lists().active)
            state += "\n" + std::to_string(i->m_id) + " " + std::to_string(i->m_x) + " " +
                     std::to_string(i->m_y) + (i->m_destroyed ? " destroyed" : "");
        return state;
    };
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::string plain = run_room(seed, false);
        // The text before the first newline is the event log; more than 40 characters of it shows
        // that the events really ran for this seed.
        EXPECT_GT(plain.find('\n'), 40u) << "seed " << seed << ": too few collisions to mean much";
        EXPECT_EQ(run_room(seed, true), plain) << "seed " << seed;
    }
}
