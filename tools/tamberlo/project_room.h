#pragma once
// Rooms in a project folder: PROJECT/rooms/<stem>.json with the room's properties, background
// layers, views, instances (with their creation code) and tiles. Objects and backgrounds are
// named; instance and tile ids may be given or are handed out in room and list order.
#include <filesystem>
#include <string>

class CStream;

bool read_rooms(const std::filesystem::path& project, std::string& error);
void write_rooms(CStream& out);
bool dump_rooms(const std::filesystem::path& project, std::string& error);
