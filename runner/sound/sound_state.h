#pragma once
// Everything the sound subsystem keeps while a game runs, in one record with one reset: the
// audio service, the sample list, the background music and its tempo, the player of
// multimedia files and the search folder of sound files. The hooks to the sound resources and
// the media-control interpreter are wiring installed at start-up and stay outside it.
#include "runner/platform/audio.h"
#include "runner/sound/sample_list.h"

#include <memory>
#include <string>
#include <vector>

struct RSoundSample {
    bool exists = false;
    int kind = kSoundNormal;
    int channel = -1;      // channel of the audio service; -1 for the player's kind
    std::string file_name; // the file the player opens (player's kind)
};

// The player: one file at a time, on a channel of its own made when a file is played.
struct RSoundPlayer {
    std::string file; // the file it has open
    int channel = -1;
};

struct SoundState {
    // Opened on first need: the output sound_device_start chose, else a silent one. A game
    // that never makes a sound never starts the audio device, which takes a good part of a
    // second.
    std::unique_ptr<platform::Audio> audio;
    bool output_chosen = false;
    platform::AudioOutput output = platform::AudioOutput::device;
    std::vector<RSoundSample> samples;
    int music = -1; // the sample that plays as background music
    double tempo = 1;
    std::string search_directory;
    RSoundPlayer player;
    bool loopback = false;          // headless: sound_step renders what time passes
    std::vector<float> step_buffer; // where sound_step renders a headless run

    // Frees every sample, closes the audio service and puts every field back to its value at
    // start-up.
    void reset();
};

SoundState& sound_state();
