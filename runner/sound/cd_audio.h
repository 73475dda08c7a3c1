#pragma once
// CD audio through media-control command strings ("open cdaudio", "status cdaudio mode"...).
// This machine has no CD drive, and its media-control interpreter answers as one without a
// drive does: every command fails with an empty answer. The cd_* logic is written against the
// command strings all the same, so that a different interpreter (a test's fake drive) can
// answer them.
#include <functional>
#include <string>
#include <string_view>

// Sends one command; the answer is cut to answer_size - 1 characters, as a buffer of that size
// would hold it.
std::string mci_send(std::string_view command, size_t answer_size);
// Replaces the interpreter (null: back to the machine without a drive).
using MciInterpreter = std::function<std::string(std::string_view command)>;
void set_mci_interpreter(MciInterpreter interpreter);

// The integer of an answer: its first run of digits (with a minus sign before it); 0 when it
// has no digit.
int mci_number(std::string_view answer);

void cd_init();
bool cd_present();
int cd_number();
bool cd_playing();
bool cd_paused();
int cd_track();
int cd_length();
int cd_track_length(int track);
int cd_position();
int cd_track_position();
void cd_play(int first, int last);
void cd_stop();
void cd_pause();
void cd_resume();
void cd_set_position(int ms);
void cd_set_track_position(int ms);
void cd_open_door();
void cd_close_door();
