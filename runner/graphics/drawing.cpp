/*
 * Turns the drawing calls into device vertices: each shape builds a small vertex array in the
 * current depth plane and hands it to device::draw, and every image drawing ends in one turned,
 * coloured, textured quad. Colour and alpha are kept together as one 0xAARRGGBB value, so changing
 * either rebuilds it. The render-state setters store their value in the render-state record and
 * pass it to the device at once. Script batches collect vertices between draw_primitive_begin and
 * draw_primitive_end, in that order, and the colour models work on 0xBBGGRR integers with red in
 * the low byte.
 */
#include "runner/graphics/drawing.h"

#include "runner/graphics/bitmap.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/graphics_state.h"
#include "runner/graphics/textures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using device::Primitive;
using device::Vertex;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

RDrawState& state() {
    return graphics_state().draw;
}

// Every vertex takes the current depth, so draw_set_depth affects all that is drawn after it.
Vertex vertex(double x, double y, uint32_t color, double u = 0, double v = 0) {
    return {float(x), float(y), float(state().depth), color, float(u), float(v)};
}

// Shapes draw with texture 0 and without repeat.
void shapes(Primitive kind, const Vertex* v, int n) {
    device::draw(kind, v, n, 0, false);
}

// Right and bottom edges that are whole numbers move by 0.01 so that the pixel on them is
// covered (a rectangle from 10 to 20 covers 11 pixels, as the game's device drew it).
void sort_box(double& x1, double& y1, double& x2, double& y2) {
    // Corners may come in either order: (20, 5, 10, 15) becomes (10, 5, 20.01, 15.01).
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 == std::floor(x2)) x2 += 0.01;
    if (y2 == std::floor(y2)) y2 += 0.01;
}

// A fan of the centre and the rim points, or the closed rim as a strip.
void draw_rim(const Vertex& centre, std::vector<Vertex>& rim, bool outline) {
    // For an outline the strip first visits the last rim point, so its first segment runs from
    // there to the first rim point and closes the shape.
    std::vector<Vertex> v;
    v.reserve(rim.size() + 1);
    v.push_back(outline ? rim.back() : centre);
    v.insert(v.end(), rim.begin(), rim.end());
    shapes(outline ? Primitive::line_strip : Primitive::triangle_fan, v.data(), int(v.size()));
}

// One textured quad: corner offsets from (x, y), turned by the angle (degrees) about (x, y).
void quad(uint32_t texture, double x, double y, double left, double top, double right,
          double bottom, double angle, const uint32_t colors[4], double u0, double v0, double u1,
          double v1) {
    double dx[4] = {left, right, right, left};
    double dy[4] = {top, top, bottom, bottom};
    // Degrees become radians; below 0.01 radians, about 0.57 degrees, the corners are placed
    // without any turn.
    double a = angle * std::numbers::pi / 180.0;
    Vertex v[4];
    const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    if (std::fabs(a) < 0.01) {
        for (int i = 0; i < 4; ++i)
            v[i] = vertex(x + dx[i], y + dy[i], colors[i], us[i], vs[i]);
    } else {
        // Each offset is turned about (x, y); because y grows downwards, a positive angle turns
        // the quad anticlockwise on the screen.
        double c = std::cos(a), s = std::sin(a);
        for (int i = 0; i < 4; ++i)
            v[i] = vertex(x + dx[i] * c + dy[i] * s, y - dx[i] * s + dy[i] * c, colors[i], us[i],
                          vs[i]);
    }
    // The four corners go round in order, so a fan of four vertices fills the quad with two
    // triangles.
    device::draw(Primitive::triangle_fan, v, 4, texture, false);
}

} // namespace

RDrawState::RDrawState() {
    set_circle_precision(24);
    batch.reserve(kMaxBatchVertices);
}

