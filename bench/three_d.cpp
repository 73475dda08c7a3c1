// N textured, lit blocks per frame in 3D mode, headless: through the engine's solids, and
// through a hand-written GL batch of the same triangles with the same lighting (one
// directional light, per vertex) and a depth buffer, in one run. Prints both frame times and
// their ratio.
//   bench_three_d [N] [frames]
#include "bench/headless_device.h"
#include "runner/graphics/bitmap.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/textures.h"
#include "runner/graphics/three_d_mode.h"
#include "runner/graphics/three_d_solids.h"
#include "runner/platform/device.h"
#include "runner/platform/window.h"

#include <epoxy/gl.h>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The frame size of both runs. run_peer sizes its colour texture, depth buffer, viewport and blit
// from it, and the projection's aspect ratio is 640 / 480 ≈ 1.333.
constexpr int kWidth = 640, kHeight = 480;
// Both solid_block's box and peer_block's face vectors reach kSize from each corner, so the two
// runs draw cubes of the same size.
constexpr double kSize = 8; // edge of a block

// Elapsed seconds as a double, measured on the steady clock, which setting the system clock does
// not move.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Block corners on a field in front of the camera, the same in both runs.
std::vector<glm::vec3> positions(int n) {
    std::vector<glm::vec3> out;
    // A fixed seed makes the field the same on every run and in both runs of one process.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Precedence reads this as (seed >> 16) & 0xFFFF: the upper 16 bits of the state (the low
        // bits of a power-of-two LCG cycle quickly), which gives a float in [0, 1) in steps of
        // 1/65536.
        return float(seed >> 16 & 0xFFFF) / 65536.0f;
    };
    for (int i = 0; i < n; ++i) {
        // Each declarator is its own full expression, so the draws run in the order x, y, z. x
        // falls in [-200, 200), y in [0, 400) and z in [0, 40). For example, a draw of 0.5 gives x
        // = 0, y = 200, z = 20.
        float x = next() * 400 - 200, y = next() * 400, z = next() * 40;
        out.emplace_back(x, y, z);
    }
    return out;
}

// Camera and projection of both runs, as the device's row-vector matrices.
glm::dmat4 view_matrix() {
    // A left-handed look-at with z up, from (0, -150, 120) towards (0, 200, 0): the camera sits
    // behind and above the field's near edge and looks along +y, over the blocks' y range of
    // 0..400.
    return glm::lookAtLH(glm::dvec3(0, -150, 120), glm::dvec3(0, 200, 0), glm::dvec3(0, 0, 1));
}
glm::dmat4 projection_matrix() {
    // 1 / tan(π/6) ≈ 1.732 gives a 60 degree vertical field of view, with depth limited to the
    // range 1..2000.
    const double y_scale = 1.0 / std::tan(std::numbers::pi / 6), zn = 1, zf = 2000;
    glm::dmat4 p(0.0);
    // The x scale is y_scale divided by the aspect ratio: 1.732 / 1.333 ≈ 1.299.
    p[0][0] = y_scale / (double(kWidth) / kHeight);
    p[1][1] = y_scale;
    // With p[2][3] = 1 copying view z into w and the offset below, depth maps z = 1 to 0 and z =
    // 2000 to (2000·2000/1999 − 2000/1999) / 2000 = 1.
    p[2][2] = zf / (zf - zn);
    p[2][3] = 1.0;
    p[3][2] = -zn * zf / (zf - zn);
    return p;
}
// Both runs use this vector: the engine through three_d_light_direction and the peer through
// u_light. The shader lights a face by max(dot(n, −l/|l|), 0), so a top face (0, 0, 1) gets 0.8 /
// 0.99 ≈ 0.81 and a bottom face gets 0.
const glm::vec3 kLightDirection(0.3f, 0.5f, -0.8f);

// Returns the mean seconds per frame over `frames` frames. Every frame submits each block again
// through solid_block.
double run_engine(const std::vector<glm::vec3>& at, int texture, int frames) {
    auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        draw_clear(0);
        for (const glm::vec3& p : at)
            solid_block({p.x, p.y, p.z, p.x + kSize, p.y + kSize, p.z + kSize}, texture, 1, 1);
        end_scene_and_present();
        // begin_scene opens the next frame's scene right after the present, so the next clear and
        // draws go into a begun scene.
        begin_scene();
    }
    // This waits until the GPU has executed everything queued, so the time covers the drawing and
    // not only its submission.
    glFinish();
    return seconds_since(start) / frames;
}

