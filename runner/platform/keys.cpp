/*
 * Translates key codes between SDL and Windows virtual key numbering, both ways. Runs of keys
 * whose codes are consecutive in both numberings (letters, digits, F1 to F12, keypad 1 to 9) are
 * mapped by offset. Every other key is found by a linear search of one shared table, and a code
 * found nowhere gives 0.
 */
#include "runner/platform/keys.h"

#include <SDL_keycode.h>

namespace platform {

namespace {

// One SDL key and its virtual code; one virtual code may pair with two SDL keys, such as left and
// right shift.
struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};

// Keys outside the letter, digit and function-key runs. Left and right modifier keys give the
// plain modifier code, as the key messages of Windows do.
constexpr KeyPair key_table[] = {
    {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},           {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13},      {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},         {SDLK_RCTRL, 17},        {SDLK_LALT, 18},
    {SDLK_RALT, 18},          {SDLK_PAUSE, 19},        {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},        {SDLK_SPACE, 32},        {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},      {SDLK_END, 35},          {SDLK_HOME, 36},
    {SDLK_LEFT, 37},          {SDLK_UP, 38},           {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},          {SDLK_PRINTSCREEN, 44},  {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},        {SDLK_LGUI, 91},         {SDLK_RGUI, 92},
    {SDLK_APPLICATION, 93},   {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},     {SDLK_KP_PERIOD, 110},   {SDLK_KP_DIVIDE, 111},
    {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145},  {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},       {SDLK_COMMA, 188},       {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},       {SDLK_SLASH, 191},       {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},  {SDLK_BACKSLASH, 220},   {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

} // namespace

int virtual_key(int sdl_keycode) {
    // For example, SDLK_c gives 'A' + 2 = 67, and SDLK_F3 gives 112 + 2 = 114.
    if (sdl_keycode >= SDLK_a && sdl_keycode <= SDLK_z) return 'A' + (sdl_keycode - SDLK_a);
    if (sdl_keycode >= SDLK_0 && sdl_keycode <= SDLK_9) return '0' + (sdl_keycode - SDLK_0);
    if (sdl_keycode >= SDLK_F1 && sdl_keycode <= SDLK_F12) return 112 + (sdl_keycode - SDLK_F1);
    if (sdl_keycode >= SDLK_KP_1 && sdl_keycode <= SDLK_KP_9) return 97 + (sdl_keycode - SDLK_KP_1);
    // Keypad 0 is checked on its own because it lies outside the keypad 1 to 9 run.
    if (sdl_keycode == SDLK_KP_0) return 96;
    for (const KeyPair& pair : key_table)
        if (pair.sdl == sdl_keycode) return pair.vk;
    return 0;
}

int sdl_keycode(int vk) {
    if (vk >= 'A' && vk <= 'Z') return SDLK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return SDLK_0 + (vk - '0');
    if (vk >= 112 && vk <= 123) return SDLK_F1 + (vk - 112);
    if (vk >= 97 && vk <= 105) return SDLK_KP_1 + (vk - 97);
    if (vk == 96) return SDLK_KP_0;
    // The first matching pair wins, so 16 gives SDLK_LSHIFT and 13 gives SDLK_RETURN, never their
    // right-hand or keypad twins.
    for (const KeyPair& pair : key_table)
        if (pair.vk == vk) return pair.sdl;
    return 0;
}

} // namespace platform
