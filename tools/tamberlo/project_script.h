#pragma once
// Scripts in a project folder: PROJECT/scripts/<stem>.tbs holds the code; the script's name is
// the stem. An optional <stem>.json beside it may give "name" and "index" (its slot) when they
// cannot follow from the file names: scripts without an index take the slots after the highest
// one given, in file-name order, and slots.txt may add empty slots at the end.
#include <filesystem>
#include <string>

class CStream;

bool read_scripts(const std::filesystem::path& project, std::string& error);
void write_scripts(CStream& out);
bool dump_scripts(const std::filesystem::path& project, std::string& error);
