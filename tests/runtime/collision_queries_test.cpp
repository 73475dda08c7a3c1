// The place, position, collision, distance and nearest queries of the language, and the
// functions that destroy or change the instances at a point.
#include "tests/runtime/collision_fixture.h"

using runtime_test::CollisionWorld;
using runtime_test::log_text;

// Three objects share one 10 x 10 square sprite and only the wall is solid; each test starts with
// self at (0, 0), the wall at (100, 0) and the block at (0, 100).
class runtime_collision_queries : public CollisionWorld {
  protected:
    // The base SetUp runs first, so the sprites and objects are added to a fresh world.
    void SetUp() override {
        CollisionWorld::SetUp();
        int square = add_sprite(10, 10, 0, 0, 0, 0, 9, 9);
        player = add_sprite_object(square);
        wall = add_sprite_object(square, true);
        block = add_sprite_object(square);
        self = instance_append(player, 0, 0); // 100001, box 0..9 x 0..9
        instance_append(wall, 100, 0);        // 100002
        instance_append(block, 0, 100);       // 100003
    }
    // The text with P, W and K replaced by the object indexes.
    std::string with_objects(std::string text) const {
        // Only the capitals P, W and K are replaced, and the lower-case query names never contain
        // them; the loop ends because the digits put in hold no such letter.
        for (auto [letter, object] : {std::pair{'P', player}, {'W', wall}, {'K', block}})
            for (size_t p; (p = text.find(letter)) != std::string::npos;)
                text.replace(p, 1, std::to_string(object));
        return text;
    }
    int player = 0, wall = 0, block = 0;
    // The player's instance, which every query uses as self.
    CInstance* self = nullptr;
};

