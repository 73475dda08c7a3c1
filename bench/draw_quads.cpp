// N textured 32 × 32 quads per frame, headless: through the engine's drawing routines, and
// through a minimal hand-written GL batch of the same vertices (the floor), in one run.
// Prints frames per second of both, the ratio of frame times and the draw calls per frame.
//   bench_draw_quads [N] [frames]
#include "bench/headless_device.h"
#include "runner/graphics/bitmap.h"
#include "runner/graphics/drawing.h"
#include "runner/graphics/game_window.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/textures.h"
#include "runner/platform/device.h"
#include "runner/platform/window.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the system clock do not affect the timing.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Positions spread over the 640 × 480 region, the same in both runs.
std::vector<std::pair<float, float>> positions(int n) {
    std::vector<std::pair<float, float>> out;
    // A fixed seed and a linear congruential generator give the same positions in both runs.
    uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The high 16 bits divided by 65536 lie in [0, 1). The scale 608 = 640 - 32 keeps each
        // quad inside the region; for example, 32768 gives x = 304.
        float x = float(seed >> 16 & 0xFFFF) / 65536.0f * 608;
        seed = seed * 1664525u + 1013904223u;
        // The scale 448 = 480 - 32 does the same for y.
        float y = float(seed >> 16 & 0xFFFF) / 65536.0f * 448;
        out.emplace_back(x, y);
    }
    return out;
}

// Each frame clears, issues one draw_texture_simple per position, presents and starts the next
// scene. Returns seconds per frame and stores the device's draw-call count, which is read once
// after the loop.
double run_engine(platform::Window& window, int texture,
                  const std::vector<std::pair<float, float>>& at, int frames, int& draw_calls) {
    auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        draw_clear(0);
        for (auto [x, y] : at)
            draw_texture_simple(texture, x, y);
        end_scene_and_present();
        begin_scene();
    }
    // glFinish waits for the queued GPU work, so the time covers the drawing and not only its
    // submission.
    glFinish();
    draw_calls = device::frame_draw_calls();
    return seconds_since(start) / frames;
}

// The floor: one shader, one buffer, one draw call per frame straight into the window, as
// the engine draws while the region covers the window 1:1.
double run_floor(platform::Window& window, const CBitmap32& image,
                 const std::vector<std::pair<float, float>>& at, int frames) {
    // Maps pixels to clip space with y flipped: x = 0 goes to -1 and x = 640 to 1, while y = 0
    // goes to 1, the top.
    const char* vs =
        "#version 330 core\n"
        "layout(location=0) in vec3 p; layout(location=1) in vec4 c; "
        "layout(location=2) in vec2 t;\n"
        "uniform vec2 size; out vec4 vc; out vec2 vt;\n"
        "void main() { gl_Position = vec4(p.x / size.x * 2.0 - 1.0, 1.0 - p.y / size.y * "
        "2.0, 0, 1); vc = c; vt = t; }\n";
    const char* fs = "#version 330 core\n"
                     "in vec4 vc; in vec2 vt; uniform sampler2D tex; out vec4 o;\n"
                     "void main() { o = texture(tex, vt) * vc; }\n";
    GLuint program = glCreateProgram();
    for (auto [kind, source] :
         {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        glAttachShader(program, s);
        // A deleted shader stays alive while it is attached, so deleting it here frees it along
        // with the program.
        glDeleteShader(s);
    }
    glLinkProgram(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "size"), 640, 480);
    GLuint vao, vbo, tex;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    // The stride of 24 bytes equals sizeof(V): position at offset 0, colour at 12 and texture
    // coordinates at 16.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    // A size of GL_BGRA reads the four colour bytes in BGRA order, normalised to [0, 1].
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24, (void*)12);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, (void*)16);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, image.pixels());
    // Nearest filtering matches draw_set_interpolation(false) in main.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unbinds any sampler object on unit 0, so the texture's own parameters apply.
    glBindSampler(0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, 640, 480);

    struct V {
        float x, y, z;
        uint32_t c;
        float u, v;
    };
    std::vector<V> vertices;
    auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The vector keeps its capacity across frames. Each quad adds 6 vertices (triangles a-b-c
        // and a-c-d), so N = 10000 gives 60,000 vertices, or 1.44 MB per frame.
        vertices.clear();
        for (auto [x, y] : at) {
            V a{x, y, 0, 0xFFFFFFFF, 0, 0}, b{x + 32, y, 0, 0xFFFFFFFF, 1, 0};
            V c{x + 32, y + 32, 0, 0xFFFFFFFF, 1, 1}, d{x, y + 32, 0, 0xFFFFFFFF, 0, 1};
            vertices.insert(vertices.end(), {a, b, c, a, c, d});
        }
        // Respecifies the whole buffer every frame, and a single glDrawArrays draws all the quads.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(V)), vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
        window.swap();
        glFlush(); // as the engine's present does: a single-buffered window's swap sends nothing
    }
    glFinish();
    double per_frame = seconds_since(start) / frames;
    glDeleteTextures(1, &tex);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    return per_frame;
}

} // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    int frames = argc > 2 ? std::atoi(argv[2]) : 30;
    // Both runs draw into this one 640 × 480 headless window; the program exits with 1 if it
    // cannot open.
    const auto window = open_headless_device(640, 480);
    if (!window) return 1;
    CBitmap32 image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.pixel(x, y) = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8);
    int texture = texture_from_bitmap(image);
    draw_set_interpolation(false);
    std::vector<std::pair<float, float>> at = positions(n);

    int draw_calls = 0;
    // The untimed frames let first-use costs settle; the timed run then overwrites draw_calls.
    run_engine(*window, texture, at, 3, draw_calls); // warm-up
    double engine = run_engine(*window, texture, at, frames, draw_calls);
    release_device(); // the floor gets a clean context state
    run_floor(*window, image, at, 3);
    double floor = run_floor(*window, image, at, frames);

    std::printf("draw_quads: N = %d quads of 32x32, %d frames each\n", n, frames);
    std::printf("  engine: %8.1f fps (%.2f ms/frame), %d draw calls per frame\n", 1 / engine,
                engine * 1000, draw_calls);
    std::printf("  floor:  %8.1f fps (%.2f ms/frame), 1 draw call per frame\n", 1 / floor,
                floor * 1000);
    // For example, 2.6 ms for the engine against 2.0 ms for the floor gives 1.30.
    std::printf("  ratio engine/floor frame time: %.2f (target <= 1.30)\n", engine / floor);
    attach_window(nullptr);
    return 0;
}
