#pragma once
// Preparing a loaded game for its first room: included files, constants, compilation of every
// script, time line and object, sounds, graphics with the textures, and the window's input.
#include <string>

// Opens the game window (offscreen when headless) and attaches it to the graphics. False
// after a message when no window can be made.
bool open_game_window(bool headless);
void close_game_window();

// Extension packages are prepared and started by the system folder above this one, which
// installs these hooks; without them a game has no packages.
struct RExtensionPackageHooks {
    bool (*prepare)() = nullptr;    // false after a fatal error: the game cannot start
    bool (*initialise)() = nullptr; // at every game start; false after a fatal error
};
void set_extension_package_hooks(const RExtensionPackageHooks& hooks);
const RExtensionPackageHooks& extension_package_hooks();

// The preparation in its fixed order with its progress and failure messages; true when the
// game can start.
bool prepare_game(bool headless);
// Releases what preparation made (graphics, sounds, included files) at the end of the game.
void finish_game();
