#pragma once
// Extension packages in a project folder: PROJECT/packages/packages.json, an array with one
// object per package in list order, and the package files' contents beside it (see
// docs/project-format.md).
#include <filesystem>
#include <string>

class CStream;

bool read_packages(const std::filesystem::path& project, std::string& error);
void write_packages_step(CStream& out);
bool dump_packages(const std::filesystem::path& project, std::string& error);
