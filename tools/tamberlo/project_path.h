#pragma once
// Paths in a project folder: PROJECT/paths/<stem>.json with the path's kind, closed flag,
// precision and control points [x, y, speed].
#include <filesystem>
#include <string>

class CStream;

bool read_paths(const std::filesystem::path& project, std::string& error);
void write_paths(CStream& out);
bool dump_paths(const std::filesystem::path& project, std::string& error);
