// The mouse: button tables and checks, the mouse events of a step for the instances under the
// mouse and for all, enter and leave, the wheel, and the mouse in room coordinates through views.
#include "tests/runtime/input_fixture.h"

#include "runner/graphics/game_window.h"
#include "runner/platform/window.h"

#include <vector>

using runtime_test::InputWorld;
using runtime_test::log_text;

namespace {

// The window reports the cursor at (x, y), optionally with a button going down or up.
void mouse_at(int x, int y, platform::EventKind kind = platform::EventKind::mouse_move,
              int button = 0) {
    // Only the kind, the position and the button are set; every other field of the event keeps its
    // default value.
    platform::Event e;
    e.kind = kind, e.x = x, e.y = y, e.button = button;
    input_window_event(e);
}

} // namespace

class runtime_input_mouse : public InputWorld {
  protected:
    void SetUp() override {
        InputWorld::SetUp();
        // The 32 x 32 sprite has its origin and its box at the top left, so an instance at (x, y)
        // covers x to x + 31 on both axes.
        box = add_sprite(32, 32, 0, 0, 0, 0, 31, 31);
    }
    void TearDown() override {
        // One test sets view 0; clearing the mappings here keeps that view from changing the mouse
        // coordinates of the tests that run after it.
        clear_view_mappings();
        InputWorld::TearDown();
    }
    // An object with the box sprite whose mouse events `numbers` log "<name><number>".
    int logging_object(const std::string& name, std::initializer_list<int> numbers) {
        int obj = add_object();
        object_get(obj)->m_sprite = box;
        for (int n : numbers)
            log_on(obj, ev_mouse, n, name + std::to_string(n));
        return obj;
    }
    int box = -1;
};

TEST_F(runtime_input_mouse, ButtonChecksReadTheTables) {
    CInstance* self = instance_append(add_object(), 0, 0);
    // The three digits are held, pressed and released, in that order: "110" means the button is
    // down and went down in this step.
    auto checks = [&](int b) {
        const std::string n = std::to_string(b);
        return std::to_string(int(eval(self, "mouse_check_button(" + n + ")"))) +
               std::to_string(int(eval(self, "mouse_check_button_pressed(" + n + ")"))) +
               std::to_string(int(eval(self, "mouse_check_button_released(" + n + ")")));
    };
    // Button -1 asks about any button and 0 about none; "111" for none with no messages shows all
    // three checks are true when nothing is held.
    struct Case {
        const char* what;
        std::vector<std::pair<bool, int>> messages; // down?, button
        int button;
        const char* expected;
    } cases[] = {
        {"right goes down", {{true, 2}}, 2, "110"},
        {"any while right is down", {{true, 2}}, -1, "110"},
        {"none while right is down", {{true, 2}}, 0, "001"},
        {"none without buttons", {}, 0, "111"},
        {"clicked between steps", {{true, 1}, {false, 1}}, 1, "011"},
        {"middle", {{true, 3}}, 3, "110"},
        {"button 4 is ignored", {{true, 4}}, -1, "000"},
        {"asking for button 4", {{true, 1}}, 4, "000"},
    };
    for (const Case& c : cases) {
        // The state is reset on every pass, so the held, pressed and released tables of one case
        // never leak into the next.
        input_state() = RInputState{};
        for (auto [down, b] : c.messages)
            down ? input_mouse_down(b) : input_mouse_up(b);
        EXPECT_EQ(checks(c.button), c.expected) << c.what;
    }
    input_state() = RInputState{};
    // Right goes down, then left, then right goes up: mouse_button is 0 although left is still
    // held, and mouse_lastbutton is 1, so the check is 0 * 10 + 1 = 1.
    input_mouse_down(2);
    input_mouse_down(1);
    input_mouse_up(2);
    EXPECT_EQ(eval(self, "mouse_button * 10 + mouse_lastbutton"), 1)
        << "any button up clears mouse_button";
}

TEST_F(runtime_input_mouse, InstanceEventsGoToEveryInstanceUnderTheMouseGlobalOnesToAll) {
    int obj = logging_object("e", {3, 50});
    // Event 0 logs x, so each instance under the mouse prints its own position instead of a name.
    on(obj, ev_mouse, 0, "log(x)");
    // Two instances overlap under the point, a third is elsewhere.
    instance_append(obj, 0, 0);
    // Boxes at (0, 0) and (10, 10) span 0..31 and 10..41, and both hold (20, 20); the box at (200,
    // 200) does not.
    instance_append(obj, 10, 10);
    instance_append(obj, 200, 200);

    mouse_at(20, 20, platform::EventKind::mouse_down, platform::mouse_left);
    input_step();
    EXPECT_EQ(log_text(), "0 10 e50 e50 e50 ")
        << "left button for both under the mouse, global for all";
    log_text().clear();
    mouse_at(20, 20, platform::EventKind::mouse_up, platform::mouse_left);
    input_step();
    // After the release only the two instances under the mouse get event 3, and no global event is
    // logged.
    EXPECT_EQ(log_text(), "e3 e3 ");
}

