/*
 * Tests the SDL-backed game window. It opens headless windows, checks the GL core context by
 * drawing into it, enforces one window at a time, and checks window operations. It also checks how
 * SDL events reach the handler through process_messages, and how codes map between SDL and the
 * game's virtual keys. The helper open_headless reports a failed create with its error text and
 * returns null, so each caller asserts on the result before using it.
 */
#include "runner/platform/keys.h"
#include "runner/platform/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::unique_ptr<platform::Window> open_headless(int width = 64, int height = 48) {
    platform::WindowOptions options;
    options.caption = "test";
    options.width = width;
    options.height = height;
    options.headless = true;
    std::string error;
    auto window = platform::Window::create(options, &error);
    EXPECT_TRUE(window) << error;
    return window;
}

} // namespace

TEST(platform_window, HeadlessContextIsCoreGLAndDrawsForReal) {
    auto window = open_headless();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->headless());
    EXPECT_EQ(window->driver(), "offscreen");

    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Folding the version into one number, 3.3 becomes 33 and 4.1 becomes 41, so one comparison
    // checks at least 3.3.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

    int width = 0, height = 0;
    window->get_drawable_size(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

    // Two colours in two halves, so a read-back that ignores its coordinates fails too.
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The scissor limits the second clear to the left half: blue on the left, and the first orange
    // remains on the right.
    glScissor(0, 0, width / 2, height);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    unsigned char right[4] = {}, left[4] = {};
    // GL's origin is lower-left, so (width-1, height-1) is the top-right pixel (right half) and
    // (0,0) is the bottom-left one (left half).
    glReadPixels(width - 1, height - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(right[0], 255);
    // 0.5 × 255 = 127.5, which may round to 127 or 128, hence the tolerance of 1.
    EXPECT_NEAR(right[1], 128, 1);
    EXPECT_EQ(right[2], 0);
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(left[2], 255);
    window->swap();
}

TEST(platform_window, WindowOperationsAndSecondWindowRefused) {
    auto window = open_headless();
    ASSERT_TRUE(window);
    std::string error;
    // While one window is open, a second create fails and fills in the error text.
    EXPECT_FALSE(platform::Window::create({}, &error));
    EXPECT_FALSE(error.empty());

    // The caption holds non-ASCII UTF-8 bytes, which must come back unchanged.
    window->set_caption("Caption \xc3\xa9");
    EXPECT_EQ(window->caption(), "Caption \xc3\xa9");
    window->set_size(100, 80);
    int w = 0, h = 0;
    window->get_size(&w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    window->set_visible(true);
    EXPECT_TRUE(window->visible());
    window->set_visible(false);
    EXPECT_FALSE(window->visible());
    window->set_fullscreen(true);
    EXPECT_TRUE(window->fullscreen());
    window->set_fullscreen(false);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_GT(platform::display_mode().width, 0);
}

TEST(platform_window, OffscreenDriverFromTheEnvironmentCountsAsHeadless) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "offscreen")
        GTEST_SKIP() << "runs with SDL_VIDEODRIVER=offscreen, as CTest sets it";
    std::string error;
    auto window = platform::Window::create({}, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_TRUE(window->headless());
}

TEST(platform_window, WindowCanBeReopenedAfterClosing) {
    // Opening twice shows that closing a window frees the one-window slot and its context.
    for (int i = 0; i < 2; ++i) {
        auto window = open_headless(32, 32);
        ASSERT_TRUE(window);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[1], 255);
    }
}

TEST(platform_window, EventsReachTheHandlerInGameNumbering) {
    auto window = open_headless();
    ASSERT_TRUE(window);
    std::vector<platform::Event> seen;
    window->set_event_handler([&](const platform::Event& e) { seen.push_back(e); });
    // Flushing first keeps leftover events from other tests out of the count below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // what earlier windows left behind

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_LEFT;
    SDL_PushEvent(&key);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 5;
    button.button.y = 7;
    SDL_PushEvent(&button);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    SDL_PushEvent(&wheel);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    // The close button is a window event; a quit event comes from the system (a signal).
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);

    // The waiting routines reach the window through process_messages().
    platform::process_messages();
    // Five events were pushed and all five must arrive, in the order they were pushed.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].kind, platform::EventKind::key_down);
    // SDLK_LEFT arrives as 37 in the game's numbering, not as the SDL keycode.
    EXPECT_EQ(seen[0].key, 37);
    EXPECT_EQ(seen[1].kind, platform::EventKind::mouse_down);
    EXPECT_EQ(seen[1].button, platform::mouse_right);
    EXPECT_EQ(seen[1].x, 5);
    EXPECT_EQ(seen[1].y, 7);
    // The wheel amount keeps its sign: -2 stays -2.
    EXPECT_EQ(seen[2].wheel, -2);
    EXPECT_EQ(seen[3].kind, platform::EventKind::quit);
    EXPECT_EQ(seen[4].kind, platform::EventKind::close);
}

TEST(platform_window, VirtualKeyCodes) {
    struct Case {
        int sdl;
        int vk;
    };
    // SDLK_F13 gives 0, so the round trip below is skipped for it.
    const Case cases[] = {
        {SDLK_a, 65},      {SDLK_z, 90},      {SDLK_0, 48},     {SDLK_9, 57},
        {SDLK_F1, 112},    {SDLK_F12, 123},   {SDLK_KP_0, 96},  {SDLK_KP_9, 105},
        {SDLK_RETURN, 13}, {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32}, {SDLK_RSHIFT, 16},
        {SDLK_LCTRL, 17},  {SDLK_RALT, 18},   {SDLK_DOWN, 40},  {SDLK_DELETE, 46},
        {SDLK_QUOTE, 222}, {SDLK_F13, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::virtual_key(c.sdl), c.vk) << c.sdl;
        // Synthesized keys go the other way and must come back as the same code.
        if (c.vk != 0) {
            // A nonzero virtual key turned into an SDL keycode and back must give the same number.
            EXPECT_EQ(platform::virtual_key(platform::sdl_keycode(c.vk)), c.vk) << c.vk;
        }
    }
    // 7 has no SDL counterpart and gives 0.
    EXPECT_EQ(platform::sdl_keycode(7), 0);
}
