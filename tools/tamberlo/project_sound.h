#pragma once
// Sounds in a project folder: PROJECT/sounds/<stem>.json with the sound's properties and the
// sound file (WAV, OGG, FLAC, MP3, MIDI or any other) beside it, named in its "file" field.
#include <filesystem>
#include <string>

class CStream;

bool read_sounds(const std::filesystem::path& project, std::string& error);
void write_sounds(CStream& out);
bool dump_sounds(const std::filesystem::path& project, std::string& error);
