#pragma once
// The simple solids of 3D mode: block, cylinder, cone, ellipsoid, wall and floor, built of
// triangle fans and strips with normals, in the draw colour, with the texture repeated
// hrepeat × vrepeat times.
struct RSolidBox {
    double x1, y1, z1, x2, y2, z2;
};

// Steps of round solids are held within these bounds.
constexpr int kMinSolidSteps = 3;
constexpr int kMaxSolidSteps = 128;

void solid_block(const RSolidBox& box, int texture, double hrepeat, double vrepeat);
void solid_cylinder(const RSolidBox& box, int texture, double hrepeat, double vrepeat, bool closed,
                    int steps);
void solid_cone(const RSolidBox& box, int texture, double hrepeat, double vrepeat, bool closed,
                int steps);
void solid_ellipsoid(const RSolidBox& box, int texture, double hrepeat, double vrepeat, int steps);
// A vertical wall from (x1, y1) to (x2, y2); nothing when the two points are the same.
void solid_wall(const RSolidBox& box, int texture, double hrepeat, double vrepeat);
// A floor, sloping from z1 at x1 to z2 at x2.
void solid_floor(const RSolidBox& box, int texture, double hrepeat, double vrepeat);
