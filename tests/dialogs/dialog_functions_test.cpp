/*
 * Tests the dialog functions that games call: message text, questions, extended message boxes,
 * input boxes, popup menus and the message look settings. Each modal call runs in the fixture's
 * headless forms window, and the frame hook answers it by injecting a click or key at a chosen
 * frame. answer_with must be called before each modal call, because it resets the frame count so
 * that frame 2 comes again for the new form. The fixture resets dialogs_state before and after
 * each test, so look settings changed in one test do not carry into the next.
 */
#include "forms_fixture.h"

#include "runner/dialogs/dialog_functions.h"
#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/message_box.h"
#include "runner/dialogs/popup_menu.h"

using namespace forms_test;

namespace {

// Injects the whole string as one text event, as typed characters arrive, unlike press, which
// sends only a key down and a key up.
void type(const std::string& text) {
    platform::Event e = dialogs_forms::event(platform::EventKind::text);
    e.text = text;
    platform::forms::inject(e);
}

struct dialog_functions : dialogs_state_forms {
    // Runs answer at the second frame of the next form.
    void answer_with(std::function<void()> answer) {
        // Without this reset the count would already be past 2 after the first form, the answer
        // would never run, and the form would wait until the headless loop gives up.
        frames = 0;
        // answer is captured by value because on_frame outlives this call and is used during the
        // later modal call.
        on_frame = [answer](int frame) {
            if (frame == 2) answer();
        };
    }
};

} // namespace

// Worked case "\\##": the backslash-hash gives a literal '#', and the bare '#' that follows gives
// a line break, so the result is "#\n". A trailing lone backslash is kept, and both "\r\n" and
// "\r" become "\n".
TEST(message_text, TurnsHashesIntoLineBreaks) {
    const std::pair<const char*, const char*> cases[] = {
        {"one#two", "one\ntwo"},
        {"a \\# sign", "a # sign"},
        {"\\##", "#\n"},
        {"ends with a backslash\\", "ends with a backslash\\"},
        {"line\r\nbreak\rhere", "line\nbreak\nhere"},
        {"", ""},
    };
    for (auto [text, shown] : cases)
        EXPECT_EQ(message_text(text), shown) << text;
}

TEST_F(dialog_functions, BoxesAnswerWithTheirButtons) {
    answer_with([] { click("Yes"); });
    EXPECT_TRUE(show_question("Sure?"));
    answer_with([] { click("No"); });
    EXPECT_FALSE(show_question("Sure?"));
    answer_with([] { press(kEscape); });
    EXPECT_FALSE(show_question("Sure?"));

    // Buttons are numbered by position from 1, so pressing the accelerator of "&Cancel" gives 3
    // even though the slot before it is empty. Escape gives 0.
    const std::array<std::string, 3> buttons{"&Yes", "", "&Cancel"};
    answer_with([] { press('C'); });
    EXPECT_EQ(show_message_ext("Go on?", buttons), 3);
    answer_with([] { press(kEscape); });
    EXPECT_EQ(show_message_ext("Go on?", buttons), 0);
}

TEST_F(dialog_functions, InputBoxesReturnWhatWasTyped) {
    struct Case {
        const char* what;
        std::function<void()> answer;
        std::string expected;
    };
    const Case cases[] = {
        {"the default, all selected, is replaced by typing",
         [] {
             type("Ann");
             press(kReturn);
         },
         "Ann"},
        {"Return keeps the default", [] { press(kReturn); }, "anon"},
        {"Escape leaves the text as it is",
         [] {
             type("Bo");
             press(kEscape);
         },
         "Bo"},
        {"the space bar types a blank and does not close",
         [] {
             // The blank comes from the text event. The space key event that follows must neither
             // add a second blank nor press a button, so Return still finds "a b".
             type("a b");
             press(' ');
             press(kReturn);
         },
         "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer_with(c.answer);
        EXPECT_EQ(get_string("Your name?", "anon"), c.expected);
    }

    answer_with([] {
        type("42");
        press(kReturn);
    });
    EXPECT_EQ(get_integer("How many?", 3), 42);
    answer_with([] {
        type("abc");
        press(kReturn);
    });
    EXPECT_EQ(get_integer("How many?", 3), 3) << "letters give the default";
    answer_with([] {
        type("-7");
        press(kReturn);
    });
    EXPECT_EQ(get_integer("How many?", 3), -7);
    answer_with([] {
        // 99999999999 is beyond the largest 32-bit int, 2147483647, so the box falls back to the
        // default 3.
        type("99999999999");
        press(kReturn);
    });
    EXPECT_EQ(get_integer("How many?", 3), 3) << "a number out of range gives the default";
}

TEST_F(dialog_functions, InputBoxIsLaidOutAboveTheButtons) {
    on_frame = [&](int frame) {
        if (frame != 2) return;
        platform::forms::ItemRect box = item("MessageBoxForm"), input = item("MessageInput"),
                                  ok = item("OK");
        // The input is inset 24 pixels on each side of the box and ends 16 pixels above the OK
        // button.
        EXPECT_EQ(input.x, box.x + 24);
        EXPECT_EQ(input.width, box.width - 48);
        EXPECT_EQ(input.y + input.height, ok.y - 16);
        press(kReturn);
    };
    get_string("Name", "x");
}

TEST(menu_items, AreNumberedWithoutSeparators) {
    // The separator "-" gets number -1 and takes no number, so "&Open" is 1 and "Quit" is 2. An
    // empty string still gives one item, and in "a||b" the empty item is 1, so b is 2.
    const std::vector<RMenuItem> items = menu_items("New|-|&Open|Quit");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].number, 0);
    EXPECT_EQ(items[1].number, -1);
    EXPECT_EQ(items[2].number, 1);
    EXPECT_EQ(items[2].text, "&Open");
    EXPECT_EQ(items[3].number, 2);
    EXPECT_EQ(menu_items("").size(), 1u);
    EXPECT_EQ(menu_items("a||b")[2].number, 2) << "an empty item still counts";
}

