#pragma once
// Time lines in a project folder: PROJECT/time_lines/<stem>.json with the moments, each a step
// and its code actions:
//   {"moments": [{"step": 0, "actions": [{"code": "x += 1"}, {"code_file": "tl.30.tbs"}]}]}
#include <filesystem>
#include <string>

class CStream;

bool read_timelines(const std::filesystem::path& project, std::string& error);
void write_timelines(CStream& out);
bool dump_timelines(const std::filesystem::path& project, std::string& error);
