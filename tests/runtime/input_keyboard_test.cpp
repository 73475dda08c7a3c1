// The keyboard: the handlers that fill the key tables, the keyboard, key-press and key-release
// events of a step, the key map, typed text, and keys arriving as real SDL events.
#include "tests/runtime/input_fixture.h"

#include "runner/platform/window.h"

#include <SDL.h>

#include <vector>

using runtime_test::InputWorld;
using runtime_test::log_text;

namespace {

// kLeft is compared with vk_left in the key-map test.
constexpr int kA = 65, kB = 66, kLeft = 37;

// One window message: a key going down ('d') or up ('u').
struct KeyMessage {
    // 'd' means down; any other character is treated as up.
    char what;
    int key;
};

// Feeds the input handlers directly, without a window or SDL.
void deliver(const std::vector<KeyMessage>& messages) {
    for (const KeyMessage& m : messages) {
        if (m.what == 'd')
            input_key_down(m.key);
        else
            input_key_up(m.key);
    }
}

} // namespace

class runtime_input_keyboard : public InputWorld {
  protected:
    // keyboard_check, _pressed and _released of `key` as "held pressed released".
    std::string checks(int key) {
        // Each call adds a new object and instance just to have a self for eval.
        CInstance* self = instance_append(add_object(), 0, 0);
        const std::string k = std::to_string(key);
        return std::to_string(int(eval(self, "keyboard_check(" + k + ")"))) + " " +
               std::to_string(int(eval(self, "keyboard_check_pressed(" + k + ")"))) + " " +
               std::to_string(int(eval(self, "keyboard_check_released(" + k + ")")));
    }
};

TEST_F(runtime_input_keyboard, ChecksReadTheTablesOfTheStep) {
    struct Case {
        const char* what;
        std::vector<KeyMessage> messages;
        int key;
        // Key 1 is vk_anykey and 0 is vk_nokey: vk_nokey answers 1 for each table in which no key
        // is set, so with nothing pressed it gives "1 1 1". A tap between steps is pressed and
        // released but not held. A second down only repeats and counts once. An up without a down
        // still counts as released. Codes outside the table, such as 300 and -5, are dropped and
        // do not even count as any key.
        const char* expected; // held pressed released
    } cases[] = {
        {"key goes down", {{'d', kA}}, kA, "1 1 0"},
        {"any key while one is down", {{'d', kA}}, 1, "1 1 0"},
        {"no key while one is down", {{'d', kA}}, 0, "0 0 1"},
        {"no key at all", {}, 0, "1 1 1"},
        {"any key with none", {}, 1, "0 0 0"},
        {"tapped between two steps", {{'d', kA}, {'u', kA}}, kA, "0 1 1"},
        {"auto-repeat presses once", {{'d', kA}, {'d', kA}}, kA, "1 1 0"},
        {"released without going down", {{'u', kA}}, kA, "0 0 1"},
        {"other key", {{'d', kA}}, kB, "0 0 0"},
        {"code above the table", {{'d', 300}}, 300, "0 0 0"},
        {"negative code", {{'d', -5}}, -5, "0 0 0"},
        {"message with a code above the table", {{'d', 300}}, 1, "0 0 0"},
    };
    for (const Case& c : cases) {
        // No step runs between cases, so the tables are reset by hand.
        input_state() = RInputState{};
        deliver(c.messages);
        EXPECT_EQ(checks(c.key), c.expected) << c.what;
    }
}

TEST_F(runtime_input_keyboard, HeldKeyFiresEveryStepPressOnceReleaseOnce) {
    int obj = add_object();
    log_on(obj, ev_keyboard, kA, "key");
    log_on(obj, ev_keypress, kA, "press");
    log_on(obj, ev_keyrelease, kA, "release");
    instance_append(obj, 0, 0);

    // Per step: a down, nothing, a repeated down while held, an up, nothing. Only the first step
    // presses and only the fourth releases.
    const std::vector<KeyMessage> before_step[] = {{{'d', kA}}, {}, {{'d', kA}}, {{'u', kA}}, {}};
    for (const auto& messages : before_step) {
        deliver(messages);
        input_step();
        // "| " marks the end of each step in the log.
        log_text() += "| ";
    }
    EXPECT_EQ(log_text(), "key press | key | key | release | | ");
}