TEST_F(dialog_functions, MenusAnswerTheItemChosenOrTheDefault) {
    struct Case {
        const char* what;
        std::function<void()> answer;
        int expected;
    };
    const Case cases[] = {
        {"click on Open", [] { click("Open"); }, 1},
        {"click on Quit", [] { click("Quit"); }, 2},
        {"Escape", [] { press(kEscape); }, 7},
        {"a click outside the menu",
         [] {
             platform::forms::ItemRect menu = item("PopupMenu");
             platform::Event e = event(platform::EventKind::mouse_move);
             // Clicks 40 pixels beyond the menu's right and bottom edges, so the point lies
             // outside it.
             e.x = int(menu.x + menu.width + 40);
             e.y = int(menu.y + menu.height + 40);
             platform::forms::inject(e);
             e.kind = platform::EventKind::mouse_down;
             e.button = platform::mouse_left;
             platform::forms::inject(e);
             e.kind = platform::EventKind::mouse_up;
             platform::forms::inject(e);
         },
         7},
        {"closing the window", [] { close_window(); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer_with(c.answer);
        EXPECT_EQ(show_menu("New|-|Open|Quit", 7, false, 20, 20), c.expected);
    }
    answer_with([] { press('O'); });
    EXPECT_EQ(show_menu("&New|-|&Open|Quit", 7, false, 20, 20), 1) << "the accelerator of Open";
    answer_with([] {
        platform::forms::ItemRect menu = item("PopupMenu");
        EXPECT_EQ(menu.x, 50);
        EXPECT_EQ(menu.y, 60);
        press(kEscape);
    });
    // The menu's top left is placed at the x and y passed, here 50 and 60.
    EXPECT_EQ(show_menu("a|b", 0, false, 50, 60), 0);
}

TEST_F(dialog_functions, LookSettingsPlaceAndTintTheBox) {
    // The black game picture is what the translucent box later blends over.
    show_game_picture(0, 0, 0);
    RMessageLook& look = dialogs_state().message_look;
    look.left = 10;
    look.top = 20;
    look.width = 200;
    look.height = 100;
    look.background = CBitmap32::solid(4, 4, 0x0000FF); // red, 0xBBGGRR
    RMessageBox box;
    box.text = "x";
    box.buttons[1] = "OK";
    on_frame = [&](int frame) {
        if (frame != 2) return;
        platform::forms::ItemRect form = item("MessageBoxForm");
        EXPECT_EQ(form.x, 10);
        EXPECT_EQ(form.y, 20);
        EXPECT_EQ(form.width, 200);
        EXPECT_EQ(form.height, 100);
        // (15, 110) lies inside the box, which spans x 10 to 210 and y 20 to 120.
        EXPECT_EQ(pixel(15, 110), (Rgb{255, 0, 0})) << "the background picture fills the box";
        press(kReturn);
    };
    message_form_show(box);

    // Half alpha over black: the red channel of the background drops to about 255 × 128 / 255 ≈
    // 128.
    look.alpha = 128; // message_alpha(0.5)
    on_frame = [&](int frame) {
        if (frame != 2) return;
        Rgb c = pixel(15, 110);
        EXPECT_NEAR(c.r, 128, 2) << "half translucent over black";
        press(kReturn);
    };
    message_form_show(box);

    look.show_caption = true;
    look.caption = "Question";
    on_frame = [&](int frame) {
        if (frame != 2) return;
        platform::forms::ItemRect form = item("MessageBoxForm");
        // The caption is added above, so the form item moves down while its height stays the
        // height set in the look.
        EXPECT_GT(form.y, 20) << "the client area sits below the caption";
        EXPECT_EQ(form.height, 100);
        press(kReturn);
    };
    message_form_show(box);
}
