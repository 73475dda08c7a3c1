#pragma once
// Included files in a project folder: PROJECT/included/files.json, an array with one object per
// included file in list order, and the files' contents beside it.
#include <filesystem>
#include <string>

class CStream;

bool read_included_files(const std::filesystem::path& project, std::string& error);
void write_included_files_step(CStream& out);
bool dump_included_files(const std::filesystem::path& project, std::string& error);