// Traced: place_free(95, 0) moves self's box to 95..104, over the wall's 100..109;
// distance_to_point(20, 5) is 20 − 9 = 11 past the right edge, and (12, 13) is 3 and 4 away, so 5;
// the wall is 100 − 9 = 91 away; the wall and the block are both 100 from (0, 0), so the furthest
// is a tie.
TEST_F(runtime_collision_queries, AnswersOfTheQueries) {
    const std::pair<const char*, double> cases[] = {
        {"place_free(95, 0)", 0}, // the solid wall
        {"place_free(89, 0)", 1},
        {"place_free(0, 95)", 1}, // the block is not solid
        {"place_empty(0, 95)", 0},
        {"place_empty(50, 50)", 1},
        {"place_meeting(95, 0, W)", 1},
        {"place_meeting(95, 0, all)", 1},
        {"place_meeting(95, 0, 100002)", 1},
        {"place_meeting(95, 0, K)", 0},
        {"place_meeting(0, 0, self)", 0}, // never meets itself
        {"place_meeting(0, 0, all)", 0},
        {"instance_place(0, 95, K)", 100003},
        {"instance_place(0, 95, self)", -4}, // -1 is not self here
        {"instance_place(95, 95, all)", -4},
        {"collision_point(5, 5, self, false, false)", -4},
        {"collision_point(5, 5, all, false, false)", 100001},
        {"collision_point(5, 5, all, false, true)", -4},
        {"collision_point(5, 5, P, true, false)", 100001},
        {"collision_point(5, 5, 100001, true, false)", 100001},
        {"collision_rectangle(200, 200, 0, 0, all, false, true)", 100002},
        {"collision_rectangle(10, 10, 99.5, 99.5, all, false, false)", -4},
        {"collision_circle(105, 12, 4, W, false, false)", 100002},
        {"collision_circle(113, 13, 4, W, false, false)",
         -4}, // only the rectangle reaches the corner
        {"collision_ellipse(-5, 50, 15, 120, all, false, false)", 100003},
        {"collision_line(0, 50, 200, 50, all, false, false)", -4},
        {"collision_line(0, 50, 200, -30, all, false, true)", 100002},
        {"position_empty(5, 5)", 0},
        {"position_empty(50, 50)", 1},
        {"position_meeting(5, 5, self)", 1}, // here -1 is self
        {"position_meeting(5, 5, W)", 0},
        {"instance_position(105, 5, W)", 100002},
        {"instance_position(5, 5, self)", -4},
        {"distance_to_point(5, 5)", 0},
        {"distance_to_point(20, 5)", 11},
        {"distance_to_point(-3, 5)", 3},
        {"distance_to_point(12, 13)", 5},
        {"distance_to_object(W)", 91},
        {"distance_to_object(all)", 91},
        {"distance_to_object(self)", 1000000},
        {"distance_to_object(99)", 1000000},
        {"distance_to_object(100001)", 1000000},
        {"instance_nearest(100, 0, all)", 100002},
        {"instance_nearest(0, 0, all)", 100001},
        {"instance_nearest(200000, 0, all)", -4}, // further than 100000 pixels
        {"instance_nearest(0, 0, 100002)", -4},   // never for an id
        {"instance_furthest(0, 0, all)", 100002}, // a tie keeps the first
        {"instance_furthest(0, 0, K)", 100003},
        {"instance_furthest(0, 0, 100002)", -4},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(eval(self, with_objects(text)), expected) << text;
    // The place tests put self back where it was, box included.
    EXPECT_EQ((std::vector<double>{self->m_x, self->m_y, double(self->bbox().left),
                                   double(self->bbox().bottom)}),
              (std::vector<double>{0, 0, 0, 9}));
}

TEST_F(runtime_collision_queries, OtherAndOverlapsInTheQueries) {
    // The second active instance is the wall, which run passes on as other.
    CInstance* wall_instance = instance_lists().active[1];
    ASSERT_TRUE(run(self,
                    with_objects("a = place_meeting(95, 0, other); b = distance_to_object(other); "
                                 "c = position_meeting(105, 5, other)"),
                    wall_instance));
    EXPECT_EQ(eval(self, "a == 1 && b == 91 && c == 1"), 1);
    instance_append(block, 5, 5); // overlapping self
    EXPECT_EQ(eval(self, with_objects("distance_to_object(K)")), 0);
    // The destroyed are never found.
    wall_instance->m_destroyed = true;
    // With the wall destroyed, place_free gives 1 and collision_point gives noone, so 1 + 10 * 1 =
    // 11.
    EXPECT_EQ(eval(self, "place_free(95, 0) + 10 * (collision_point(105, 5, all, 0, 0) == noone)"),
              11);
}

// The diagonal at (200, 0) sets room pixels (200 + k, k): (201, 0) lies in its box but on a clear
// pixel, while (201, 1) is set.
TEST_F(runtime_collision_queries, PreciseQueriesReadTheMasks) {
    int diagonal = add_mask_sprite({"#...", ".#..", "..#.", "...#"});
    int thing = add_sprite_object(diagonal);
    instance_append(thing, 200, 0); // 100004
    const std::pair<const char*, double> cases[] = {
        {"collision_point(201, 0, all, true, false)", -4},
        {"collision_point(201, 0, all, false, false)", 100004},
        {"collision_point(201, 1, all, true, false)", 100004},
        {"position_empty(201, 0)", 1}, // always precise
        // Self's square (no mask data) over the top-right corner of the diagonal.
        {"place_meeting(202, -8, all)", 0}, // rows 0..1 of columns 202..203 are clear
        {"place_meeting(201, -8, all)", 1}, // reaches (201, 1)
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(eval(self, text), expected) << text;
}

// The small square covers 102..105 x 2..5, so (101, 1) is only in the wall.
TEST_F(runtime_collision_queries, DestroyingAndChangingAtAPoint) {
    int other_square = add_sprite(4, 4, 0, 0, 0, 0, 3, 3);
    int small = add_sprite_object(other_square);
    on(wall, ev_destroy, 0, "log('wall destroyed')");
    on(block, ev_create, 0, "log('block created')");
    on(player, ev_destroy, 0, "log('player destroyed')");
    instance_append(small, 102, 2); // 100004, inside the wall's square too
    // The wall is changed into a block with events: the wall's destroy event runs first, then the
    // block's create event.
    ASSERT_TRUE(run(self, "position_change(101, 1, " + std::to_string(block) + ", true)"));
    EXPECT_EQ(log_text(), "wall destroyed block created ");
    auto& active = instance_lists().active;
    // The old wall stays in the list marked destroyed and the changed instance is appended, giving
    // five.
    ASSERT_EQ(active.size(), 5u);
    EXPECT_TRUE(active[1]->m_destroyed);
    EXPECT_EQ(active[4]->m_id, 100002); // the changed wall keeps its id
    EXPECT_EQ(active[4]->m_object_index, block);
    EXPECT_EQ(active[3]->m_object_index, small); // the small square is not at (101, 1)
    // An unknown object leaves an action error and changes nothing at (0, 0), while run still
    // succeeds.
    ASSERT_TRUE(run(self, "position_change(0, 0, 42, true)"));
    EXPECT_EQ(last_action_error(), "Asking to change into non-existing object: 42");
    EXPECT_FALSE(self->m_destroyed);

    log_text().clear();
    // (103, 3) lies in both the small square and the changed wall; neither object has a destroy
    // event now, so both are destroyed without a log.
    ASSERT_TRUE(run(self, "position_destroy(103, 3)"));
    EXPECT_EQ(log_text(), "");
    EXPECT_TRUE(active[3]->m_destroyed);
    EXPECT_TRUE(active[4]->m_destroyed);
    // (9, 9) is the last pixel of self's box, so self is destroyed and its destroy event runs.
    ASSERT_TRUE(run(self, "position_destroy(9, 9)"));
    EXPECT_EQ(log_text(), "player destroyed ");
    EXPECT_TRUE(self->m_destroyed);
}
