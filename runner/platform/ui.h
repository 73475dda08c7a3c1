#pragma once
// The user-interface service: the program's own modal forms. One backend draws real windows
// on a desktop; the headless backend writes to standard error and answers as configured.
#include <memory>
#include <string_view>

namespace platform {

enum class ErrorChoice { abort, ignore };

class UI {
  public:
    virtual ~UI() = default;
    // Plain modal message box with an OK button.
    virtual void message(std::string_view text) = 0;
    // The error form: shows all accumulated text; fatal hides the Ignore button.
    virtual ErrorChoice error_form(std::string_view text, bool fatal) = 0;
};

// The backend chosen at start-up (headless until a window backend is installed).
UI& ui();
void set_ui(std::unique_ptr<UI> backend);

// Headless backend: every form prints its text to standard error and is answered at once.
// A message box answers OK; the error form answers `error_answer` (its default button is
// Abort), except that a fatal error always answers Abort because it has no Ignore button.
std::unique_ptr<UI> make_headless_ui(ErrorChoice error_answer = ErrorChoice::abort);

// Desktop backend: SDL's native message boxes. Needs a display; works before any window exists.
// `caption` titles the plain message boxes (the error form has its own caption). When a box
// cannot be shown the text goes to standard error and the default button is taken.
std::unique_ptr<UI> make_desktop_ui(std::string_view caption = "");

} // namespace platform
