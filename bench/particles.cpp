// 20,000 live particles of one type whose speed, direction, angle, size, colour (three colours
// over the life) and alpha change every step, headless. The update is timed against a plain
// loop doing the same arithmetic over a struct of arrays (the floor); the drawing against the
// same rotated, scaled and tinted quads written by hand into one vertex buffer and drawn with
// one call. Prints ms per step of each, the ratios and the engine's draw calls per frame.
//   bench_particles [particles] [steps]
#include "bench/headless_device.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/textures.h"
#include "runner/particles/particle_drawing.h"
#include "runner/particles/particle_shapes.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/platform/device.h"
#include "runner/platform/window.h"
#include "runner/script/random.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Degrees to radians: 180 * kRad is pi. Every direction and angle in this file is in degrees and
// goes through this factor before std::cos or std::sin.
constexpr double kRad = 3.14159265358979323846 / 180;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The type of the scene: long-lived, so the count stays the same while it is timed.
int scene_type() {
    const int t = particle_type_create();
    RParticleType& type = *particle_type_get(t);
    type.shape = 1;
    // Both bounds are equal, so every particle lives 100000 steps and reaches the middle colour
    // only at age 50000. Runs of the default 100 steps therefore stay in the first half of the
    // colour and alpha blend.
    type.life_min = type.life_max = 100000;
    type.speed_min = 0.5;
    type.speed_max = 2;
    type.speed_increment = -0.001;
    type.direction_min = 0;
    type.direction_max = 360;
    type.direction_increment = 0.5;
    type.angle_min = 0;
    type.angle_max = 360;
    type.angle_increment = 2;
    type.size_min = 0.1;
    type.size_max = 0.3;
    type.size_increment = 0.0001;
    // floor_update writes these three colours and the three alphas as literals, so a change here
    // needs the same change there, or the two updates stop doing the same arithmetic.
    type.color_kind = kColorThree;
    type.colors = {0x0000FF, 0x00FFFF, 0xFF0000, 0, 0, 0};
    type.alpha1 = 1;
    type.alpha2 = 0.8;
    type.alpha3 = 0.2;
    return t;
}

// The floor of the update: the same arithmetic over arrays, no types, no lists.
struct RParticleArrays {
    // Parallel arrays: index i in every vector belongs to the same particle.
    std::vector<double> x, y, speed, direction, angle, size, alpha;
    std::vector<int32_t> age, lifetime, color;
};

// Copies each particle's fields in list order, so the floor starts from the engine's freshly
// created state and keeps the same particle-to-index mapping.
RParticleArrays arrays_of(const std::vector<RParticle>& list) {
    RParticleArrays a;
    for (const RParticle& p : list) {
        a.x.push_back(p.x);
        a.y.push_back(p.y);
        a.speed.push_back(p.speed);
        a.direction.push_back(p.direction);
        a.angle.push_back(p.angle);
        a.size.push_back(p.size);
        a.alpha.push_back(p.alpha);
        a.age.push_back(p.age);
        a.lifetime.push_back(p.lifetime);
        a.color.push_back(p.color);
    }
    return a;
}

// Blends the low three bytes of two packed colours one byte at a time, rounding to nearest, and
// leaves the top byte 0. Amount 0 gives c1 and 1 gives c2; 0.25 between bytes 0 and 255 gives
// nearbyint(63.75) = 64.
int32_t merge(int32_t c1, int32_t c2, double amount) {
    int32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
        out |= (int32_t(std::nearbyint((1 - amount) * a + amount * b)) & 0xFF) << shift;
    }
    return out;
}

void floor_update(RParticleArrays& a, const RParticleType& t) {
    const size_t n = a.x.size();
    for (size_t i = 0; i < n; ++i) {
        a.age[i] += 1;
        // Speed and size are clamped at zero, so a negative increment stops a particle rather than
        // reversing it.
        a.speed[i] = std::max(a.speed[i] + t.speed_increment, 0.0);
        a.direction[i] += t.direction_increment;
        a.angle[i] += t.angle_increment;
        a.x[i] += a.speed[i] * std::cos(a.direction[i] * kRad);
        // y is subtracted, so direction 90 moves a particle toward smaller y.
        a.y[i] -= a.speed[i] * std::sin(a.direction[i] * kRad);
        a.size[i] = std::max(a.size[i] + t.size_increment, 0.0);
        // The 2.0 keeps the division in floating point. e runs from 0 at birth to 2 at the end of
        // life, capped there; age 25000 of 100000 gives e = 0.5, a colour halfway between the
        // first two and alpha 0.5 * 1 + 0.5 * 0.8 = 0.9.
        const double e = std::min(2.0 * a.age[i] / a.lifetime[i], 2.0);
        a.color[i] = e >= 1 ? merge(0x00FFFF, 0xFF0000, e - 1) : merge(0x0000FF, 0x00FFFF, e);
        // At e = 1 both branches give 0.8 and at e = 2 the second gives 0.2, so alpha stays
        // continuous where the branch switches.
        a.alpha[i] = e < 1 ? (1 - e) * 1 + e * 0.8 : (2 - e) * 0.8 + (e - 1) * 0.2;
    }
}