// The peer: the lighting and texturing of the device's 3D program, written for this one case.
const char* kPeerVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec3 a_normal;
uniform mat4 u_matrix;
uniform vec3 u_light;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec4 p = u_matrix * vec4(a_position, 1.0);
    p.z = p.z * 2.0 - p.w;
    gl_Position = p;
    v_uv = a_uv;
    vec3 towards = -normalize(u_light);
    v_color = vec4(clamp(a_color.rgb * max(dot(a_normal, towards), 0.0), 0.0, 1.0), a_color.a);
}
)";
// The texel is multiplied by the lit vertex colour. The texture's alpha is 0xFF and the vertex
// alpha is 1, so the output is opaque and blending leaves it as drawn.
const char* kPeerFragment = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// 36 bytes with no padding: position at byte 0, normal at 12, packed colour at 24 and uv at 28.
// run_peer's attribute offsets are these byte numbers, so reordering the fields breaks the
// attribute setup.
struct PeerVertex {
    float x, y, z, nx, ny, nz;
    uint32_t color;
    float u, v;
};

// The 36 triangle vertices of one block.
void peer_block(std::vector<PeerVertex>& out, const glm::vec3& p) {
    const float s = float(kSize);
    // For each of the six faces a × b points along n. For example, on the bottom face (0, s, 0) ×
    // (s, 0, 0) = (0, 0, −s²).
    struct Face {
        glm::vec3 n, origin, a, b; // corners origin, +a, +a+b, +b
    };
    const Face faces[6] = {
        {{0, 0, -1}, {0, 0, 0}, {0, s, 0}, {s, 0, 0}},
        {{0, 0, 1}, {0, 0, s}, {s, 0, 0}, {0, s, 0}},
        {{0, 1, 0}, {0, s, 0}, {0, 0, s}, {s, 0, 0}},
        {{1, 0, 0}, {s, s, 0}, {0, 0, s}, {0, -s, 0}},
        {{0, -1, 0}, {s, 0, 0}, {0, 0, s}, {-s, 0, 0}},
        {{-1, 0, 0}, {0, 0, 0}, {0, 0, s}, {0, s, 0}},
    };
    for (const Face& f : faces) {
        const glm::vec3 c[4] = {p + f.origin, p + f.origin + f.a, p + f.origin + f.a + f.b,
                                p + f.origin + f.b};
        // Corner 1 (origin + a) gets uv (0, 1) and corner 3 (origin + b) gets (1, 0), so v runs
        // along a and u along b, and the texture covers each face once.
        const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 1, 0};
        // Two triangles, 0-1-2 and 0-2-3, share the diagonal 0-2: 6 faces × 6 vertices = 36 per
        // block.
        for (int i : {0, 1, 2, 0, 2, 3})
            out.push_back({c[i].x, c[i].y, c[i].z, f.n.x, f.n.y, f.n.z, 0xFFFFFFFFu, u[i], v[i]});
    }
}

GLuint peer_program() {
    GLuint program = glCreateProgram();
    for (auto [kind, source] :
         {std::pair{GL_VERTEX_SHADER, kPeerVertex}, std::pair{GL_FRAGMENT_SHADER, kPeerFragment}}) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        glAttachShader(program, s);
        // An attached shader stays alive until the program is deleted, so deleting it here frees
        // it together with the program.
        glDeleteShader(s);
    }
    glLinkProgram(program);
    return program;
}