void RDrawState::set_circle_precision(int segments) {
    precision = segments;
    // Entries 0 to segments are all filled, the last one at a full turn, so a rim of 64 segments
    // needs all 65 entries and ends on its first point.
    for (int k = 0; k <= segments; ++k) {
        double a = 2.0 * std::numbers::pi * k / segments;
        cosines[k] = std::cos(a);
        sines[k] = std::sin(a);
    }
}

// --- drawing state ---

uint32_t vertex_color(int32_t color, double alpha) {
    // Alpha 0.5 gives 127.5, which nearbyint rounds to the even 128 in the default rounding mode.
    double a = std::clamp(alpha * 255.0, 0.0, 255.0);
    return argb_from_bgr(color, uint32_t(std::nearbyint(a)));
}

void draw_set_color(int32_t color) {
    state().color = vertex_color(color, state().alpha);
}

void draw_set_alpha(double alpha) {
    state().alpha = std::clamp(alpha, 0.0, 1.0);
    // The stored colour is turned back into 0xBBGGRR so that it can be rebuilt with the new alpha.
    state().color = vertex_color(bgr_from_argb(state().color), state().alpha);
}

int32_t draw_get_color() {
    return bgr_from_argb(state().color);
}
double draw_get_alpha() {
    return state().alpha;
}
uint32_t draw_vertex_argb() {
    return state().color;
}
void draw_set_depth(double depth) {
    // Outside 3D mode all drawing lies in the plane z = 0: a depth such as the -100000 of the
    // effects drawn above everything would otherwise fall outside the camera's range and vanish.
    // In 3D mode the depth is held within that range.
    state().depth = render_state().mode_3d ? std::clamp(depth, -16000.0, 16000.0) : 0.0;
}
double draw_get_depth() {
    return state().depth;
}

void draw_set_room_size(int width, int height) {
    state().room_width = width;
    state().room_height = height;
}
int draw_room_width() {
    return state().room_width;
}
int draw_room_height() {
    return state().room_height;
}

void draw_set_circle_precision(int precision) {
    precision = std::clamp(precision, 4, 64);
    // 30 becomes 28, 3 becomes 4 and 100 becomes 64, so the table always splits into four equal
    // quarters for draw_roundrect.
    state().set_circle_precision(precision - precision % 4);
}

int draw_get_circle_precision() {
    return state().precision;
}

// --- render states ---

void draw_set_blend_factors(int source, int destination) {
    render_state().blend_source = source;
    render_state().blend_destination = destination;
    device::set_blend(source, destination);
}

void draw_set_blend_mode(int mode) {
    using namespace device;
    // Any mode other than 1, 2 or 3 falls back to the source-alpha and inverse-source-alpha pair.
    switch (mode) {
    case 1:
        draw_set_blend_factors(blend_src_alpha, blend_one);
        break;
    case 2:
        draw_set_blend_factors(blend_src_alpha, blend_inv_src_color);
        break;
    case 3:
        draw_set_blend_factors(blend_zero, blend_inv_src_color);
        break;
    default:
        draw_set_blend_factors(blend_src_alpha, blend_inv_src_alpha);
        break;
    }
}

void draw_set_interpolation(bool linear) {
    render_state().interpolation = linear;
    device::set_filter(linear);
}

void draw_set_color_blending(bool modulate) {
    render_state().color_blending = modulate;
    device::set_texture_modulate(modulate);
}

void draw_set_repeat(bool repeat) {
    // Only script batches read this flag; the textured quads always pass no repeat.
    render_state().repeat = repeat;
}

void draw_clear(int32_t color) {
    device::clear(argb_from_bgr(color, 255));
}
void draw_clear_alpha(int32_t color, double alpha) {
    device::clear(vertex_color(color, alpha));
}

// --- shapes ---

void draw_point(double x, double y, uint32_t color) {
    Vertex v = vertex(x, y, color);
    shapes(Primitive::point_list, &v, 1);
}

void draw_line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
    Vertex v[2] = {vertex(x1, y1, c1), vertex(x2, y2, c2)};
    shapes(Primitive::line_list, v, 2);
}