TEST_F(runtime_input_keyboard, PassesRunKeysInOrderThenNoKeyOrAnyKey) {
    int first = add_object(), second = add_object();
    for (int obj : {first, second}) {
        const std::string o = std::to_string(obj);
        for (int kind : {ev_keyboard, ev_keypress, ev_keyrelease}) {
            const std::string k = kind == ev_keyboard ? "k" : kind == ev_keypress ? "p" : "r";
            log_on(obj, kind, kA, k + "A" + o);
            log_on(obj, kind, kB, k + "B" + o);
            log_on(obj, kind, 0, k + "none" + o);
            log_on(obj, kind, 1, k + "any" + o);
        }
    }
    instance_append(second, 0, 0);
    instance_append(first, 0, 0);

    // B goes down before A; the passes still visit A first. A key above 128 has no event
    // list and only counts towards vk_anykey.
    deliver({{'d', kB}, {'d', kA}, {'d', 200}});
    input_step();
    // Object 0 logs before object 1 although its instance was added second. Keys run in code order
    // (A, then B, then any), pass by pass: keyboard, press, release. Nothing was released, so the
    // release pass fires only the no-key event.
    EXPECT_EQ(log_text(), "kA0 kA1 kB0 kB1 kany0 kany1 pA0 pA1 pB0 pB1 pany0 pany1 rnone0 rnone1 ");
    log_text().clear();
    deliver({{'u', kA}, {'u', kB}, {'u', 200}});
    input_step();
    // Nothing is held or newly pressed, so those passes fire no-key; the release pass fires A, B
    // and any key.
    EXPECT_EQ(log_text(), "knone0 knone1 pnone0 pnone1 rA0 rA1 rB0 rB1 rany0 rany1 ");
}

TEST_F(runtime_input_keyboard, KeyboardKeyFollowsTheKeyLastDown) {
    deliver({{'d', kA}, {'d', kB}, {'u', kA}});
    // keyboard_key stays at B because the key released was A, not the key last pressed.
    EXPECT_EQ(input_state().keyboard_key, kB) << "releasing another key leaves it";
    EXPECT_EQ(input_state().keyboard_lastkey, kB);
    deliver({{'u', kB}});
    EXPECT_EQ(input_state().keyboard_key, 0);
    EXPECT_EQ(input_state().keyboard_lastkey, kB);
}

TEST_F(runtime_input_keyboard, KeyMapTranslatesIncomingKeys) {
    CInstance* self = instance_append(add_object(), 0, 0);
    ASSERT_TRUE(
        run(self, "keyboard_set_map(65, 300); keyboard_set_map(66, 37); keyboard_set_map(400, 1)"));
    deliver({{'d', kA}});
    EXPECT_EQ(input_state().keyboard_lastkey, 0) << "a key mapped above 255 is ignored entirely";
    EXPECT_EQ(eval(self, "keyboard_check(vk_anykey)"), 0);
    deliver({{'d', kB}});
    // B arrives as left: left is held (1) and 66 is not held (0).
    EXPECT_EQ(eval(self, "keyboard_check(vk_left) + 10 * keyboard_check(66)"), 1);
    EXPECT_EQ(input_state().keyboard_lastkey, kLeft);
    deliver({{'u', kB}});
    EXPECT_EQ(eval(self, "keyboard_check_released(vk_left)"), 1);

    EXPECT_EQ(eval(self, "keyboard_get_map(66)"), 37);
    EXPECT_EQ(eval(self, "keyboard_get_map(400)"), 400) << "a key outside the map reads as itself";
    ASSERT_TRUE(run(self, "io_clear()"));
    EXPECT_EQ(eval(self, "keyboard_get_map(66)"), 37) << "clearing keeps the map";
    ASSERT_TRUE(run(self, "keyboard_unset_map()"));
    // Unmapping restores identity: 66 + 65 = 131.
    EXPECT_EQ(eval(self, "keyboard_get_map(66) + keyboard_get_map(65)"), 131);
}

