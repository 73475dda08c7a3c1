#pragma once
// The UI service on the program's own forms: the plain message box and the error form are
// drawn over the game window while one is open (desktop or headless). Without a window the
// fallback backend answers, so tools that never open one keep their plain backend. Install it
// once the game window is shown (or call platform::forms::available() then), so that the
// forms know the picture they are drawn over from the first one on.
#include "runner/platform/ui.h"

#include <memory>

std::unique_ptr<platform::UI> make_forms_ui(std::unique_ptr<platform::UI> fallback);
