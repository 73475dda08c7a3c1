#pragma once
// What the dialogs need from the layers above them, installed once at start-up: the pictures
// of background and sprite resources (for the message box and the high-score form), the
// player's score, the audio service (for the sound of videos), and clearing the game's keyboard and
// mouse state after every modal window took the input.
#include "runner/graphics/bitmap.h"

#include <cstdint>
#include <vector>

namespace platform {
class Audio;
}

struct RDialogHooks {
    // The first image of background `index`; false when there is no such background.
    bool (*background_image)(int index, CBitmap32* image) = nullptr;
    // Every sub-image of sprite `index`; false when there is no such sprite.
    bool (*sprite_images)(int index, std::vector<CBitmap32>* images) = nullptr;
    int32_t (*score)() = nullptr;
    void (*clear_input)() = nullptr;
    // The game's audio service, opened on first need; videos play without sound when none.
    platform::Audio* (*audio)() = nullptr;
};

void set_dialog_hooks(const RDialogHooks& hooks);
const RDialogHooks& dialog_hooks();

// Clears the game's input through the hook, when one is installed.
void dialog_clear_input();
