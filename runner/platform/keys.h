#pragma once
// Keyboard translation used by the window backend: games number keys by Windows virtual key
// codes (vk_left = 37, 'A' = 65), so every key event arrives in that numbering.

namespace platform {

// The virtual key code of an SDL key code, 0 for keys that have none.
int virtual_key(int sdl_keycode);

} // namespace platform
