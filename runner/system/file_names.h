#pragma once
// The game's file-name helpers. Games were written with "\" between folders and ":" after a
// drive; "/" works as well. Results keep the separators the game wrote.
#include <string>
#include <string_view>

std::string file_name_name(std::string_view name);  // after the last separator or ":"
std::string file_name_path(std::string_view name);  // up to and including it
std::string file_name_dir(std::string_view name);   // the path without its final separator
std::string file_name_drive(std::string_view name); // "C:", or "\\server\share"
std::string file_name_ext(std::string_view name);   // ".txt", or ""
std::string file_name_change_ext(std::string_view name, std::string_view ext);
