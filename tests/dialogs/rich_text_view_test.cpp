// Rich text drawn on a form: italic runs lean to the right, upright runs stand straight. The
// text is shown by the game information drawn in a headless game window.
#include "forms_fixture.h"

#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/game_information.h"

using namespace forms_test;

using rich_text_view = dialogs_state_forms;

TEST_F(rich_text_view, italic_text_leans_right_and_upright_text_stands) {
    const struct {
        const char* document;
        double min_lean, max_lean; // pixels
    } cases[] = {
        {R"({\rtf1\fs144 I})", -1, 1},
        {R"({\rtf1\fs144\i I})", 4, 20},
        {R"({\rtf1\fs144\b\i I})", 4, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        RGameInformation& info = dialogs_state().game_information;
        info.background = 0xFFFFFF;
        info.in_game_window = true;
        info.text = c.document;
        double leaned = 0;
        frames = 0;
        on_frame = [&](int frame) {
            if (frame != 3) return;
            // The window's one-pixel frame is left out; the text is dark on white.
            leaned = ink_lean({2, 2, kWidth - 4, kHeight - 4}, [](Rgb c) { return c.r < 100; });
            press(kEscape);
        };
        game_information_show();
        EXPECT_GE(leaned, c.min_lean);
        EXPECT_LE(leaned, c.max_lean);
        on_frame = nullptr;
    }
}
