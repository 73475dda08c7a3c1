// The joystick functions and events, driven by SDL's virtual joystick standing in for the first
// joystick of the system.
#include "tests/runtime/input_fixture.h"

#include <SDL.h>

using runtime_test::InputWorld;
using runtime_test::log_text;

class runtime_input_joystick : public InputWorld {
  protected:
    // Fails when a real joystick is present, so the virtual one is always the first. Its name is
    // longer than 32 characters so that truncation can be checked.
    void SetUp() override {
        InputWorld::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        ASSERT_EQ(SDL_NumJoysticks(), 0) << "the tests expect no real joystick";
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 6, desc.nbuttons = 12, desc.nhats = 1;
        desc.name = "A Joystick With A Rather Long Product Name";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(index);
        ASSERT_TRUE(pad);
        self = instance_append(add_object(), 0, 0);
    }
    void TearDown() override {
        if (pad) SDL_JoystickClose(pad);
        // Index 0 is the virtual joystick, the only one attached.
        SDL_JoystickDetachVirtual(0);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        InputWorld::TearDown();
    }
    // Puts the stick at (x, y) in the game's 0..65535 positions.
    void stick(int x, int y) {
        // Game positions 0..65535 become SDL values by subtracting 32768: 0 gives -32768, 32768
        // gives 0 and 65535 gives 32767.
        SDL_JoystickSetVirtualAxis(pad, 0, Sint16(x - 32768));
        SDL_JoystickSetVirtualAxis(pad, 1, Sint16(y - 32768));
    }
    SDL_Joystick* pad = nullptr;
    CInstance* self = nullptr;
};

TEST_F(runtime_input_joystick, DirectionIsANumericKeypadCode) {
    const struct {
        int x, y, code;
    } cases[] = {
        {0, 0, 103},        {32768, 32768, 101}, {65535, 65535, 99},  {19999, 44000, 100},
        {20000, 44001, 98}, {44000, 19999, 104}, {44001, 20000, 102},
    };
    for (const auto& c : cases) {
        stick(c.x, c.y);
        EXPECT_EQ(eval(self, "joystick_direction(1)"), c.code) << c.x << "," << c.y;
    }
    // Id 2 has no device, so it reads as centred.
    EXPECT_EQ(eval(self, "joystick_direction(2)"), 101) << "no second joystick";
}

TEST_F(runtime_input_joystick, FunctionsDescribeAndReadTheDevice) {
    stick(0, 65535);
    SDL_JoystickSetVirtualAxis(pad, 5, 0);
    SDL_JoystickSetVirtualButton(pad, 0, 1);
    SDL_JoystickSetVirtualButton(pad, 11, 1);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
    const struct {
        const char* expression;
        double value;
    } cases[] = {
        {"joystick_exists(1)", 1},
        {"joystick_exists(7)", 1}, // any id but 2 is the first joystick
        {"joystick_exists(2)", 0},
        {"string_length(joystick_name(1))", 32},
        {"joystick_name(1) == \"A Joystick With A Rather Long Pr\"", 1},
        {"joystick_name(2) == \"\"", 1},
        {"joystick_axes(1) * 100 + joystick_buttons(1)", 612},
        {"joystick_has_pov(1) * 10 + joystick_has_pov(2)", 10},
        {"joystick_axes(2) + joystick_buttons(2)", 0},
        {"joystick_xpos(1)", -1},
        {"joystick_ypos(1) > 0.99 && joystick_ypos(1) < 1.01", 1},
        {"abs(joystick_vpos(1)) < 0.001 && abs(joystick_zpos(1)) < 0.001", 1},
        {"joystick_xpos(2)", 0},
        {"joystick_check_button(1, 1) + joystick_check_button(1, 12) * 10", 11},
        {"joystick_check_button(1, 2) + joystick_check_button(1, 0) + joystick_check_button(1, 33)",
         0},
        {"joystick_check_button(2, 1)", 0},
        {"joystick_pov(1)", 90},
        {"joystick_pov(2)", -1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(eval(self, c.expression), c.value) << c.expression;
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    EXPECT_EQ(eval(self, "joystick_pov(1)"), -1) << "centred";
}

TEST_F(runtime_input_joystick, EventsForDirectionsBeyondTheThresholdsAndButtons) {
    int obj = add_object();
    // Numbers 16..19 are left, right, up and down, and 21 onwards are buttons 1, 2 and so on; 31,
    // 32 and 36 must never fire.
    for (int n : {16, 17, 18, 19, 21, 22, 28, 31, 32, 36})
        log_on(obj, ev_mouse, n, std::to_string(n));
    instance_append(obj, 0, 0);
    const struct {
        int x, y;
        std::initializer_list<int> buttons;
        const char* expected;
    } cases[] = {
        {32768, 32768, {}, ""},
        {20000, 44000, {}, ""}, // the thresholds themselves fire nothing
        {19999, 44001, {}, "16 19 "},
        {44001, 19999, {0, 1, 7, 8}, "17 18 21 22 28 "}, // buttons past 8 have no event
    };
    for (const auto& c : cases) {
        stick(c.x, c.y);
        // Every button is released first so that each case starts from no buttons held.
        for (int b = 0; b < 12; ++b)
            SDL_JoystickSetVirtualButton(pad, b, 0);
        for (int b : c.buttons)
            SDL_JoystickSetVirtualButton(pad, b, 1);
        log_text().clear();
        joystick_events();
        EXPECT_EQ(log_text(), c.expected) << c.x << "," << c.y;
    }
}
