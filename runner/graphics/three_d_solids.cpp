#include "runner/graphics/three_d_solids.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/textures.h"
#include "runner/platform/device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using device::Primitive;
using device::Vertex3D;

namespace {

// Collects the vertices of one fan or strip in the draw colour and sends them.
class Shape {
  public:
    explicit Shape(int texture) : m_texture(texture), m_color(draw_vertex_argb()) {}
    void add(double x, double y, double z, double nx, double ny, double nz, double u, double v) {
        m_vertices[size_t(m_count++)] = {float(x),  float(y), float(z), float(nx), float(ny),
                                         float(nz), m_color,  float(u), float(v)};
    }
    // Solids always repeat their texture, whatever the repeat setting of 2D drawing.
    void send(Primitive kind) {
        device::draw_3d(kind, m_vertices.data(), m_count, texture_handle(m_texture), true);
        m_count = 0;
    }

  private:
    int m_texture;
    uint32_t m_color;
    // The longest shape is the side strip of a round solid: two vertices per step and one pair
    // more to close it. Kept on the stack: solids are drawn by the thousand per frame.
    std::array<Vertex3D, 2 * (kMaxSolidSteps + 1)> m_vertices;
    int m_count = 0;
};

int clamp_steps(int steps) {
    return std::clamp(steps, kMinSolidSteps, kMaxSolidSteps);
}

// The rim of round solids: the centre and radii of the box's x and y ranges, and the points
// at the angles 2πi ÷ steps for i = 0 .. steps.
struct Rim {
    Rim(const RSolidBox& b, int steps)
        : cx((b.x1 + b.x2) / 2), cy((b.y1 + b.y2) / 2), rx((b.x2 - b.x1) / 2),
          ry((b.y2 - b.y1) / 2), steps(steps) {}
    double cos_at(int i) const { return std::cos(2 * std::numbers::pi * i / steps); }
    double sin_at(int i) const { return std::sin(2 * std::numbers::pi * i / steps); }
    double x(int i) const { return cx + rx * cos_at(i); }
    double y(int i) const { return cy + ry * sin_at(i); }
    double cx, cy, rx, ry;
    int steps;
};

// A flat cap at height z: the centre, then the rim forwards (facing up) or backwards (down).
void cap(Shape& shape, const Rim& rim, double z, bool up, double v) {
    double nz = up ? 1 : -1;
    shape.add(rim.cx, rim.cy, z, 0, 0, nz, 0, v);
    for (int k = 0; k <= rim.steps; ++k) {
        int i = up ? k : rim.steps - k;
        shape.add(rim.x(i), rim.y(i), z, 0, 0, nz, 0, v);
    }
    shape.send(Primitive::triangle_fan);
}

// The side of a cylinder (apex false) or a cone (apex true), with the closing caps.
void round_side(const RSolidBox& b, int texture, double h, double v, bool closed, int steps,
                bool apex) {
    Rim rim(b, clamp_steps(steps));
    Shape shape(texture);
    if (closed && !apex) cap(shape, rim, b.z2, true, v);
    for (int i = 0; i <= rim.steps; ++i) {
        double u = double(i) * h / rim.steps;
        if (apex)
            shape.add(rim.cx, rim.cy, b.z2, 0, 0, 1, u, v);
        else
            shape.add(rim.x(i), rim.y(i), b.z2, rim.cos_at(i), rim.sin_at(i), 0, u, v);
        shape.add(rim.x(i), rim.y(i), b.z1, rim.cos_at(i), rim.sin_at(i), 0, u, 0);
    }
    shape.send(Primitive::triangle_strip);
    if (closed) cap(shape, rim, b.z1, false, 0);
}

} // namespace