// Each call advances the live system, so after the warm-up in main the engine's particles are 3
// steps ahead of the arrays the floor starts from.
double time_engine_update(int ps, int steps) {
    const auto start = Clock::now();
    for (int s = 0; s < steps; ++s)
        particle_system_update(ps);
    return seconds_since(start) / steps;
}

double time_floor_update(RParticleArrays& a, const RParticleType& t, int steps) {
    const auto start = Clock::now();
    for (int s = 0; s < steps; ++s)
        floor_update(a, t);
    return seconds_since(start) / steps;
}

double time_engine_draw(int ps, int frames, int& draw_calls) {
    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        draw_clear(0);
        particle_system_draw(ps);
        end_scene_and_present();
        begin_scene();
    }
    // glFinish makes the driver complete the queued drawing before the clock is read, so GPU work
    // is counted and not left pending.
    glFinish();
    // Read once after the loop and not summed over the frames.
    draw_calls = device::frame_draw_calls();
    return seconds_since(start) / frames;
}

// The hand-written batch: one shader, one buffer and one draw call per frame into a target of
// the same size, copied into the window like the engine's frame.
class HandBatch {
  public:
    // Binds the program, vertex array, buffer, shape texture, blending and viewport once and
    // leaves them bound. frame only rebinds framebuffers, so any GL state changed between frames
    // would have to be restored first.
    explicit HandBatch(const std::vector<uint8_t>& mask) {
        // Maps pixel coordinates onto clip space: x 0..640 and y 0..480 become -1..1, so x = 320
        // lands at 0.
        const char* vs = "#version 330 core\n"
                         "layout(location=0) in vec2 p; layout(location=1) in vec4 c; "
                         "layout(location=2) in vec2 t;\n"
                         "out vec4 vc; out vec2 vt;\n"
                         "void main() { gl_Position = vec4(p.x / 320.0 - 1.0, p.y / 240.0 - 1.0, "
                         "0, 1); vc = c; vt = t; }\n";
        const char* fs = "#version 330 core\n"
                         "in vec4 vc; in vec2 vt; uniform sampler2D tex; out vec4 o;\n"
                         "void main() { o = texture(tex, vt) * vc; }\n";
        m_program = glCreateProgram();
        for (auto [kind, source] :
             {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            const GLuint s = glCreateShader(kind);
            glShaderSource(s, 1, &source, nullptr);
            glCompileShader(s);
            glAttachShader(m_program, s);
            // GL keeps a shader that is deleted after being attached alive until its program is
            // deleted.
            glDeleteShader(s);
        }
        glLinkProgram(m_program);
        glUseProgram(m_program);
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glEnableVertexAttribArray(0);
        // Offsets follow Vertex: two floats of position at 0, the packed colour at 8 and the
        // texture coordinates at 12.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        // Size GL_BGRA reads the colour's four bytes in memory as blue, green, red and alpha,
        // normalised to 0..1.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)8);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)12);
        std::vector<uint32_t> pixels;
        for (uint8_t a : mask)
            pixels.push_back(uint32_t(a) << 24 | 0xFFFFFF);
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kShapeSize, kShapeSize, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Unbinding any sampler object on unit 0 lets the texture's own linear filtering apply.
        glBindSampler(0, 0);
        glGenTextures(1, &m_target);
        glBindTexture(GL_TEXTURE_2D, m_target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 640, 480, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);
        // Binding m_target replaced the shape texture on unit 0, so it is bound again for drawing.
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, 640, 480);
    }
    ~HandBatch() {
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteTextures(1, &m_target);
        glDeleteTextures(1, &m_texture);
        glDeleteBuffers(1, &m_vbo);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteProgram(m_program);
    }