TEST_F(runtime_input_keyboard, TypedTextKeepsTheLast1024CharactersBeforeEachNewOne) {
    for (int i = 0; i < 1030; ++i)
        input_character('a' + i % 26);
    // The string is cut to its last 1024 characters before each new one is added, so it peaks at
    // 1025.
    EXPECT_EQ(input_state().keyboard_string.size(), 1025u);
    // 1029 % 26 is 15, so the last character is 'p'.
    EXPECT_EQ(input_state().keyboard_string.back(), 'a' + 1029 % 26);
    input_character(8);
    EXPECT_EQ(input_state().keyboard_string.size(), 1023u) << "cut to 1024, then one removed";

    struct Case {
        const char* what;
        std::vector<uint32_t> typed;
        const char* string;
        const char* lastchar;
    } cases[] = {
        {"letters", {'h', 'i'}, "hi", "i"},
        {"backspace removes the last", {'h', 'i', 8}, "h", "\b"},
        {"backspace on nothing", {8}, "", "\b"},
        {"control characters are not kept", {'a', 13, 27, 9}, "a", "\t"},
        {"a character of two bytes", {'a', 0xE9}, "a\xC3\xA9", "\xC3\xA9"},
        {"backspace removes it whole", {'a', 0xE9, 8}, "a", "\b"},
    };
    for (const Case& c : cases) {
        input_state() = RInputState{};
        for (uint32_t code : c.typed)
            input_character(code);
        EXPECT_EQ(input_state().keyboard_string, c.string) << c.what;
        EXPECT_EQ(input_state().keyboard_lastchar, c.lastchar) << c.what;
    }
}

