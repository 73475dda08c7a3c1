#pragma once
// Rooms: size, speed and caption, eight background layers, eight views, the instances placed
// in the room with their creation code, and the tiles. The stored rooms are the templates
// from which a running room is made.
#include "runner/script/instance.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CStream;

constexpr int32_t kRoomVersion = 541;
constexpr int kRoomBackgrounds = 8;
constexpr int kRoomViews = 8;
constexpr int32_t kWhite = 0x00FFFFFF;

// One background layer.
struct CBack {
    bool visible = false;
    bool foreground = false;
    int32_t background = -1;
    double x = 0, y = 0;
    bool htiled = true, vtiled = true;
    double hspeed = 0, vspeed = 0;
    double xscale = 1, yscale = 1;
    int32_t blend = kWhite;
    double alpha = 1;
    // Stored flag: the layer is scaled to the room when it is loaded. Kept so a room can be
    // written as it was read.
    bool stretch = false;

    bool operator==(const CBack&) const = default;
};

struct CView {
    bool visible = false;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    double angle = 0;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1; // -1: no limit
    int32_t object = -1;              // object to follow

    bool operator==(const CView&) const = default;
};

struct RTile {
    double x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    double depth = 0;
    int32_t id = 0;
    double xscale = 1, yscale = 1;
    int32_t blend = kWhite;
    double alpha = 1;
    bool visible = true;
};

class CRoom {
  public:
    CRoom() = default;
    CRoom(const CRoom& source) { copy_from(source); }
    CRoom& operator=(const CRoom& source);

    // Reads the record; false for a version other than 541 or more than 8 layers or views.
    bool read(CStream& stream);
    void write(CStream& stream) const;

    // Resets to the defaults and copies everything of source, instances (ids included) and
    // tiles too. Source may be this room.
    void copy_from(const CRoom& source);

    // Appends an instance of the object with the next instance id.
    CInstance* add_instance(int object, double x, double y);
    void clear_instances();

    // Appends the tile with the next tile id; its position in the tile list.
    int add_tile(RTile tile);
    // Position of the tile with this id (the last found one is tried first), -1 when absent.
    int find_tile(int id);
    // Removes the tile at the position, keeping the order of the others.
    void delete_tile(int position);
    void clear_tiles() {
        m_tiles.clear();
        m_last_found_tile = -1;
    }

    std::string m_caption;
    int32_t m_width = 640, m_height = 480;
    int32_t m_speed = 30;
    bool m_persistent = false;
    int32_t m_colour = 0x00C0C0C0;
    bool m_show_colour = true;
    std::array<CBack, kRoomBackgrounds> m_backgrounds;
    bool m_views_enabled = false;
    std::array<CView, kRoomViews> m_views;
    std::string m_code;
    std::vector<std::unique_ptr<CInstance>> m_instances; // with their creation code
    std::vector<std::unique_ptr<CInstance>> m_deactivated;
    std::vector<RTile> m_tiles;
    int32_t m_last_found_tile = -1;
};