    void frame(platform::Window& window, const std::vector<RParticle>& list) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        m_vertices.clear();
        for (const RParticle& p : list)
            add_quad(p);
        // The whole buffer is respecified every frame; the stream hint marks data used for one
        // draw.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)),
                     m_vertices.data(), GL_STREAM_DRAW);
        // The count is vertices, six per particle: 20000 particles give 120000.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_vertices.size()));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        // Destination rows run from 480 down to 0, which flips the picture vertically as it is
        // copied into the window.
        glBlitFramebuffer(0, 0, 640, 480, 0, 480, 640, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        window.swap();
    }

  private:
    struct Vertex {
        float x, y;
        uint32_t c;
        float u, v;
    };

    void add_quad(const RParticle& p) {
        // half is the shape's origin scaled by the particle's size. The corners rotate by the
        // negated angle.
        const double half = kShapeOrigin * p.size, c = std::cos(-p.angle * kRad),
                     s = std::sin(-p.angle * kRad);
        const uint32_t a = uint32_t(std::nearbyint(std::clamp(p.alpha, 0.0, 1.0) * 255));
        // Swaps the colour's low and third bytes, so under the BGRA attribute layout the low byte
        // is read as red.
        const uint32_t col = a << 24 | uint32_t(p.color & 0xFF) << 16 | (p.color & 0xFF00) |
                             uint32_t(p.color >> 16 & 0xFF);
        auto corner = [&](double dx, double dy, float u, float v) {
            // 320, 240 is the system position set in main; the particles were created at offset 0,
            // 0 from it.
            return Vertex{float(320 + p.x + dx * c - dy * s), float(240 + p.y + dx * s + dy * c),
                          col, u, v};
        };
        const Vertex v0 = corner(-half, -half, 0, 0), v1 = corner(half, -half, 1, 0),
                     v2 = corner(half, half, 1, 1), v3 = corner(-half, half, 0, 1);
        // Two triangles that share v0 and v2 cover the quad.
        m_vertices.insert(m_vertices.end(), {v0, v1, v2, v0, v2, v3});
    }

    GLuint m_program = 0, m_vao = 0, m_vbo = 0, m_texture = 0, m_target = 0, m_fbo = 0;
    std::vector<Vertex> m_vertices;
};

double time_hand_draw(platform::Window& window, const std::vector<RParticle>& list, int frames) {
    // Each call builds a new batch before starting the clock, so construction is not timed and the
    // warm-up call and the timed call each build their own.
    HandBatch batch(builtin_shape_mask(1));
    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f)
        batch.frame(window, list);
    glFinish();
    return seconds_since(start) / frames;
}

} // namespace

int main(int argc, char** argv) {
    // std::atoi gives 0 for text that is not a number.
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 100;
    const auto window = open_headless_device(640, 480);
    if (!window) return 1;
    // A fixed seed gives the same starting particles on every run.
    random_seed() = 1;

    const int type = scene_type();
    const int ps = particle_system_create();
    particle_system_get(ps)->x = 320;
    particle_system_get(ps)->y = 240;
    particles_create(ps, 0, 0, type, n);
    // Copied before any update, so floor and engine start from the same values.
    RParticleArrays arrays = arrays_of(particle_system_get(ps)->particles);

    time_engine_update(ps, 3); // warm-up
    const double engine_update = time_engine_update(ps, steps);
    time_floor_update(arrays, *particle_type_get(type), 3);
    const double floor_update = time_floor_update(arrays, *particle_type_get(type), steps);

    int draw_calls = 0;
    // With 100 steps this gives 20 frames; any steps below 25 give 5.
    const int frames = std::max(steps / 5, 5);
    time_engine_draw(ps, 3, draw_calls);
    const double engine_draw = time_engine_draw(ps, frames, draw_calls);
    // Copied because particles_state().reset() clears the engine's particle state.
    const std::vector<RParticle> list = particle_system_get(ps)->particles;
    particles_state().reset();
    release_device(); // the hand-written batch gets a clean context
    time_hand_draw(*window, list, 3);
    const double hand_draw = time_hand_draw(*window, list, frames);

    std::printf("particles: %d live particles, %d update steps, %d frames\n", n, steps, frames);
    std::printf("  update: engine %.3f ms/step, floor %.3f ms/step, ratio %.2f (target <= 1.50)\n",
                engine_update * 1000, floor_update * 1000, engine_update / floor_update);
    std::printf("  draw:   engine %.3f ms/frame (%d draw calls), hand batch %.3f ms/frame, "
                "ratio %.2f (target <= 1.30)\n",
                engine_draw * 1000, draw_calls, hand_draw * 1000, engine_draw / hand_draw);
    attach_window(nullptr);
    return 0;
}
