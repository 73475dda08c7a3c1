#pragma once
// What the sound subsystem asks of the game's sound resources, which sit a layer above it: the
// resources install these hooks at start-up. They are wiring, not state: a state reset leaves
// them in place. Until they are installed the game has no sounds.
#include <optional>

struct SoundResourceHooks {
    // The sample of a game sound; with `load`, a sound without a sample is loaded first. No
    // value when the sound does not exist.
    std::optional<int> (*sample_of)(int sound, bool load) = nullptr;
    // Prepares every sound of the game (the "Preparing sounds" step).
    void (*prepare_all)() = nullptr;
    // Frees every sound's sample and empties the sound list.
    void (*clear_all)() = nullptr;
};

void set_sound_resource_hooks(const SoundResourceHooks& hooks);
const SoundResourceHooks& sound_resource_hooks();
