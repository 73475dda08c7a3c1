#pragma once
// The error form: every error message of the run in a read-only memo in a fixed-pitch font,
// with "&Abort" (the default button), "&Ignore" (hidden for fatal errors), "&Copy" (the whole
// text to the clipboard) and "C&lear" (empties the memo). Closing the form any other way than
// with Ignore counts as abort.
#include "runner/platform/ui.h"

#include <string>
#include <string_view>

class ErrorForm {
  public:
    // Shows the form modally over the game window. text is all the error text of the run, as
    // the error routine accumulates it; the memo shows the part added since the last Clear.
    // Without a window, or when nobody answers a headless window, the answer is Abort.
    platform::ErrorChoice show_modal(std::string_view text, bool fatal);

    // What the memo holds now.
    std::string_view memo() const;

  private:
    // One frame of the form (opening: one of its first frames); false once it is closed,
    // with the choice in *choice.
    bool draw(bool fatal, bool opening, platform::ErrorChoice* choice);

    std::string m_text;   // the run's text as last shown
    size_t m_cleared = 0; // how much of it Clear removed from the memo
};