void draw_line_width(double x1, double y1, double x2, double y2, double width, uint32_t c1,
                     uint32_t c2) {
    double dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
    // A line of zero length has no direction and draws nothing, which also keeps the division
    // below away from zero.
    if (length == 0) return;
    // The offset is perpendicular to the line and half the width long: from (0, 0) to (10, 0) with
    // width 4, ox is 0 and oy is 2, so the corners are (0, 2), (10, 2), (10, -2) and (0, -2).
    double ox = dy * (width / 2) / length, oy = dx * (width / 2) / length;
    Vertex v[4] = {vertex(x1 - ox, y1 + oy, c1), vertex(x2 - ox, y2 + oy, c2),
                   vertex(x2 + ox, y2 - oy, c2), vertex(x1 + ox, y1 - oy, c1)};
    shapes(Primitive::triangle_fan, v, 4);
}

void draw_rectangle(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
                    uint32_t c3, uint32_t c4, bool outline) {
    sort_box(x1, y1, x2, y2);
    // The fifth vertex repeats the first so that the outline strip closes; the filled fan uses
    // only four.
    Vertex v[5] = {vertex(x1, y1, c1), vertex(x2, y1, c2), vertex(x2, y2, c3), vertex(x1, y2, c4),
                   vertex(x1, y1, c1)};
    if (outline)
        shapes(Primitive::line_strip, v, 5);
    else
        shapes(Primitive::triangle_fan, v, 4);
}

void draw_triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
                   uint32_t c2, uint32_t c3, bool outline) {
    Vertex v[4] = {vertex(x1, y1, c1), vertex(x2, y2, c2), vertex(x3, y3, c3), vertex(x1, y1, c1)};
    if (outline)
        shapes(Primitive::line_strip, v, 4);
    else
        shapes(Primitive::triangle_list, v, 3);
}

void draw_ellipse(double x1, double y1, double x2, double y2, uint32_t center, uint32_t rim,
                  bool outline) {
    double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
    std::vector<Vertex> points;
    // precision + 1 rim points from the circle tables, each scaled by the half-widths around the
    // centre.
    for (int k = 0; k <= state().precision; ++k)
        points.push_back(vertex(cx + rx * state().cosines[k], cy + ry * state().sines[k], rim));
    // The rim's last point equals its first; the outline starts from it.
    if (outline) points.pop_back();
    draw_rim(vertex(cx, cy, center), points, outline);
}

void draw_roundrect(double x1, double y1, double x2, double y2, uint32_t center, uint32_t rim,
                    bool outline) {
    sort_box(x1, y1, x2, y2);
    double w = x2 - x1, h = y2 - y1;
    // Corners are 10 by 10 at most, smaller when the box is; mx and my are the half-distances
    // between the centres of opposite corner arcs.
    double cw = std::min(10.0, w), ch = std::min(10.0, h);
    double mx = (w - cw) / 2, my = (h - ch) / 2;
    double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    int n = state().precision, q = n / 4;
    const double arc_x[4] = {cx + mx, cx - mx, cx - mx, cx + mx};
    const double arc_y[4] = {cy + my, cy + my, cy - my, cy - my};
    std::vector<Vertex> points;
    // Each arc takes its own quarter of the table with both ends included: with precision 24 that
    // is 4 times 7 points, 28, plus the closing copy of the first. Arc 0 spans 0 to 90 degrees,
    // which with y growing downwards is the bottom-right corner.
    for (int arc = 0; arc < 4; ++arc)
        for (int k = arc * q; k <= (arc + 1) * q; ++k)
            points.push_back(vertex(arc_x[arc] + cw / 2 * state().cosines[k],
                                    arc_y[arc] + ch / 2 * state().sines[k], rim));
    points.push_back(points.front());
    if (outline) {
        // The strip starts at the first rim point and runs round to the repeated last one.
        points.insert(points.begin(), points.front());
        shapes(Primitive::line_strip, points.data(), int(points.size()));
        return;
    }
    draw_rim(vertex(cx, cy, center), points, false);
}

