#pragma once
// Paths: routes through the room given by control points with a speed factor each. From the
// control points the path computes its path points (a chain of straight segments or a smooth
// curve through the midpoints of the control segments) with their distance from the start, and
// finds the place at any fraction of its length. Instances that follow paths live in the runtime.
#include "runner/resources/slot_list.h"
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CStream;

struct RPathPoint {
    double x = 0;
    double y = 0;
    double speed = 0;
};

struct RPathPosition {
    double x = 0;
    double y = 0;
    double speed = 0;
    double distance = 0; // from the first path point, along the path
};

constexpr int32_t kPathRecordVersion = 530;
constexpr int32_t kPathListVersion = 420;
constexpr int32_t kPathStraight = 0;
constexpr int32_t kPathSmooth = 1;
// Depth of curve subdivision. Every level can double the points of a segment, so the depth is
// bounded; 8 gives at most 255 points per control segment.
constexpr int32_t kPathMaxPrecision = 8;

class CPath {
  public:
    // Reads the record (version 530) and computes the path points; false for a bad record.
    bool read(CStream& stream);
    void write(CStream& stream) const;

    int32_t kind() const { return m_kind; }
    bool closed() const { return m_closed; }
    int32_t precision() const { return m_precision; }
    // 0 or 1; any other value gives 0.
    void set_kind(int32_t kind);
    void set_closed(bool closed);
    // Clamped to 0..kPathMaxPrecision.
    void set_precision(int32_t precision);

    int point_count() const { return static_cast<int>(m_points.size()); }
    // (0, 0, 1) when n is not a control point.
    RPathPoint point(int n) const;
    void add_point(double x, double y, double speed);
    // For 0 <= n <= count: the points from n on move one place up; nothing otherwise.
    void insert_point(int n, double x, double y, double speed);
    void change_point(int n, double x, double y, double speed); // 0 <= n < count
    void delete_point(int n);                                   // 0 <= n < count
    void clear_points();

    // Kind, closed, precision and every control point of source.
    void assign(const CPath& source);
    // Appends copies of the control points of other (which may be this path).
    void append(const CPath& other);

    // Centre of the control points' bounding box; (0, 0) for a path without points.
    RPathPoint centre() const;
    void reverse();
    void mirror(); // around the centre's x
    void flip();   // around the centre's y
    void rotate(double degrees);
    void scale(double xscale, double yscale);
    void shift(double xshift, double yshift);

    // The computed points with their distances, and the distance of the last one.
    const std::vector<RPathPosition>& path_points() const { return m_path; }
    double length() const { return m_length; }
    // Position at fraction t of the length (clamped to 0..1); (0, 0, speed 100) when empty.
    RPathPoint position(double t) const;

  private:
    void recompute();
    void compute_straight();
    void compute_smooth();
    void subdivide(int depth, const RPathPoint& s, const RPathPoint& q, const RPathPoint& e);
    void compute_distances();

    std::vector<RPathPoint> m_points;
    int32_t m_kind = kPathStraight;
    bool m_closed = true;
    int32_t m_precision = 4;
    std::vector<RPathPosition> m_path;
    double m_length = 0;
};

// The path list's part of the slot list (see slot_list.h).
template <> struct ResourceKind<CPath> {
    static constexpr int32_t kListVersion = kPathListVersion;
    static constexpr const char* kNewName = "__newpath";
    static constexpr bool kKeepsTrailingSlots = false;
};

// --- the path list: one path and one name per slot; an empty slot holds no path ---
int path_count();
bool path_exists(int index);
CPath* path_get(int index);       // null when the slot holds no path
std::string path_name(int index); // "<undefined>" when absent
// First slot holding a path with exactly this name, or -1.
int find_path(std::string_view name);
// Puts a path with its name at index, growing the list; a null path empties the slot.
void path_set(int index, std::unique_ptr<CPath> path, std::string name);
// Appends a path named "__newpath" + its index; returns the index.
int path_append_new(std::unique_ptr<CPath> path);
void path_list_clear();

// The list as stored in the game data (framing version 420, then the records).
bool read_path_list(CStream& stream);
void write_path_list(CStream& stream);
// Installs read_path_list as the reader of the paths load step.
void install_path_loader();

// The path_* functions and draw_path (builtins_paths.cpp).
void register_path_functions();