// Values out of range are ignored: a key code of 256 or -1, a mouse button of 4 or -1, and an
// empty lastchar. A longer lastchar keeps only its first character.
TEST_F(runtime_input_keyboard, VariablesIgnoreValuesOutsideTheirRange) {
    CInstance* self = instance_append(add_object(), 0, 0);
    struct Case {
        const char* code;
        const char* check;
    } cases[] = {
        {"keyboard_key = 65", "keyboard_key == 65"},
        {"keyboard_key = 65; keyboard_key = 256", "keyboard_key == 65"},
        {"keyboard_lastkey = 255; keyboard_lastkey = -1", "keyboard_lastkey == 255"},
        {"mouse_button = 2; mouse_button = 4", "mouse_button == 2"},
        {"mouse_lastbutton = 3; mouse_lastbutton = -1", "mouse_lastbutton == 3"},
        {"keyboard_lastchar = \"hello\"", "keyboard_lastchar == \"h\""},
        {"keyboard_lastchar = \"x\"; keyboard_lastchar = \"\"", "keyboard_lastchar == \"x\""},
        {"keyboard_string = \"typed\"", "keyboard_string == \"typed\""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(run(self, c.code)) << c.code << ": " << error;
        EXPECT_EQ(eval(self, c.check), 1) << c.code;
    }
}

TEST_F(runtime_input_keyboard, IoClearEmptiesEverythingButTheMap) {
    CInstance* self = instance_append(add_object(), 0, 0);
    deliver({{'d', kA}});
    input_character('q');
    input_mouse_down(1);
    ASSERT_TRUE(run(self, "keyboard_set_map(1, 2); io_clear()"));
    // Every key, pressed state, last key, mouse button and typed text adds up to 0 after io_clear.
    EXPECT_EQ(
        eval(self,
             "keyboard_check(vk_anykey) + keyboard_check_pressed(vk_anykey) + "
             "keyboard_lastkey + keyboard_key + mouse_button + mouse_lastbutton + "
             "mouse_check_button(mb_any) + string_length(keyboard_string + keyboard_lastchar)"),
        0);
    EXPECT_EQ(eval(self, "keyboard_get_map(1)"), 2);
    // keyboard_clear forgets one key only.
    deliver({{'d', kA}, {'d', kB}});
    // Only A is cleared; 999 is outside the table and changes nothing. B is still held, giving 10.
    ASSERT_TRUE(run(self, "keyboard_clear(65); keyboard_clear(999)"));
    EXPECT_EQ(
        eval(self, "keyboard_check(65) + keyboard_check_pressed(65) + 10 * keyboard_check(66)"),
        10);
}

// Keys reach the game through the real window: SDL events on the offscreen driver, pumped
// into the window's handler like every other message.
class runtime_input_window : public InputWorld {
  protected:
    void SetUp() override {
        InputWorld::SetUp();
        platform::WindowOptions options;
        options.headless = true;
        options.width = 64, options.height = 48;
        std::string failure;
        window = platform::Window::create(options, &failure);
        ASSERT_TRUE(window) << failure;
        // Messages go to deliver_window_event; queued events are flushed so that nothing left over
        // reaches this test.
        window->set_event_handler(deliver_window_event);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        window.reset();
        InputWorld::TearDown();
    }
    void push_key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    void push_text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The text is cut to fit SDL's fixed text buffer.
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    std::unique_ptr<platform::Window> window;
};

TEST_F(runtime_input_window, SdlKeysAndTextArriveAsVirtualKeysAndCharacters) {
    CInstance* self = instance_append(add_object(), 0, 0);
    push_key(SDLK_a, true);
    push_text("a");
    push_key(SDLK_BACKSPACE, true);
    push_key(SDLK_LEFT, true);
    push_text("\xC3\xA9!");
    // io_handle processes the queue in order. The backspace key removes the typed "a" before "é!"
    // arrives. The sum of A held, left pressed and backspace held is 3.
    ASSERT_TRUE(run(self, "io_handle()"));
    EXPECT_EQ(eval(self, "keyboard_check(ord(\"A\")) + keyboard_check_pressed(vk_left) + "
                         "keyboard_check(vk_backspace)"),
              3);
    EXPECT_EQ(input_state().keyboard_string, "\xC3\xA9!") << "the backspace key removed the a";
    EXPECT_EQ(eval(self, "keyboard_lastkey"), kLeft);

    push_key(SDLK_LEFT, false);
    // Pumping processes the key-up, so left is released, not held: 0 * 10 + 1.
    window->pump_events();
    EXPECT_EQ(eval(self, "keyboard_check(vk_left) * 10 + keyboard_check_released(vk_left)"), 1);
}

TEST_F(runtime_input_window, SynthesizedKeysArriveWithTheNextMessages) {
    CInstance* self = instance_append(add_object(), 0, 0);
    // A synthesized key is queued as a message and takes effect only at the next io_handle.
    ASSERT_TRUE(run(self, "keyboard_key_press(vk_left)"));
    EXPECT_EQ(eval(self, "keyboard_check(vk_left)"), 0) << "not before messages are processed";
    ASSERT_TRUE(run(self, "io_handle()"));
    EXPECT_EQ(eval(self, "keyboard_check(vk_left)"), 1);
    ASSERT_TRUE(run(self, "keyboard_key_release(vk_left); io_handle()"));
    EXPECT_EQ(eval(self, "keyboard_check(vk_left) * 10 + keyboard_check_released(vk_left)"), 1);
    // -3 and 7 are not codes any key gives, so they are dropped.
    ASSERT_TRUE(run(self, "keyboard_key_press(-3); keyboard_key_press(7); io_handle()"));
    EXPECT_EQ(eval(self, "keyboard_check(vk_anykey)"), 0) << "codes no key gives are dropped";
}

TEST_F(runtime_input_window, KeyboardWaitReturnsOnTheNextKeyOrWhenTheProgramMustEnd) {
    CInstance* self = instance_append(add_object(), 0, 0);
    // The wait pumps through this; a wait that misses its key is stopped after 20 polls.
    static int polls;
    polls = 0;
    platform::set_message_pump([this] {
        if (++polls == 20) pending_command() = kCommandAbort;
        window->pump_events();
    });
    // The wait ends only on a key that arrives after it starts; B comes in on the first poll.
    input_state().keyboard_lastkey = kA; // an old key does not end the wait
    push_key(SDLK_b, true);
    ASSERT_TRUE(run(self, "keyboard_wait()"));
    EXPECT_EQ(input_state().keyboard_lastkey, kB);
    EXPECT_EQ(polls, 1);

    // mouse_wait waits for a new click, whatever the last button was.
    input_state().mouse_lastbutton = 1;
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&click);
    polls = 0;
    ASSERT_TRUE(run(self, "mouse_wait()"));
    // A right click arrives as mouse button 2, on the first poll.
    EXPECT_EQ(input_state().mouse_lastbutton, 2);
    EXPECT_EQ(polls, 1);

    // A quit from the system while waiting for a click.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    polls = 0;
    ASSERT_TRUE(run(self, "mouse_wait()"));
    // A system quit sets the end command and ends the wait.
    EXPECT_EQ(pending_command(), kCommandEnd);
    EXPECT_EQ(polls, 1);
    // The pump is reset so that it does not reach later tests.
    platform::set_message_pump(nullptr);
}

TEST_F(runtime_input_window, NumLockFollowsItsSetting) {
    CInstance* self = instance_append(add_object(), 0, 0);
    ASSERT_TRUE(run(self, "keyboard_set_numlock(1)"));
    EXPECT_EQ(eval(self, "keyboard_get_numlock()"), 1);
    ASSERT_TRUE(run(self, "keyboard_set_numlock(1)"));
    EXPECT_EQ(eval(self, "keyboard_get_numlock()"), 1) << "unchanged when already on";
    ASSERT_TRUE(run(self, "keyboard_set_numlock(0.4)"));
    // 0.4 counts as off.
    EXPECT_EQ(eval(self, "keyboard_get_numlock()"), 0);
}