void draw_arrow(double x1, double y1, double x2, double y2, double size) {
    double dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return;
    // The head is never longer than the line.
    size = std::min(size, length);
    draw_line(x1, y1, x2, y2, state().color, state().color);
    // dx and dy now point along the line with length size; the head's base lies that far back from
    // the tip and spreads size / 3 to either side.
    dx = dx * size / length;
    dy = dy * size / length;
    draw_triangle(x2 - dx - dy / 3, y2 - dy + dx / 3, x2, y2, x2 - dx + dy / 3, y2 - dy - dx / 3,
                  state().color, state().color, state().color, false);
}

void draw_button(double x1, double y1, double x2, double y2, bool up) {
    uint32_t light = vertex_color(0xFFFFFF, state().alpha),
             dark = vertex_color(0x808080, state().alpha);
    // When pressed, the dark edge goes top-left and the light one bottom-right.
    if (!up) std::swap(light, dark);
    draw_triangle(x1, y1, x2, y1, x1, y2, light, light, light, false);
    draw_triangle(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
    // The inset rectangle in the draw colour covers all but a 2-pixel rim of the two triangles.
    draw_rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, state().color, state().color, state().color,
                   state().color, false);
}

void draw_healthbar(double x1, double y1, double x2, double y2, double amount, int32_t back_color,
                    int32_t min_color, int32_t max_color, int direction, bool show_back,
                    bool show_border) {
    uint32_t black = vertex_color(0, state().alpha);
    if (show_back) {
        uint32_t c = vertex_color(back_color, state().alpha);
        draw_rectangle(x1, y1, x2, y2, c, c, c, c, false);
    }
    if (show_border) draw_rectangle(x1, y1, x2, y2, black, black, black, black, true);
    // amount is a percentage; only the bar shrinks with it, while the back and the frame keep the
    // full box.
    amount = std::clamp(amount, 0.0, 100.0);
    double bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    // Direction 0 or any unknown value fills from the left, 1 from the right, 2 from the top and 3
    // from the bottom.
    switch (direction) {
    case 1:
        bx1 = x2 - (x2 - x1) * amount / 100;
        break;
    case 2:
        by2 = y1 + (y2 - y1) * amount / 100;
        break;
    case 3:
        by1 = y2 - (y2 - y1) * amount / 100;
        break;
    default:
        bx2 = x1 + (x2 - x1) * amount / 100;
        break;
    }
    int32_t mid = merge_color(min_color, max_color, 0.5);
    // The bar colour runs from min_color through the midpoint to max_color: amount 25 gives the
    // colour halfway between min_color and the midpoint.
    int32_t bar = amount <= 50 ? merge_color(min_color, mid, amount / 50)
                               : merge_color(mid, max_color, (amount - 50) / 50);
    uint32_t c = vertex_color(bar, state().alpha);
    draw_rectangle(bx1, by1, bx2, by2, c, c, c, c, false);
    if (show_border) draw_rectangle(bx1, by1, bx2, by2, black, black, black, black, true);
}

void draw_polyline(const double* xy, int points, uint32_t color) {
    std::vector<Vertex> v;
    // A negative count adds no vertices.
    v.reserve(size_t(std::max(points, 0)));
    for (int i = 0; i < points; ++i)
        v.push_back(vertex(xy[2 * i], xy[2 * i + 1], color));
    shapes(Primitive::line_strip, v.data(), int(v.size()));
}

// --- textured quads ---

void draw_texture_simple(int texture, double x, double y) {
    const RTexture* t = texture_get(texture);
    if (!t) return;
    const uint32_t white[4] = {kWhite, kWhite, kWhite, kWhite};
    // The quad spans the image size with a half-pixel shift up and left; the texture coordinates
    // stop at the image's share of the texture, which may be larger than the image.
    quad(t->texture, x, y, -0.5, -0.5, t->width - 0.5, t->height - 0.5, 0, white, 0, 0,
         double(t->width) / t->texture_width, double(t->height) / t->texture_height);
}

