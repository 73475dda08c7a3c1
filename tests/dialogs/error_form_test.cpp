/*
 * Tests ErrorForm, the modal error dialog drawn over the headless forms window. It covers which
 * answer each click, key or window close gives, the fatal mode without Ignore, drawing over the
 * picture presented last, Clear and Copy, the answer when nobody responds, the forms service
 * fallback once no window is open, and that GL state is restored afterwards. Each test sets
 * on_frame to inject input at a chosen frame. It then checks frames to tell a real answer from the
 * headless loop giving up.
 */
#include "forms_fixture.h"

#include "runner/dialogs/error_form.h"
#include "runner/dialogs/forms_service.h"

using platform::ErrorChoice;
using namespace forms_test;

namespace {

// An answer comes within a few frames; the headless loop gives up only after many more.
constexpr int kAnsweredWithin = 30;

// A separator line and then the error lines. The Clear test also uses this text as the prefix that
// a later error text continues.
const std::string kOneError = "\n___________________________________________\n"
                              "ERROR in\naction number 1\nof Create Event\nfor object obj_a:\n\n"
                              "Unknown variable foo";

} // namespace

TEST_F(dialogs_forms, ErrorFormAnswersClicksAndKeys) {
    struct Case {
        const char* what;
        bool fatal;
        std::function<void()> answer;
        ErrorChoice expected;
    };
    const Case cases[] = {
        {"click Ignore", false, [] { click("&Ignore"); }, ErrorChoice::ignore},
        {"click Abort", false, [] { click("&Abort"); }, ErrorChoice::abort},
        {"Return presses the default button", false, [] { press(kReturn); }, ErrorChoice::abort},
        {"Escape", false, [] { press(kEscape); }, ErrorChoice::abort},
        {"Alt+I", false, [] { alt_press('I'); }, ErrorChoice::ignore},
        {"Alt+A", false, [] { alt_press('A'); }, ErrorChoice::abort},
        {"closing the window", false, [] { close_window(); }, ErrorChoice::abort},
        {"fatal: Return", true, [] { press(kReturn); }, ErrorChoice::abort},
        {"fatal: click Abort", true, [] { click("&Abort"); }, ErrorChoice::abort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form and a frame count reset to 0 for each case, so the answer runs at frame 2
        // of this form.
        ErrorForm form;
        frames = 0;
        on_frame = [&](int frame) {
            if (frame == 2) c.answer();
        };
        EXPECT_EQ(form.show_modal(kOneError, c.fatal), c.expected);
        // Staying below kAnsweredWithin shows the injected input closed the form, not the headless
        // give-up, which would also return abort.
        EXPECT_LT(frames, kAnsweredWithin);
    }
}

TEST_F(dialogs_forms, FatalErrorFormHasNoIgnoreButtonAndItsShortcutDoesNothing) {
    for (bool fatal : {false, true}) {
        ErrorForm form;
        bool ignore_shown = !fatal;
        on_frame = [&](int frame) {
            if (frame == 2) {
                platform::forms::ItemRect r;
                ignore_shown = platform::forms::item_rect("&Ignore", &r);
                EXPECT_TRUE(platform::forms::item_rect("&Abort", &r));
                if (fatal)
                    alt_press('I');
                else
                    press(kReturn);
            }
        };
        frames = 0;
        EXPECT_EQ(form.show_modal(kOneError, fatal), ErrorChoice::abort);
        EXPECT_EQ(ignore_shown, !fatal) << "fatal " << fatal;
    }
}

TEST_F(dialogs_forms, ErrorFormIsDrawnOverTheGamePicture) {
    show_game_picture(1, 0, 0);
    ErrorForm form;
    on_frame = [&](int frame) {
        if (frame != 3) return;
        // The game's picture stays around the centred form.
        EXPECT_EQ(pixel(2, 2), (Rgb{255, 0, 0}));
        EXPECT_EQ(pixel(kWidth - 3, kHeight - 3), (Rgb{255, 0, 0}));
        platform::forms::ItemRect memo = item("ErrorMemo");
        // The memo is centred horizontally within 2 pixels, while the red corners show the game
        // picture around it.
        EXPECT_NEAR(memo.x + memo.width / 2, kWidth / 2, 2);
        EXPECT_NE(pixel(int(memo.x) + 8, int(memo.y) + 8), (Rgb{255, 0, 0}));
        EXPECT_GT(detail(memo), 200) << "the message text was not drawn";
        // A smaller inset of 2 is used, since the button is much smaller than the memo.
        EXPECT_GT(detail(item("&Abort"), 2), 20) << "the caption of Abort was not drawn";
        press(kReturn);
    };
    form.show_modal(kOneError, false);
    EXPECT_GE(frames, 3);
    // Read outside any form frame: the closed form left the red picture in the window.
    EXPECT_EQ(window_pixel(kWidth / 2, kHeight / 2), (Rgb{255, 0, 0}))
        << "the closed form left the game's picture behind";
}

TEST_F(dialogs_forms, ClearEmptiesTheMemoAndLaterErrorsStartAfresh) {
    ErrorForm form;
    int before = 0, after = 0;
    on_frame = [&](int frame) {
        if (frame == 2) {
            before = detail(item("ErrorMemo"));
            click("C&lear");
            move_mouse(0, 0);    // so that no tooltip of the button covers the memo
        } else if (frame == 9) { // the click lands at frame 4; scroll bars follow a frame later
            // Measured at frame 9, by which time the click and the scroll bar update have both
            // been drawn.
            after = detail(item("ErrorMemo"));
            press(kReturn);
        }
    };
    form.show_modal(kOneError, false);
    EXPECT_GT(before, 200);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(form.memo(), "");

    // The error routine keeps appending to its own text; the memo shows only the new part.
    const std::string second = "\n___\nsecond error";
    on_frame = [&](int frame) {
        if (frame == 2) press(kReturn);
    };
    // The form remembers the full text it was last given and shows only what was appended to it.
    form.show_modal(kOneError + second, false);
    EXPECT_EQ(form.memo(), second);
    // A text that does not continue the old one (the routine started over) is shown whole.
    form.show_modal("other", false);
    EXPECT_EQ(form.memo(), "other");
}

TEST_F(dialogs_forms, CopyPutsTheMemoOnTheClipboardAndKeepsTheFormOpen) {
    // Preset so that finding kOneError later proves Copy wrote the clipboard.
    platform::forms::set_clipboard_text("old");
    ErrorForm form;
    std::string copied;
    on_frame = [&](int frame) {
        if (frame == 2)
            alt_press('C');
        else if (frame == 8) {
            copied = platform::forms::clipboard_text();
            click("&Ignore");
        }
    };
    EXPECT_EQ(form.show_modal(kOneError, false), ErrorChoice::ignore);
    EXPECT_EQ(copied, kOneError);
    EXPECT_EQ(form.memo(), kOneError);
}

TEST_F(dialogs_forms, HeadlessErrorFormThatNobodyAnswersAborts) {
    ErrorForm form;
    // No on_frame is set, so nobody answers. The headless loop runs frames and then gives up with
    // abort.
    EXPECT_EQ(form.show_modal(kOneError, false), ErrorChoice::abort);
    EXPECT_GT(frames, 0);
}

TEST_F(dialogs_forms, FormsServiceUsesTheFormsWhileAWindowIsOpenElseItsFallback) {
    // Forms UI wrapping a headless UI whose own answer is ignore, so the two paths give different
    // results.
    platform::set_ui(make_forms_ui(platform::make_headless_ui(ErrorChoice::ignore)));
    on_frame = [&](int frame) {
        if (frame == 2) click("&Abort");
    };
    EXPECT_EQ(platform::ui().error_form(kOneError, false), ErrorChoice::abort);
    EXPECT_GT(frames, 0);

    // With the window gone, the call must go to the fallback: ignore, no form frames, and messages
    // written to stderr.
    window.reset();
    frames = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ui().error_form(kOneError, false), ErrorChoice::ignore);
    platform::ui().message("no window");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no window"), std::string::npos);
    EXPECT_EQ(frames, 0);
    // Removes the installed UI so later tests do not get it.
    platform::set_ui(nullptr);
}

