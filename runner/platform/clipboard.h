#pragma once
// The desktop clipboard, as text. Without a desktop (headless runs) it holds nothing.
#include <string>
#include <string_view>

namespace platform {

bool clipboard_has_text();
std::string clipboard_text(); // "" when it holds no text
void set_clipboard_text(std::string_view text);

} // namespace platform