void draw_texture_transformed(int texture, int32_t color, double alpha, double x, double y,
                              double xscale, double yscale, double angle, double xorigin,
                              double yorigin) {
    const RTexture* t = texture_get(texture);
    if (!t) return;
    uint32_t c = vertex_color(color, alpha);
    const uint32_t colors[4] = {c, c, c, c};
    // The scaled origin is placed at (x, y), so the turn goes about the image's origin.
    double left = -xscale * xorigin - 0.5, top = -yscale * yorigin - 0.5;
    quad(t->texture, x, y, left, top, left + t->width * xscale, top + t->height * yscale, angle,
         colors, 0, 0, double(t->width) / t->texture_width, double(t->height) / t->texture_height);
}

void draw_texture_general(int texture, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha,
                          double left, double top, double width, double height, double x, double y,
                          double xscale, double yscale, double angle) {
    const RTexture* t = texture_get(texture);
    if (!t) return;
    const uint32_t colors[4] = {vertex_color(c1, alpha), vertex_color(c2, alpha),
                                vertex_color(c3, alpha), vertex_color(c4, alpha)};
    // The texture coordinates pick the part from left to left + width and from top to top +
    // height, in texture pixels; the quad is the part's size times the scale.
    quad(t->texture, x, y, -0.5, -0.5, xscale * width - 0.5, yscale * height - 0.5, angle, colors,
         left / t->texture_width, top / t->texture_height, (left + width) / t->texture_width,
         (top + height) / t->texture_height);
}

void draw_texture_part(int texture, int32_t color, double alpha, double left, double top,
                       double width, double height, double x, double y, double xscale,
                       double yscale, double angle) {
    draw_texture_general(texture, color, color, color, color, alpha, left, top, width, height, x, y,
                         xscale, yscale, angle);
}

namespace {
// Tile positions along one axis: one at the rounded position when not tiled; otherwise from
// the position's remainder, moved so the first tile still reaches into the area, to its end.
std::vector<int> tile_positions(bool tiled, double pos, int size, double start, double length) {
    // Position 37, tile size 16 and an area from 0 of length 64: first is 37 % 16 = 5, moved back
    // to -11, which gives tiles at -11, 5, 21, 37 and 53.
    int p = int(std::nearbyint(pos));
    if (!tiled) return {p};
    // The remainder keeps the sign of the position, so only a positive remainder is moved back a
    // whole tile.
    int first = p % size;
    if (first > 0) first -= size;
    while (first + size < start)
        first += size;
    std::vector<int> out;
    for (int q = first; q < start + length; q += size)
        out.push_back(q);
    return out;
}
} // namespace

void draw_texture_tiled(int texture, bool htiled, bool vtiled, int32_t color, double alpha,
                        double x, double y, double xscale, double yscale, double xorigin,
                        double yorigin, double area_left, double area_top, double area_width,
                        double area_height) {
    const RTexture* t = texture_get(texture);
    if (!t) return;
    int tw = int(std::nearbyint(t->width * xscale)), th = int(std::nearbyint(t->height * yscale));
    // Below one pixel the loops in tile_positions would step by 0 or less and never end, so
    // nothing is drawn.
    if (tw < 1 || th < 1) return;
    std::vector<int> rows = tile_positions(vtiled, y, th, area_top, area_height);
    for (int col : tile_positions(htiled, x, tw, area_left, area_width))
        for (int row : rows)
            draw_texture_transformed(texture, color, alpha, col, row, xscale, yscale, 0, xorigin,
                                     yorigin);
}

// --- primitive batches ---

void draw_primitive_begin(int kind, int texture) {
    state().batch_kind = kind;
    state().batch_texture = texture;
    state().batch.clear();
}

void draw_primitive_vertex(double x, double y, double u, double v, uint32_t color) {
    // Vertices past kMaxBatchVertices are dropped without notice.
    if (int(state().batch.size()) < kMaxBatchVertices)
        state().batch.push_back(vertex(x, y, color, u, v));
}

