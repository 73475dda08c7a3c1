#pragma once
// Models: lists of recorded 3D drawing (primitive begins and ends, vertices, solids) that a
// game builds once and draws many times, their text file format, and the game's model list.
// The record layout is shared with the built-in functions that draw directly: a record's
// values are the arguments of the drawing function of the same kind, in order.
#include "runner/platform/device.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum R3DRecordType : int32_t {
    record_primitive_begin = 0, // value 1: the primitive kind
    record_primitive_end = 1,
    // Vertices: x, y, z, then the normal (types 6..9), the texture coordinates (4, 5, 8, 9)
    // and the colour with its alpha (the odd types).
    record_vertex = 2,
    record_vertex_normal_texture_color = 9,
    // Solids: x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, then `closed` and `steps` (cylinder,
    // cone) or `steps` (ellipsoid).
    record_block = 10,
    record_cylinder = 11,
    record_cone = 12,
    record_ellipsoid = 13,
    record_wall = 14,
    record_floor = 15,
};
constexpr int kRecordValues = 10;

struct R3DModelRecord {
    int32_t type = 0;
    double values[kRecordValues] = {};
};

// How many values a record of a type uses (0 for types that do not exist).
int record_value_count(int type);
// The vertex of a vertex record (types 2..9); a vertex without a colour takes `draw_color`.
device::Vertex3D record_vertex_of(int type, const double* values, uint32_t draw_color);
// Draws a solid record (types 10..15) with a texture index (-1: none), moved by (x, y, z).
void record_draw_solid(int type, const double* values, int texture, double x = 0, double y = 0,
                       double z = 0);

class C3DModel {
  public:
    // Appends a record of a type from its values (count at most kRecordValues).
    void add(int type, const double* values, int count);
    void clear() { m_records.clear(); }
    // Replays the records: primitives open a 3D batch with the texture, every position moves
    // by (x, y, z).
    void draw(double x, double y, double z, int texture) const;

    // The text form: "100", the record count, then one line per record: the type and the
    // ten values with four decimals, always with a point whatever the locale.
    std::string to_text() const;
    // Reads the text form; on any damage the model stays empty and `error` says why.
    bool from_text(std::string_view text, std::string* error);
    bool save(const std::string& file_name) const;
    bool load(const std::string& file_name, std::string* error);

    std::vector<R3DModelRecord> m_records;
};

// --- the game's model list: a destroyed model's slot goes to the next model made ---
int model_create();
void model_destroy(int index);
C3DModel* model_get(int index); // null when the index is not a model
