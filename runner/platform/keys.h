#pragma once
// Keyboard translation used by the window backend: games number keys by Windows virtual key
// codes (vk_left = 37, 'A' = 65), so every key event arrives in that numbering.

namespace platform {

// The virtual key code of an SDL key code, 0 for keys that have none.
int virtual_key(int sdl_keycode);
// An SDL key code giving this virtual key code, 0 for codes no key gives.
int sdl_keycode(int virtual_key);

} // namespace platform
