#pragma once
// Backgrounds in a project folder: PROJECT/backgrounds/<stem>.json with the background's
// properties and its image as a PNG file beside it.
#include <filesystem>
#include <string>

class CStream;

bool read_backgrounds(const std::filesystem::path& project, std::string& error);
void write_backgrounds(CStream& out);
bool dump_backgrounds(const std::filesystem::path& project, std::string& error);
