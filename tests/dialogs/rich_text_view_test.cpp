// Rich text drawn on a form: italic runs lean to the right, upright runs stand straight. The
// text is shown by the game information drawn in a headless game window.
#include "forms_fixture.h"

#include "runner/dialogs/dialogs_state.h"
#include "runner/dialogs/game_information.h"

using namespace forms_test;

namespace {

struct rich_text_view : dialogs_state_forms {

    // The window's one-pixel frame is left out.
    static constexpr int kInset = 2;

    bool dark_row(int y) const {
        for (int x = kInset; x < kWidth - kInset; ++x)
            if (pixel(x, y).r < 100) return true;
        return false;
    }

    // How far the ink of the upper half of the letter lies right of that of its lower half.
    double lean() const {
        int top = kInset, bottom = kHeight - 1 - kInset;
        while (top < bottom && !dark_row(top))
            ++top;
        while (bottom > top && !dark_row(bottom))
            --bottom;
        const int middle = (top + bottom) / 2;
        return ink_centre(top, middle) - ink_centre(middle, bottom + 1);
    }

    // The mean x of the dark pixels in rows [top, bottom) of the window's picture.
    double ink_centre(int top, int bottom) const {
        double sum = 0;
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = kInset; x < kWidth - kInset; ++x)
                if (pixel(x, y).r < 100) {
                    sum += x;
                    ++count;
                }
        return count > 0 ? sum / count : -1;
    }
};

} // namespace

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
            leaned = lean();
            press(kEscape);
        };
        game_information_show();
        EXPECT_GE(leaned, c.min_lean);
        EXPECT_LE(leaned, c.max_lean);
        on_frame = nullptr;
    }
}
