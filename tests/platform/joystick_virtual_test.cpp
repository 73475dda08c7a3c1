// The joystick service read through SDL's virtual joystick: positions in the 0..65535 range,
// buttons as bits, the hat in hundredths of a degree, devices that come and go.
#include "runner/platform/joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class platform_joystick : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // With no real devices, each virtual device attached by a test gets index 0.
        ASSERT_EQ(SDL_NumJoysticks(), 0) << "the tests expect no real joystick";
    }
    void TearDown() override {
        // Devices are detached from the highest index down, so detaching one does not shift the
        // indices still to be visited.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // Attaches a virtual device and opens it to move its controls.
    SDL_Joystick* attach(const char* name, int axes, int buttons, int hats) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        // The commas here are comma operators, so the three counts are set in a single statement.
        desc.naxes = Uint16(axes), desc.nbuttons = Uint16(buttons), desc.nhats = Uint16(hats);
        desc.name = name;
        // The returned index is the device index that SDL_JoystickOpen expects.
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return SDL_JoystickOpen(index);
    }
};

} // namespace

TEST_F(platform_joystick, ReadsPositionsButtonsAndHat) {
    SDL_Joystick* pad = attach("Test Pad", 6, 10, 1);
    ASSERT_TRUE(pad);
    platform::JoystickInfo info;
    ASSERT_TRUE(platform::joystick_info(0, &info));
    EXPECT_EQ(info.name, "Test Pad");
    EXPECT_EQ(info.axes, 6);
    EXPECT_EQ(info.buttons, 10);
    EXPECT_TRUE(info.has_pov);

    // Positions are the SDL value plus 32768. -32768 becomes 0, 32767 becomes 65535, an untouched
    // axis (0) becomes 32768, and -1 becomes 32767.
    SDL_JoystickSetVirtualAxis(pad, 0, -32768);
    SDL_JoystickSetVirtualAxis(pad, 1, 32767);
    SDL_JoystickSetVirtualAxis(pad, 5, -1);
    // Button n sets bit n, so buttons 0 and 9 give (1 << 0) | (1 << 9).
    SDL_JoystickSetVirtualButton(pad, 0, 1);
    SDL_JoystickSetVirtualButton(pad, 9, 1);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFTDOWN);
    platform::JoystickPosition p;
    ASSERT_TRUE(platform::joystick_read(0, &p));
    EXPECT_EQ(p.axis[0], 0);
    EXPECT_EQ(p.axis[1], 65535);
    EXPECT_EQ(p.axis[2], 32768);
    EXPECT_EQ(p.axis[5], 32767);
    EXPECT_EQ(p.buttons, (1u << 0) | (1u << 9));
    // Left-down is 225 degrees, which is 22500 in hundredths of a degree.
    EXPECT_EQ(p.pov, 22500);

    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    ASSERT_TRUE(platform::joystick_read(0, &p));
    EXPECT_EQ(p.pov, platform::kPovCentred);
    // Only one device is attached, so index 1 fails.
    EXPECT_FALSE(platform::joystick_read(1, &p)) << "there is no second joystick";
    SDL_JoystickClose(pad);
}

TEST_F(platform_joystick, MissingControlsStayCentredAndDevicesComeAndGo) {
    SDL_Joystick* pad = attach("Two Axes", 2, 1, 0);
    ASSERT_TRUE(pad);
    platform::JoystickPosition p;
    ASSERT_TRUE(platform::joystick_read(0, &p));
    // The device has only two axes, so axis 4 reads as centred.
    EXPECT_EQ(p.axis[4], platform::kJoystickCentre);
    EXPECT_EQ(p.pov, platform::kPovCentred);
    platform::JoystickInfo info;
    ASSERT_TRUE(platform::joystick_info(0, &info));
    EXPECT_FALSE(info.has_pov);

    SDL_JoystickClose(pad);
    // The device is closed before it is detached.
    SDL_JoystickDetachVirtual(0);
    EXPECT_FALSE(platform::joystick_read(0, &p));
    EXPECT_FALSE(platform::joystick_info(0, &info));

    SDL_Joystick* other = attach("Another", 3, 2, 1);
    ASSERT_TRUE(other);
    ASSERT_TRUE(platform::joystick_info(0, &info));
    // The name comes from the new device, so the service does not keep reading the old, gone one
    // at index 0.
    EXPECT_EQ(info.name, "Another") << "a new device at the same index is opened anew";
    SDL_JoystickClose(other);
}
