#pragma once
// Drawing particle systems: one system now, and the depth queries with which the room drawing
// interleaves the automatically drawn systems with its instances and tiles.

// No automatically drawn system is left at or below this depth.
constexpr double kNoParticleDepth = -1000000000;

// Draws the system's particles with texture interpolation on (restored afterwards).
void particle_system_draw(int ps);
// The highest depth among the automatically drawn systems; kNoParticleDepth when none.
double particle_highest_depth();
// The highest such depth clearly below `depth` (more than the 0.01 that counts as equal).
double particle_next_depth_below(double depth);
// Draws every automatically drawn system whose depth is within 0.01 of `depth`.
void particle_systems_draw_at_depth(double depth);
