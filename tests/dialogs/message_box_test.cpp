/*
 * Tests the message box form: the number each way of answering returns, how the box is sized and
 * placed around its text and buttons, the answer when nobody acts, and the lean of italic fonts.
 * Each test builds an RMessageBox with text and up to three button captions, sets on_frame to act
 * on a chosen frame, and calls message_form_show, which runs frames until the box is answered and
 * returns the answer.
 */
#include "forms_fixture.h"

#include "runner/dialogs/message_box.h"

#include <cmath>

using namespace forms_test;

namespace {

// Puts the single caption in the middle of the three button slots, leaving the first and third
// empty.
RMessageBox ok_box(const std::string& text) {
    RMessageBox box;
    box.text = text;
    box.buttons[1] = "OK";
    return box;
}

} // namespace

// Escape and closing the window give 0; a click gives the button's 1-based slot, so OK in the
// middle gives 2. Return and space give 1 even when the only button is in slot 2, and the letter
// after "&" presses that button.
TEST_F(dialogs_forms, MessageBoxAnswersClicksAndKeys) {
    RMessageBox three;
    three.text = "Save the game?";
    three.buttons = {"&Yes", "", "&Cancel"};
    struct Case {
        const char* what;
        RMessageBox box;
        std::function<void()> answer;
        int expected;
    };
    const Case cases[] = {
        {"click OK in the middle", ok_box("hello"), [] { click("OK"); }, 2},
        {"Return", ok_box("hello"), [] { press(kReturn); }, 1},
        {"space bar", ok_box("hello"), [] { press(' '); }, 1},
        {"Escape", ok_box("hello"), [] { press(kEscape); }, 0},
        {"closing the window", ok_box("hello"), [] { close_window(); }, 0},
        {"shortcut of the third button", three, [] { press('C'); }, 3},
        {"click the first button", three, [] { click("&Yes"); }, 1},
        {"Escape with three buttons", three, [] { press(kEscape); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame counter is reset so each case acts on its own frame 2.
        frames = 0;
        on_frame = [&](int frame) {
            if (frame == 2) c.answer();
        };
        RMessageBox box = c.box;
        EXPECT_EQ(message_form_show(box), c.expected);
        // Fewer than 30 frames shows that the answer closes the box at once.
        EXPECT_LT(frames, 30);
    }
}

TEST_F(dialogs_forms, MessageBoxIsLaidOutAroundItsTextAndCentred) {
    show_game_picture(0, 0, 1);
    RMessageBox three;
    three.text = "one line";
    three.buttons = {"&Yes", "", "&Cancel"};
    on_frame = [&](int frame) {
        if (frame != 2) return;
        platform::forms::ItemRect box = item("MessageBoxForm"), yes = item("&Yes"),
                                  cancel = item("&Cancel"), none;
        // The empty middle caption must leave no item with that name.
        EXPECT_FALSE(platform::forms::item_rect("", &none)) << "an empty caption hides its button";
        EXPECT_EQ(box.width, kMessageBoxWidth);
        const float line = ImGui::GetTextLineHeight();
        // The box is one text line high plus the button row plus 48 pixels of margin; buttons sit
        // 24 pixels from the sides and 16 from the bottom.
        EXPECT_EQ(box.height, line + kMessageButtonHeight + 48);
        EXPECT_EQ(box.x, float((kWidth - kMessageBoxWidth) / 2));
        EXPECT_EQ(yes.x, box.x + 24);
        EXPECT_EQ(cancel.x + cancel.width, box.x + box.width - 24);
        EXPECT_EQ(yes.y + yes.height, box.y + box.height - 16);
        // Drawn over the game's picture, with the text inside.
        EXPECT_EQ(pixel(2, 2), (Rgb{0, 0, 255}));
        EXPECT_NE(pixel(int(box.x) + 4, int(box.y) + 4), (Rgb{0, 0, 255}));
        // The text's area starts 24 and 16 pixels in from the box corner, 200 pixels wide and one
        // line high, and must contain drawn detail.
        platform::forms::ItemRect text{box.x + 24, box.y + 16, 200, line};
        EXPECT_GT(detail(text, 0), 20) << "the text was not drawn";
        press(kEscape);
    };
    message_form_show(three);

    // A longer text wraps inside the box, which grows by the lines.
    float one_line_height = 0, wrapped_height = 0;
    on_frame = [&](int frame) {
        if (frame == 2) {
            one_line_height = item("MessageBoxForm").height;
            press(kReturn);
        }
    };
    frames = 0;
    RMessageBox short_box = ok_box("short");
    message_form_show(short_box);
    on_frame = [&](int frame) {
        if (frame == 2) {
            wrapped_height = item("MessageBoxForm").height;
            press(kReturn);
        }
    };
    frames = 0;
    RMessageBox long_box = ok_box(std::string(200, 'x') + " " + std::string(10, 'y'));
    message_form_show(long_box);
    EXPECT_GE(wrapped_height - one_line_height, 2 * ImGui::GetTextLineHeight() - 1)
        << one_line_height << " " << wrapped_height;
}

TEST_F(dialogs_forms, HeadlessMessageBoxThatNobodyAnswersTakesReturn) {
    // No on_frame callback is set, so nothing acts on the box and it returns 1, the answer for
    // Return.
    RMessageBox box = ok_box("nobody reads this");
    EXPECT_EQ(message_form_show(box), 1);
}

// The box's three fonts lean their letters to the right when italic (styles 2 and 3) and stand
// upright otherwise, bold or not.
TEST_F(dialogs_state_forms, MessageBoxItalicFontsLeanRight) {
    // Fixed position and size keep the box in the same place for every style.
    RMessageLook& look = dialogs_state().message_look;
    look.left = look.top = 10;
    look.width = 380;
    look.height = 280;
    // Font colours are 0xBBGGRR: 0x00FFFF is yellow text, 0x0000FF red button captions and
    // 0x00FF00 a green input line; each predicate picks out the ink of one font.
    auto yellow = [](Rgb c) { return c.r > 150 && c.g > 150 && c.b < 100; };
    auto red = [](Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; };
    auto green = [](Rgb c) { return c.g > 150 && c.r < 80 && c.b < 80; };
    for (int style = 0; style <= 3; ++style) {
        SCOPED_TRACE(style);
        look.text_font = {"", 40, 0x00FFFF, style};
        look.button_font = {"", 20, 0x0000FF, style};
        look.input_font = {"", 11, 0x00FF00, style};
        RMessageBox box;
        box.text = "I";
        box.buttons[0] = "I";
        box.input = true;
        box.typed = "IIII";
        double text = 0, button = 0, input = 0;
        frames = 0;
        on_frame = [&](int frame) {
            // Frame 3 is used so that the box and its input line have been drawn before measuring.
            if (frame != 3) return;
            text = ink_lean(item("MessageBoxForm"), yellow);
            button = ink_lean(item("I"), red);
            input = ink_lean(item("MessageInput"), green);
            press(kEscape);
        };
        message_form_show(box);
        // A 47-pixel letter leans about 3.4 pixels, the 23-pixel button caption 1.8 and the
        // 13-pixel input line 1.2 (its upright text, selected, measures 0.3).
        if (style & 2) {
            EXPECT_GT(text, 2.5);
            EXPECT_GT(button, 1.2);
            EXPECT_GT(input, 0.9);
        } else {
            for (double lean : {text, button, input})
                EXPECT_LT(std::abs(lean), 0.6);
        }
    }

    // Each line of italic text leans about its own baseline: two letters one above the other
    // stay one above the other (about one baseline for all would push the lower one left).
    look.text_font.style = 2;
    RMessageBox two_lines;
    two_lines.text = "I\nI";
    two_lines.buttons[1] = "OK";
    double lean = 0;
    frames = 0;
    on_frame = [&](int frame) {
        if (frame != 3) return;
        lean = ink_lean(item("MessageBoxForm"), yellow);
        press(kEscape);
    };
    message_form_show(two_lines);
    EXPECT_LT(std::abs(lean), 1);
}
