#include "runner/platform/ui.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace platform {

namespace {

// SDL's native message boxes. They open their own connection to the display, so they work
// before the game window exists and while it is hidden.
class DesktopUI final : public UI {
  public:
    explicit DesktopUI(std::string_view caption) : m_caption(caption) {}

    void message(std::string_view text) override {
        std::string body(text);
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, m_caption.c_str(), body.c_str(),
                                     nullptr) != 0)
            std::fprintf(stderr, "%s\n", body.c_str());
    }

    ErrorChoice error_form(std::string_view text, bool fatal) override {
        std::string body(text);
        // Buttons are listed right to left on X11; Abort is the default for Return and Escape.
        SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
             int(ErrorChoice::abort), "Abort"},
            {0, int(ErrorChoice::ignore), "Ignore"},
        };
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_ERROR;
        box.title = "Error Messages";
        box.message = body.c_str();
        box.buttons = buttons;
        box.numbuttons = fatal ? 1 : 2;
        int pressed = int(ErrorChoice::abort);
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            std::fprintf(stderr, "%s\n", body.c_str());
            return ErrorChoice::abort;
        }
        return pressed == int(ErrorChoice::ignore) ? ErrorChoice::ignore : ErrorChoice::abort;
    }

  private:
    std::string m_caption;
};

} // namespace

std::unique_ptr<UI> make_desktop_ui(std::string_view caption) {
    return std::make_unique<DesktopUI>(caption);
}

} // namespace platform