double run_peer(platform::Window& window, const CBitmap32& image, const std::vector<glm::vec3>& at,
                int frames) {
    // Every GL object is created here and deleted after timing, so the warm-up call and the timed
    // call each start from a fresh setup.
    GLuint program = peer_program();
    glUseProgram(program);
    glm::mat4 correction(1.0f);
    // Negating clip y draws the image upside down into the framebuffer. The blit below, whose
    // destination rows run from kHeight to 0, turns it back.
    correction[1][1] = -1.0f;
    glm::mat4 m = correction * glm::mat4(projection_matrix() * view_matrix());
    // glm stores matrices column-major, as GL expects, so no transpose is needed.
    glUniformMatrix4fv(glGetUniformLocation(program, "u_matrix"), 1, GL_FALSE, glm::value_ptr(m));
    glUniform3fv(glGetUniformLocation(program, "u_light"), 1, glm::value_ptr(kLightDirection));
    GLuint vao, vbo, tex, target_tex, depth, fbo;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The locations follow the shader's layout: 0 is the position, 3 the normal, 1 the colour and
    // 2 the uv.
    const GLsizei stride = sizeof(PeerVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, (void*)12);
    glEnableVertexAttribArray(1);
    // A size of GL_BGRA with normalized unsigned bytes reads the packed word's bytes as B, G, R, A
    // and hands the shader rgba in 0..1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)24);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)28);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The bitmap that main uploads to the engine goes in here too, as 32 × 32 BGRA bytes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, image.pixels());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenTextures(1, &target_tex);
    glBindTexture(GL_TEXTURE_2D, target_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // target_tex was bound last, so the block texture is bound again. u_texture keeps its default
    // unit of 0.
    glBindTexture(GL_TEXTURE_2D, tex);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // With LEQUAL, a fragment at exactly the stored depth still passes.
    glDepthFunc(GL_LEQUAL);
    glViewport(0, 0, kWidth, kHeight);

    std::vector<PeerVertex> vertices;
    auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The vertices are rebuilt and uploaded every frame, so the timing includes that CPU work.
        // For N = 2000 that is 72000 vertices × 36 bytes ≈ 2.6 MB per frame.
        vertices.clear();
        for (const glm::vec3& p : at)
            peer_block(vertices, p);
        // glBufferData gives the buffer new storage with each upload, sized to this frame's
        // vertices.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(PeerVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
        // The offscreen colour is copied to the default framebuffer before the swap.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        window.swap();
    }
    glFinish();
    double per_frame = seconds_since(start) / frames;
    // The timing is taken before these deletions, so they are not counted.
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &target_tex);
    glDeleteTextures(1, &tex);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    return per_frame;
}

// The engine receives float copies of the same view and projection that run_peer multiplies into
// u_matrix.
void set_camera() {
    float m[16];
    const glm::mat4 view(view_matrix()), projection(projection_matrix());
    std::copy_n(glm::value_ptr(view), 16, m);
    device::set_transform(device::Transform::view, m);
    std::copy_n(glm::value_ptr(projection), 16, m);
    device::set_transform(device::Transform::projection, m);
}

} // namespace

int main(int argc, char** argv) {
    // std::atoi gives 0 for text that is not a number. The defaults are 2000 blocks and 30 frames.
    int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    int frames = argc > 2 ? std::atoi(argv[2]) : 30;
    const auto window = open_headless_device(kWidth, kHeight);
    // The exit code is 1 when there is no headless window or 3D mode cannot be enabled.
    if (!window || !three_d_set_mode(true)) return 1;
    CBitmap32 image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.pixel(x, y) = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8);
    int texture = texture_from_bitmap(image);
    three_d_set_lighting(true);
    // Light 0 is directional, uses the peer's vector and is white, so both runs shade alike.
    three_d_light_direction(0, kLightDirection.x, kLightDirection.y, kLightDirection.z, 0xFFFFFF);
    three_d_light_enable(0, true);
    set_camera();
    draw_set_color(0xFFFFFF);
    std::vector<glm::vec3> at = positions(n);

    // Three untimed frames go first, and their time is discarded.
    run_engine(at, texture, 3); // warm-up
    double engine = run_engine(at, texture, frames);
    // The count is read right after the timed run, before the device is released.
    int draw_calls = device::frame_draw_calls();
    release_device(); // the peer gets a clean context state
    // The peer also gets three untimed frames.
    run_peer(*window, image, at, 3);
    double peer = run_peer(*window, image, at, frames);

    std::printf("three_d: N = %d textured lit blocks, %d frames each\n", n, frames);
    std::printf("  engine: %8.1f fps (%.2f ms/frame), %d draw calls per frame\n", 1 / engine,
                engine * 1000, draw_calls);
    std::printf("  peer:   %8.1f fps (%.2f ms/frame), 1 draw call per frame\n", 1 / peer,
                peer * 1000);
    // A value above 1 means the engine's frames take longer than the peer's.
    std::printf("  ratio engine/peer frame time: %.2f (target <= 1.30)\n", engine / peer);
    attach_window(nullptr);
    return 0;
}