void solid_block(const RSolidBox& b, int texture, double h, double v) {
    // Each face: its normal, then four corners with their texture coordinates.
    struct Corner {
        double x, y, z, u, v;
    };
    struct Face {
        double nx, ny, nz;
        Corner c[4];
    };
    const Face faces[6] = {
        {0,
         0,
         -1,
         {{b.x1, b.y1, b.z1, 0, 0},
          {b.x1, b.y2, b.z1, 0, v},
          {b.x2, b.y2, b.z1, h, v},
          {b.x2, b.y1, b.z1, h, 0}}},
        {0,
         0,
         1,
         {{b.x1, b.y1, b.z2, 0, 0},
          {b.x2, b.y1, b.z2, h, 0},
          {b.x2, b.y2, b.z2, h, v},
          {b.x1, b.y2, b.z2, 0, v}}},
        {0,
         1,
         0,
         {{b.x1, b.y2, b.z1, 0, 0},
          {b.x1, b.y2, b.z2, 0, v},
          {b.x2, b.y2, b.z2, h, v},
          {b.x2, b.y2, b.z1, h, 0}}},
        {1,
         0,
         0,
         {{b.x2, b.y2, b.z1, 0, 0},
          {b.x2, b.y2, b.z2, 0, v},
          {b.x2, b.y1, b.z2, h, v},
          {b.x2, b.y1, b.z1, h, 0}}},
        {0,
         -1,
         0,
         {{b.x2, b.y1, b.z1, 0, 0},
          {b.x2, b.y1, b.z2, 0, v},
          {b.x1, b.y1, b.z2, h, v},
          {b.x1, b.y1, b.z1, h, 0}}},
        {-1,
         0,
         0,
         {{b.x1, b.y1, b.z1, 0, 0},
          {b.x1, b.y1, b.z2, 0, v},
          {b.x1, b.y2, b.z2, h, v},
          {b.x1, b.y2, b.z1, h, 0}}},
    };
    Shape shape(texture);
    for (const Face& f : faces) {
        for (const Corner& c : f.c)
            shape.add(c.x, c.y, c.z, f.nx, f.ny, f.nz, c.u, c.v);
        shape.send(Primitive::triangle_fan);
    }
}

void solid_cylinder(const RSolidBox& box, int texture, double h, double v, bool closed, int steps) {
    round_side(box, texture, h, v, closed, steps, false);
}

void solid_cone(const RSolidBox& box, int texture, double h, double v, bool closed, int steps) {
    round_side(box, texture, h, v, closed, steps, true);
}

void solid_ellipsoid(const RSolidBox& b, int texture, double h, double v, int steps) {
    Rim rim(b, clamp_steps(steps));
    const double cz = (b.z1 + b.z2) / 2, rz = (b.z2 - b.z1) / 2;
    const int rings = (rim.steps + 1) / 2;
    Shape shape(texture);
    for (int q = 0; q < rings; ++q) {
        for (int i = 0; i <= rim.steps; ++i) {
            const double u = double(i) * h / rim.steps;
            for (int ring = q; ring <= q + 1; ++ring) {
                const double polar = std::numbers::pi * ring / rings;
                const double s = std::sin(polar), c = std::cos(polar);
                const double nx = s * rim.cos_at(i), ny = s * rim.sin_at(i);
                shape.add(rim.cx + rim.rx * nx, rim.cy + rim.ry * ny, cz + rz * c, nx, ny, c, u,
                          double(ring) * v / rings);
            }
        }
        shape.send(Primitive::triangle_strip);
    }
}

void solid_wall(const RSolidBox& b, int texture, double h, double v) {
    const double dx = b.x2 - b.x1, dy = b.y2 - b.y1;
    const double length = std::hypot(dx, dy);
    if (length == 0) return;
    const double nx = dy / length, ny = -dx / length;
    Shape shape(texture);
    shape.add(b.x1, b.y1, b.z1, nx, ny, 0, 0, 0);
    shape.add(b.x2, b.y2, b.z1, nx, ny, 0, h, 0);
    shape.add(b.x2, b.y2, b.z2, nx, ny, 0, h, v);
    shape.add(b.x1, b.y1, b.z2, nx, ny, 0, 0, v);
    shape.send(Primitive::triangle_fan);
}

void solid_floor(const RSolidBox& b, int texture, double h, double v) {
    Shape shape(texture);
    shape.add(b.x1, b.y1, b.z1, 0, 0, 1, 0, 0);
    shape.add(b.x1, b.y2, b.z1, 0, 0, 1, 0, v);
    shape.add(b.x2, b.y2, b.z2, 0, 0, 1, h, v);
    shape.add(b.x2, b.y1, b.z2, 0, 0, 1, h, 0);
    shape.send(Primitive::triangle_fan);
}
