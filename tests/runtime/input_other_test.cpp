// The other events of where instances are (outside the room or a view, on their boundary) and
// of the window's close button and the system asking the program to end.
#include "tests/runtime/input_fixture.h"

#include "runner/loading/settings.h"
#include "runner/platform/window.h"

using runtime_test::InputWorld;
using runtime_test::log_text;

class runtime_input_other : public InputWorld {
  protected:
    void SetUp() override {
        InputWorld::SetUp();
        game_state().rooms.clear();
        game_state().rooms.push_back(std::make_unique<RRoomState>());
        game_state().room_index = 0;
        room().m_width = 100;
        room().m_height = 80;
        // A 10 x 10 box with its origin at the top left: bbox_right = x + 9.
        box = add_sprite(10, 10, 0, 0, 0, 0, 9, 9);
        obj = add_object();
        object_get(obj)->m_sprite = box;
        for (int n : {0, 1, 40, 41, 50, 51})
            log_on(obj, ev_other, n, std::to_string(n));
    }
    void TearDown() override {
        game_state().rooms.clear();
        game_state().room_index = -1;
        settings() = RSettings{};
        InputWorld::TearDown();
    }
    CRoom& room() { return *running_room(); }
    // The events one instance at (x, y) gets from the stage.
    std::string events_at(double x, double y, bool shape = true) {
        instance_lists_clear();
        CInstance* inst = instance_append(obj, 0, 0);
        if (!shape) inst->set_sprite(-1);
        inst->set_position(x, y);
        log_text().clear();
        outside_events();
        return log_text();
    }
    int box = -1, obj = -1;
};

TEST_F(runtime_input_other, OutsideAndBoundaryOfTheRoom) {
    const struct {
        double x, y;
        bool shape;
        const char* expected;
    } cases[] = {
        {50, 40, true, ""},
        {95, 40, true, "1 "},  // over the right edge
        {100, 40, true, "1 "}, // bbox_left equal to the room width is still inside
        {101, 40, true, "0 1 "},
        {-9, 40, true, "1 "}, // bbox_right 0
        {-10, 40, true, "0 1 "},
        {40, 71, true, ""}, // bbox_bottom equal to the room height is clear
        {40, 72, true, "1 "},
        {40, -11, true, "0 1 "},
        {100, 80, false, ""}, // without a shape by the position, edges included
        {100.5, 0, false, "0 1 "},
        {0, -0.5, false, "0 1 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(events_at(c.x, c.y, c.shape), c.expected)
            << c.x << "," << c.y << " shape " << c.shape;
}

TEST_F(runtime_input_other, ViewEventsOnlyForVisibleViewsWhenViewsAreEnabled) {
    CView& v0 = room().m_views[0];
    v0.visible = true;
    v0.xview = 0, v0.yview = 0, v0.wview = 50, v0.hview = 50;
    CView& v1 = room().m_views[1];
    v1.xview = 0, v1.yview = 0, v1.wview = 10, v1.hview = 10; // not visible
    EXPECT_EQ(events_at(60, 10), "") << "views disabled";
    room().m_views_enabled = true;
    EXPECT_EQ(events_at(60, 10), "40 50 ");
    EXPECT_EQ(events_at(45, 10), "50 ");
    EXPECT_EQ(events_at(95, 75), "1 40 50 ") << "room events come before view events";
    v1.visible = true;
    EXPECT_EQ(events_at(20, 20), "41 51 ");
}

TEST_F(runtime_input_other, DestroyedInstancesGetNoEvent) {
    on(obj, ev_other, 0, "instance_destroy()");
    instance_append(obj, -50, 0);
    instance_append(obj, -50, 0)->m_destroyed = true;
    outside_events();
    EXPECT_EQ(log_text(), "0 ") << "destroyed by its outside event, it gets no boundary event";
}

TEST_F(runtime_input_other, CloseButtonActsAsEscapeOrPerformsItsEvent) {
    log_on(obj, ev_other, 30, "close");
    instance_append(obj, 10, 10);
    instance_append(obj, 20, 10);
    platform::Event close;
    close.kind = platform::EventKind::close;

    settings().close_as_escape = true;
    deliver_window_event(close);
    EXPECT_EQ(log_text(), "");
    EXPECT_TRUE(input_state().key_held[27]);
    EXPECT_EQ(input_state().keyboard_lastkey, 27);
    EXPECT_EQ(input_state().keyboard_key, 27);
    EXPECT_EQ(pending_command(), kNoPendingCommand) << "the window is not closed by it";

    settings().close_as_escape = false;
    input_state() = RInputState{};
    deliver_window_event(close);
    EXPECT_EQ(log_text(), "close close ");
    EXPECT_EQ(input_state().keyboard_lastkey, 0);
    EXPECT_EQ(pending_command(), kNoPendingCommand);

    platform::Event quit;
    quit.kind = platform::EventKind::quit;
    deliver_window_event(quit);
    EXPECT_EQ(pending_command(), kCommandEnd) << "the system asks the program to end";
}