TEST_F(runtime_input_mouse, ClickEventsComeInTheirOrder) {
    int obj = logging_object("e", {0, 1, 3, 4, 5, 7, 8, 12, 13, 50, 51, 53, 54, 56, 57});
    instance_append(obj, 0, 0);

    mouse_at(5, 5, platform::EventKind::mouse_down, platform::mouse_right);
    mouse_at(5, 5, platform::EventKind::mouse_down, platform::mouse_left);
    input_step();
    // Held events come first, left before right; then each button's pressed events, each one
    // followed by its global counterpart.
    EXPECT_EQ(log_text(), "e0 e50 e1 e51 e4 e12 e53 e5 e12 e54 ");
    log_text().clear();
    mouse_at(5, 5, platform::EventKind::mouse_up, platform::mouse_right);
    input_step();
    // Left is still held, so its held events repeat; right only gets its released events.
    EXPECT_EQ(log_text(), "e0 e50 e8 e13 e57 ");
    log_text().clear();
    // Pressed and released between two steps: both in the same step, button events too.
    mouse_at(5, 5, platform::EventKind::mouse_up, platform::mouse_left);
    mouse_at(5, 5, platform::EventKind::mouse_down, platform::mouse_right);
    mouse_at(5, 5, platform::EventKind::mouse_up, platform::mouse_right);
    input_step();
    // Right went down and up between steps, yet in this step it is still counted as held and
    // pressed; its released events come after those of left.
    EXPECT_EQ(log_text(), "e1 e51 e5 e12 e54 e7 e13 e56 e8 e13 e57 ");
    log_text().clear();
    input_step();
    // With no messages and no buttons held, only event 3 remains.
    EXPECT_EQ(log_text(), "e3 ");
}

TEST_F(runtime_input_mouse, EnterAndLeaveCompareWithThePreviousStep) {
    int obj = logging_object("e", {10, 11});
    // The box spans 100..131. (110, 110) enters and (120, 120) stays inside. (300, 0) leaves, and
    // (131, 131), the last pixel of the box, enters again.
    instance_append(obj, 100, 100);
    const struct {
        int x, y;
        const char* expected;
    } path[] = {{0, 0, ""},       {110, 110, "e10 "}, {120, 120, ""},
                {300, 0, "e11 "}, {0, 0, ""},         {131, 131, "e10 "}};
    for (const auto& at : path) {
        mouse_at(at.x, at.y);
        input_step();
        EXPECT_EQ(log_text(), at.expected) << at.x << "," << at.y;
        log_text().clear();
    }
}

TEST_F(runtime_input_mouse, WheelEventsLastOneStep) {
    int obj = logging_object("e", {60, 61});
    instance_append(obj, 500, 500); // global events need no position
    platform::Event up, down;
    up.kind = down.kind = platform::EventKind::wheel;
    up.wheel = 2, down.wheel = -1;
    input_window_event(up);
    input_window_event(down);
    // Both wheel messages arrive before the first step, so both events fire in it. The second step
    // has one message; the third has none and logs nothing.
    input_step();
    input_window_event(up);
    input_step();
    input_step();
    EXPECT_EQ(log_text(), "e60 e61 e60 ");
}

TEST_F(runtime_input_mouse, MouseIsInRoomCoordinatesThroughTheViewUnderIt) {
    int obj = logging_object("e", {4});
    instance_append(obj, 1000, 500);
    CInstance* self = instance_lists().active.back();
    // View 0 shows the room from (1000, 500) in the top-left quarter of the region.
    RViewMapping& v = view_mapping(0);
    v.used = true;
    v.view_x = 1000, v.view_y = 500, v.view_width = 320, v.view_height = 240;
    // The port maps window (0..320, 0..240) onto room (1000..1320, 500..740) at scale 1, so window
    // (10, 20) becomes room (1010, 520).
    v.port_x = 0, v.port_y = 0, v.port_width = 320, v.port_height = 240;

    mouse_at(10, 20, platform::EventKind::mouse_down, platform::mouse_left);
    // mouse_x and mouse_y are read before any step, so the event alone has already updated them.
    EXPECT_EQ(eval(self, "mouse_x * 10000 + mouse_y"), 1010 * 10000 + 520);
    input_step();
    EXPECT_EQ(log_text(), "e4 ");
    EXPECT_EQ(input_state().mouse_x, 1010);
}
