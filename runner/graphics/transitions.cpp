#include "runner/graphics/transitions.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/surfaces.h"
#include "runner/script/value.h"

#include <cmath>

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

struct Frame {
    int a, b; // the textures of the two surfaces
    int w, h;
    double t;
    int steps;
};

// The four directions of the slides, strips and pushes: from the left, right, top, bottom.
constexpr int kDirX[4] = {1, -1, 0, 0};
constexpr int kDirY[4] = {0, 0, 1, -1};

int nearest(double x) {
    return round_to_int(x);
}

void draw_at(int texture, double x, double y, double alpha = 1) {
    draw_texture_transformed(texture, kWhite, alpha, x, y, 1, 1, 0, 0, 0);
}

// Draws part (l, t, cw, ch) of the texture at the same place.
void reveal(int texture, int l, int t, int cw, int ch) {
    if (cw > 0 && ch > 0) draw_texture_part(texture, kWhite, 1, l, t, cw, ch, l, t, 1, 1, 0);
}

// Kinds 1 to 4: B uncovered from one side.
void wipe(const Frame& f, int direction, double t) {
    const int cw = nearest(f.w * t), ch = nearest(f.h * t);
    switch (direction) {
    case 0:
        return reveal(f.b, 0, 0, cw, f.h);
    case 1:
        return reveal(f.b, f.w - cw, 0, cw, f.h);
    case 2:
        return reveal(f.b, 0, 0, f.w, ch);
    default:
        return reveal(f.b, 0, f.h - ch, f.w, ch);
    }
}

// Where B stands while it slides or pushes in from one side.
double slide_x(const Frame& f, int d) {
    return kDirX[d] * (nearest(f.w * f.t) - f.w);
}
double slide_y(const Frame& f, int d) {
    return kDirY[d] * (nearest(f.h * f.t) - f.h);
}

// Kinds 10 to 13: strips of B appear over A from both ends, then the rest is wiped in.
void interlaced(const Frame& f, int d) {
    const int n = f.steps, k = nearest(f.t * n), g = n / 2;
    if (k == n) return draw_at(f.b, 0, 0);
    draw_at(f.a, 0, 0);
    if (g < k) wipe(f, d, double(k - g) / g);
    // Strip i shows once the count reached it, counted from the side the kind comes from.
    auto shown = [&](int sign, int i) {
        return (sign == 1 && k >= i) || (sign == -1 && i >= g - k);
    };
    for (int i = 0; i <= g; ++i) {
        if (shown(kDirX[d], i))
            reveal(f.b, nearest(2.0 * i * f.w / n), 0, nearest(double(f.w) / n), f.h);
        if (shown(kDirY[d], i))
            reveal(f.b, 0, nearest(2.0 * i * f.h / n), f.w, nearest(double(f.h) / n));
    }
}

// Kinds 18 and 19: B grows from the centre while it turns (a radians; 19 turns the other way).
void rotate(const Frame& f, double sign) {
    const double a = sign * 2 * M_PI * std::sqrt(f.t);
    const double x = f.w / 2.0 - f.t * (f.w * std::cos(a) + f.h * std::sin(a)) / 2;
    const double y = f.h / 2.0 - f.t * (f.h * std::cos(a) - f.w * std::sin(a)) / 2;
    draw_at(f.a, 0, 0);
    draw_texture_transformed(f.b, kWhite, 1, x, y, f.t, f.t, a * 180 / M_PI, 0, 0);
}

void draw_frame(const Frame& f, int kind) {
    if (kind >= 1 && kind <= 5) {
        draw_at(f.a, 0, 0);
        if (kind < 5) return wipe(f, kind - 1, f.t);
        const int cw = nearest(f.w * f.t), ch = nearest(f.h * f.t);
        return reveal(f.b, nearest((f.w - f.w * f.t) / 2), nearest((f.h - f.h * f.t) / 2), cw, ch);
    }
    if (kind >= 6 && kind <= 9) {
        draw_at(f.a, 0, 0);
        return draw_at(f.b, slide_x(f, kind - 6), slide_y(f, kind - 6));
    }
    if (kind >= 10 && kind <= 13) return interlaced(f, kind - 10);
    if (kind >= 14 && kind <= 17) {
        const int d = kind - 14;
        draw_at(f.a, kDirX[d] * nearest(f.w * f.t), kDirY[d] * nearest(f.h * f.t));
        return draw_at(f.b, slide_x(f, d), slide_y(f, d));
    }
    if (kind == 18 || kind == 19) return rotate(f, kind == 18 ? 1 : -1);
    if (kind == 20) {
        draw_at(f.a, 0, 0);
        return draw_at(f.b, 0, 0, f.t);
    }
    if (kind == 21) {
        draw_clear(0);
        if (f.t > 0.5) return draw_at(f.b, 0, 0, 2 * f.t - 1);
        return draw_at(f.a, 0, 0, 1 - 2 * f.t);
    }
}

} // namespace

void draw_transition_frame(int kind, int surface_a, int surface_b, int w, int h, double t,
                           int steps) {
    if (!is_builtin_transition(kind)) return;
    const Frame f{surface_texture(surface_a), surface_texture(surface_b), w, h, t,
                  steps < 1 ? 1 : steps};
    draw_frame(f, kind);
}
