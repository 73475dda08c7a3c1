// The clipboard through SDL, which speaks to the X11 or Wayland selection.
#include "runner/platform/clipboard.h"

#include <SDL.h>

namespace platform {

bool clipboard_has_text() {
    return SDL_HasClipboardText() == SDL_TRUE;
}

std::string clipboard_text() {
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void set_clipboard_text(std::string_view text) {
    SDL_SetClipboardText(std::string(text).c_str());
}

} // namespace platform