TEST_F(dialogs_forms, FormIsDrawnOverThePicturePresentedLastNotOverAFrameInTheMaking) {
    ASSERT_TRUE(platform::forms::available());
    show_game_picture(1, 0, 0);
    // The game has begun its next frame but not presented it when the form opens.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ErrorForm form;
    Rgb corner;
    on_frame = [&](int frame) {
        if (frame == 2) {
            corner = pixel(2, 2);
            press(kReturn);
        }
    };
    form.show_modal(kOneError, false);
    EXPECT_EQ(corner, (Rgb{255, 0, 0}));
}

TEST_F(dialogs_forms, FormLeavesTheGamesDrawingStateAsItWas) {
    // Non-default viewport, scissor and clear colour, so that any reset by the form shows in the
    // checks below.
    glViewport(5, 6, 70, 80);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    on_frame = [&](int frame) {
        if (frame == 2) press(kReturn);
    };
    ErrorForm form;
    form.show_modal(kOneError, false);
    GLint viewport[4] = {}, scissor[4] = {};
    GLfloat clear[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ((std::vector<GLint>{viewport, viewport + 4}), (std::vector<GLint>{5, 6, 70, 80}));
    EXPECT_EQ((std::vector<GLint>{scissor, scissor + 4}), (std::vector<GLint>{1, 2, 3, 4}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ((std::vector<GLfloat>{clear, clear + 4}),
              (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1}));
    // Turns the scissor test off again so it does not carry into later tests.
    glDisable(GL_SCISSOR_TEST);
}