void draw_primitive_end() {
    // Kinds outside 1 to 6 draw nothing; the value is cast straight to the device's Primitive. The
    // batch stays filled until the next draw_primitive_begin.
    if (state().batch_kind < 1 || state().batch_kind > 6) return;
    device::draw(Primitive(state().batch_kind), state().batch.data(), int(state().batch.size()),
                 texture_handle(state().batch_texture), render_state().repeat);
}

// --- colour models ---

int32_t merge_color(int32_t c1, int32_t c2, double amount) {
    int32_t out = 0;
    // Only the three low bytes are mixed, and any alpha byte is dropped. Halfway between 0 and 255
    // gives 127.5, which is rounded to 128.
    for (int shift = 0; shift < 24; shift += 8) {
        double a = (uint32_t(c1) >> shift) & 0xFF, b = (uint32_t(c2) >> shift) & 0xFF;
        double v = std::nearbyint((1 - amount) * a + amount * b);
        out |= (int32_t(v) & 0xFF) << shift;
    }
    return out;
}

namespace {
// The products with 255 are taken exactly (a double times 255 fits the 64-bit mantissa of long
// double) before truncating: 128 / 255 held as a double lies just below the true ratio, so a
// channel of 128 gives 127, as the game has always answered.
int scale_255(double x) {
    return int(static_cast<long double>(x) * 255);
}

struct Hsv {
    double h, s, v;
};
Hsv hsv_of(int32_t color) {
    // Red is the low byte. The hue comes out in degrees from 0 to 360, and grey colours keep hue
    // 0.
    double r = (color & 0xFF) / 255.0, gr = ((color >> 8) & 0xFF) / 255.0,
           b = ((color >> 16) & 0xFF) / 255.0;
    double mx = std::max({r, gr, b}), mn = std::min({r, gr, b});
    Hsv out{0, mx == 0 ? 0 : (mx - mn) / mx, mx};
    if (out.s == 0) return out;
    if (r == mx)
        out.h = (gr - b) * 60 / (mx - mn);
    else if (gr != mx)
        out.h = (r - gr) * 60 / (mx - mn) + 240;
    else
        out.h = (b - r) * 60 / (mx - mn) + 120;
    if (out.h < 0) out.h += 360;
    return out;
}
} // namespace

int color_get_hue(int32_t color) {
    // Degrees are scaled to 0 to 255 with the same exact long double product as scale_255.
    return int(static_cast<long double>(hsv_of(color).h) * 255 / 360);
}
int color_get_saturation(int32_t color) {
    return scale_255(hsv_of(color).s);
}
int color_get_value(int32_t color) {
    return scale_255(hsv_of(color).v);
}

int32_t make_color_hsv(double hue, double saturation, double value) {
    auto byte = [](double x) { return int(std::nearbyint(x)) & 0xFF; };
    // Each input is rounded and cut to a byte, so 256 acts as 0; hue 255 maps to 360 degrees and
    // is folded back to 0.
    double h = byte(hue) * 360.0 / 255, s = byte(saturation) / 255.0, v = byte(value) / 255.0;
    if (h == 360) h = 0;
    double r = v, gr = v, b = v;
    if (s != 0) {
        // i is the 60-degree sector and f the place within it, and sector 5 takes the default
        // case. Hue 0 with saturation and value 255 gives r 1, gr 0 and b 0, so the result is 255,
        // pure red.
        int i = int(h / 60);
        double f = h / 60 - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (i) {
        case 0:
            r = v, gr = t, b = p;
            break;
        case 1:
            r = q, gr = v, b = p;
            break;
        case 2:
            r = p, gr = v, b = t;
            break;
        case 3:
            r = p, gr = q, b = v;
            break;
        case 4:
            r = t, gr = p, b = v;
            break;
        default:
            r = v, gr = p, b = q;
            break;
        }
    }
    return scale_255(r) | scale_255(gr) << 8 | scale_255(b) << 16;
}
