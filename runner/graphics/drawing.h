#pragma once
// Two-dimensional drawing: the drawing state, the shapes, the textured-quad routines that every
// image drawing (sprites, backgrounds, surfaces, tiles, text, particles) funnels into, the
// primitive batches that scripts build vertex by vertex, and the colour models.
#include "runner/platform/device.h"

#include <cstdint>

// --- drawing state ---
void draw_set_color(int32_t color); // 0xBBGGRR
void draw_set_alpha(double alpha);  // clamped to [0, 1]
int32_t draw_get_color();           // 0xBBGGRR
double draw_get_alpha();
uint32_t draw_vertex_argb(); // draw colour with the draw alpha, 0xAARRGGBB
void draw_set_depth(double depth);
double draw_get_depth();
// The room's size: the area that tiled images cover. Set by the room when it starts.
void draw_set_room_size(int width, int height);
int draw_room_width();
int draw_room_height();
// Rounded down to a multiple of 4 within [4, 64].
void draw_set_circle_precision(int precision);
int draw_get_circle_precision();
// Colour c (0xBBGGRR) with alpha a (clamped, rounded halves to even) as 0xAARRGGBB.
uint32_t vertex_color(int32_t color, double alpha);

// --- render states of drawing (kept in the render-state record) ---
void draw_set_blend_mode(int mode); // bm_normal, bm_add, bm_max, bm_subtract
void draw_set_blend_factors(int source, int destination);
void draw_set_interpolation(bool linear);
void draw_set_color_blending(bool modulate);
void draw_set_repeat(bool repeat);

// --- clearing: the whole target, not only the viewport ---
void draw_clear(int32_t color);
void draw_clear_alpha(int32_t color, double alpha);

// --- shapes; colours are 0xAARRGGBB vertex colours ---
void draw_point(double x, double y, uint32_t color);
void draw_line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2);
void draw_line_width(double x1, double y1, double x2, double y2, double width, uint32_t c1,
                     uint32_t c2);
void draw_rectangle(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
                    uint32_t c3, uint32_t c4, bool outline);
void draw_triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
                   uint32_t c2, uint32_t c3, bool outline);
void draw_ellipse(double x1, double y1, double x2, double y2, uint32_t center, uint32_t rim,
                  bool outline);
void draw_roundrect(double x1, double y1, double x2, double y2, uint32_t center, uint32_t rim,
                    bool outline);
void draw_arrow(double x1, double y1, double x2, double y2, double size);
void draw_button(double x1, double y1, double x2, double y2, bool up);
void draw_healthbar(double x1, double y1, double x2, double y2, double amount, int32_t back_color,
                    int32_t min_color, int32_t max_color, int direction, bool show_back,
                    bool show_border);
// A line strip through the points. draw_path is registered with the paths (runner/resources),
// which compute the points: the paths depend on the drawing, never the other way round.
void draw_polyline(const double* xy, int points, uint32_t color);

// --- textured quads; a texture index not in use draws nothing ---
void draw_texture_simple(int texture, double x, double y);
void draw_texture_transformed(int texture, int32_t color, double alpha, double x, double y,
                              double xscale, double yscale, double angle, double xorigin,
                              double yorigin);
void draw_texture_part(int texture, int32_t color, double alpha, double left, double top,
                       double width, double height, double x, double y, double xscale,
                       double yscale, double angle);
void draw_texture_general(int texture, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha,
                          double left, double top, double width, double height, double x, double y,
                          double xscale, double yscale, double angle);
void draw_texture_tiled(int texture, bool htiled, bool vtiled, int32_t color, double alpha,
                        double x, double y, double xscale, double yscale, double xorigin,
                        double yorigin, double area_left, double area_top, double area_width,
                        double area_height);

// --- primitive batches built by scripts ---
constexpr int kMaxBatchVertices = 1001;
void draw_primitive_begin(int kind, int texture); // texture -1: none
void draw_primitive_vertex(double x, double y, double u, double v, uint32_t color);
void draw_primitive_end();

// --- colour models (0xBBGGRR colours, components 0..255) ---
int32_t make_color_hsv(double hue, double saturation, double value);
int color_get_hue(int32_t color);
int color_get_saturation(int32_t color);
int color_get_value(int32_t color);
int32_t merge_color(int32_t c1, int32_t c2, double amount);
