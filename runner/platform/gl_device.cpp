// OpenGL 3.3 core backend of the drawing device (see device.h).
//
// Drawing as Direct3D draws:
// - Every target (the back buffer too) is a framebuffer object drawn upside down, so that GL
//   row 0 is the top row: read-back, texture uploads and render-target textures all share
//   one row order, and present() flips once when it copies into the window.
// - Pixel centres: GL samples at half-integer window coordinates, Direct3D at whole
//   ones, so the final matrix adds half a pixel of the viewport in both directions.
// - Depth: the D3DX projections give clip depth 0..w; the shader maps it to GL's -w..w.
// - All primitive kinds become points, line lists or triangle lists so that consecutive draws
//   with the same state join one buffer and one draw call.
#include "runner/platform/device.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace device {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_matrix;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec4 p = u_matrix * vec4(a_position, 1.0);
    p.z = p.z * 2.0 - p.w;
    gl_Position = p;
    v_color = a_color;
    v_uv = a_uv;
}
)";

// u_mode: 0 vertex colour only, 1 texture × vertex colour, 2 texture alone.
const char* kFragmentShader = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform int u_mode;
out vec4 o_color;
void main() {
    if (u_mode == 0) o_color = v_color;
    else if (u_mode == 1) o_color = texture(u_texture, v_uv) * v_color;
    else o_color = texture(u_texture, v_uv);
}
)";

struct Target {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};

struct State {
    bool exists = false;
    GLuint program = 0;
    GLint matrix_location = -1;
    GLint mode_location = -1;
    GLuint vertex_array = 0;
    GLuint vertex_buffer = 0;
    GLuint samplers[2][2] = {}; // [linear][wrap]

    // Back buffer.
    Target back;
    GLuint back_color = 0;
    GLuint back_depth = 0;

    // Render-target textures get a framebuffer on first use as target or copy source.
    std::unordered_map<GLuint, Target> texture_targets;
    std::unordered_map<GLuint, glm::ivec2> texture_sizes;
    uint32_t target_texture = 0;
    Target target;

    glm::mat4 world{1.0f}, view{1.0f}, projection{1.0f};
    int viewport[4] = {0, 0, 1, 1};
    bool matrix_dirty = true;

    int blend_source = blend_src_alpha, blend_destination = blend_inv_src_alpha;
    bool linear = true;
    bool modulate = true;
    bool depth_test = false;
    int shader_mode = -1;

    std::vector<Vertex> pending;
    GLenum pending_mode = 0;
    GLuint pending_texture = 0;
    bool pending_wrap = false;

    int draw_calls = 0;
    int frame_draw_calls = 0;
    int max_extent = kAssumedMaxExtent; // read from the GL implementation by create()
};

State s;

GLenum gl_blend(int factor) {
    static const GLenum table[] = {GL_ZERO,
                                   GL_ONE,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_SRC_ALPHA_SATURATE};
    return table[factor - 1];
}

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool make_program() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    s.program = glCreateProgram();
    glAttachShader(s.program, vs);
    glAttachShader(s.program, fs);
    glLinkProgram(s.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(s.program, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    s.matrix_location = glGetUniformLocation(s.program, "u_matrix");
    s.mode_location = glGetUniformLocation(s.program, "u_mode");
    glUseProgram(s.program);
    glUniform1i(glGetUniformLocation(s.program, "u_texture"), 0);
    return true;
}

bool make_back_buffer(int width, int height) {
    glGenTextures(1, &s.back_color);
    glBindTexture(GL_TEXTURE_2D, s.back_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &s.back_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.back_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &s.back.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s.back.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.back_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.back_depth);
    s.back.width = width;
    s.back.height = height;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void free_back_buffer() {
    glDeleteFramebuffers(1, &s.back.framebuffer);
    glDeleteRenderbuffers(1, &s.back_depth);
    glDeleteTextures(1, &s.back_color);
    s.back = {};
    s.back_color = s.back_depth = 0;
}

void bind_target(const Target& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    s.target = t;
}

// The framebuffer of a texture, made on first use.
const Target* texture_target(GLuint texture) {
    auto found = s.texture_targets.find(texture);
    if (found != s.texture_targets.end()) return &found->second;
    auto size = s.texture_sizes.find(texture);
    if (size == s.texture_sizes.end()) return nullptr;
    Target t;
    t.width = size->second.x;
    t.height = size->second.y;
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
    if (!complete) {
        glDeleteFramebuffers(1, &t.framebuffer);
        return nullptr;
    }
    return &(s.texture_targets[texture] = t);
}

void upload_matrix() {
    // Half a pixel of the viewport, then GL's upward y turned into the stored top-first rows.
    glm::mat4 correction(1.0f);
    correction[1][1] = -1.0f;
    correction[3][0] = 1.0f / float(s.viewport[2]);
    correction[3][1] = 1.0f / float(s.viewport[3]);
    glm::mat4 m = correction * s.projection * s.view * s.world;
    glUniformMatrix4fv(s.matrix_location, 1, GL_FALSE, glm::value_ptr(m));
    s.matrix_dirty = false;
}

GLenum mode_of(Primitive kind) {
    switch (kind) {
    case Primitive::point_list:
        return GL_POINTS;
    case Primitive::line_list:
    case Primitive::line_strip:
        return GL_LINES;
    default:
        return GL_TRIANGLES;
    }
}

// Appends the vertices of one draw as a point, line or triangle list.
void append(Primitive kind, const Vertex* v, int n) {
    std::vector<Vertex>& out = s.pending;
    switch (kind) {
    case Primitive::point_list:
        out.insert(out.end(), v, v + n);
        break;
    case Primitive::line_list:
        out.insert(out.end(), v, v + (n - n % 2));
        break;
    case Primitive::triangle_list:
        out.insert(out.end(), v, v + (n - n % 3));
        break;
    case Primitive::line_strip:
        for (int i = 0; i + 1 < n; ++i) {
            out.push_back(v[i]);
            out.push_back(v[i + 1]);
        }
        break;
    case Primitive::triangle_strip:
        // Every second triangle swaps its first two vertices to keep the winding.
        for (int i = 0; i + 2 < n; ++i) {
            out.push_back(v[i + (i & 1)]);
            out.push_back(v[i + 1 - (i & 1)]);
            out.push_back(v[i + 2]);
        }
        break;
    case Primitive::triangle_fan: {
        // The common case (every textured quad) on the hot path: write in place.
        if (n < 3) break;
        size_t at = out.size();
        out.resize(at + size_t(n - 2) * 3);
        Vertex* w = out.data() + at;
        for (int i = 1; i + 1 < n; ++i) {
            *w++ = v[0];
            *w++ = v[i];
            *w++ = v[i + 1];
        }
        break;
    }
    }
}

} // namespace

// The largest viewport and texture side the implementation takes.
int implementation_max_extent() {
    GLint viewport[2] = {0, 0}, texture = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    const int limit = std::min({viewport[0], viewport[1], texture});
    return limit > 0 ? limit : kAssumedMaxExtent;
}

bool create(int back_width, int back_height) {
    if (s.exists) release();
    if (back_width <= 0 || back_height <= 0) return false;
    if (epoxy_gl_version() < 33) return false;
    s.max_extent = implementation_max_extent();
    if (!make_program()) return false;
    glGenVertexArrays(1, &s.vertex_array);
    glBindVertexArray(s.vertex_array);
    glGenBuffers(1, &s.vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, s.vertex_buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
    glEnableVertexAttribArray(1);
    // The colour word 0xAARRGGBB is the byte sequence B, G, R, A.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          (void*)offsetof(Vertex, color));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
    for (int linear = 0; linear < 2; ++linear)
        for (int wrap = 0; wrap < 2; ++wrap) {
            GLuint& sampler = s.samplers[linear][wrap];
            glGenSamplers(1, &sampler);
            GLint filter = linear ? GL_LINEAR : GL_NEAREST;
            GLint address = wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address);
        }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    s.exists = true;
    if (!make_back_buffer(back_width, back_height)) {
        release();
        return false;
    }
    bind_target(s.back);
    s.target_texture = 0;
    glEnable(GL_BLEND);
    glBlendFunc(gl_blend(s.blend_source), gl_blend(s.blend_destination));
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    s.viewport[0] = s.viewport[1] = 0;
    s.viewport[2] = back_width;
    s.viewport[3] = back_height;
    glViewport(0, 0, back_width, back_height);
    clear(0);
    return true;
}

bool reset(int back_width, int back_height) {
    if (!s.exists || back_width <= 0 || back_height <= 0) return false;
    flush();
    free_back_buffer();
    bool ok = make_back_buffer(back_width, back_height);
    s.target_texture = 0;
    bind_target(s.back);
    if (ok) clear(0);
    return ok;
}

void release() {
    if (!s.exists) return;
    s.pending.clear();
    for (auto& [texture, t] : s.texture_targets)
        glDeleteFramebuffers(1, &t.framebuffer);
    for (auto& [texture, size] : s.texture_sizes)
        glDeleteTextures(1, &texture);
    free_back_buffer();
    glDeleteSamplers(4, &s.samplers[0][0]);
    glDeleteBuffers(1, &s.vertex_buffer);
    glDeleteVertexArrays(1, &s.vertex_array);
    glDeleteProgram(s.program);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s = State{};
}

bool exists() {
    return s.exists;
}
int back_width() {
    return s.back.width;
}
int max_extent() {
    return s.max_extent;
}
int back_height() {
    return s.back.height;
}

void set_blend(int source, int destination) {
    if (source < blend_zero || source > blend_src_alpha_sat) source = blend_src_alpha;
    if (destination < blend_zero || destination > blend_src_alpha_sat)
        destination = blend_inv_src_alpha;
    if (source == s.blend_source && destination == s.blend_destination) return;
    flush();
    s.blend_source = source;
    s.blend_destination = destination;
    if (s.exists) glBlendFunc(gl_blend(source), gl_blend(destination));
}

void set_filter(bool linear) {
    if (linear == s.linear) return;
    flush();
    s.linear = linear;
}

void set_texture_modulate(bool modulate) {
    if (modulate == s.modulate) return;
    flush();
    s.modulate = modulate;
}

void set_depth_test(bool on) {
    if (!s.exists) return;
    flush();
    s.depth_test = on;
    if (on)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

void set_transform(Transform which, const float matrix[16]) {
    glm::mat4& m = which == Transform::world  ? s.world
                   : which == Transform::view ? s.view
                                              : s.projection;
    glm::mat4 next = glm::make_mat4(matrix);
    if (next == m) return;
    flush();
    m = next;
    s.matrix_dirty = true;
}

void set_viewport(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    int next[4] = {x, y, width, height};
    if (std::memcmp(next, s.viewport, sizeof next) == 0) return;
    flush();
    std::memcpy(s.viewport, next, sizeof next);
    s.matrix_dirty = true;
    // Rows are stored top first, so the viewport's top row is GL row y as it stands.
    if (s.exists) glViewport(x, y, width, height);
}

void clear(uint32_t argb) {
    if (!s.exists) return;
    flush();
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                 (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f);
    glClearDepth(1.0);
    // The depth buffer matters only while depth testing (3D mode) is on.
    glClear(GL_COLOR_BUFFER_BIT | (s.depth_test ? GL_DEPTH_BUFFER_BIT : 0));
}

void draw(Primitive kind, const Vertex* vertices, int count, uint32_t texture, bool wrap) {
    if (!s.exists || count <= 0) return;
    GLenum mode = mode_of(kind);
    if (texture == 0) wrap = false;
    if (mode != s.pending_mode || texture != s.pending_texture || wrap != s.pending_wrap) {
        flush();
        s.pending_mode = mode;
        s.pending_texture = texture;
        s.pending_wrap = wrap;
    }
    append(kind, vertices, count);
}

void flush() {
    if (s.pending.empty()) return;
    if (s.matrix_dirty) upload_matrix();
    int mode = s.pending_texture == 0 ? 0 : s.modulate ? 1 : 2;
    if (mode != s.shader_mode) {
        glUniform1i(s.mode_location, mode);
        s.shader_mode = mode;
    }
    if (s.pending_texture != 0) {
        glBindTexture(GL_TEXTURE_2D, s.pending_texture);
        glBindSampler(0, s.samplers[s.linear][s.pending_wrap]);
    }
    // Orphan the buffer so the driver need not wait for the previous draw.
    GLsizeiptr bytes = GLsizeiptr(s.pending.size() * sizeof(Vertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, s.pending.data());
    glDrawArrays(s.pending_mode, 0, GLsizei(s.pending.size()));
    ++s.draw_calls;
    s.pending.clear();
}

uint32_t create_texture(int width, int height, bool render_target) {
    if (!s.exists || width <= 0 || height <= 0) return 0;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (width > limit || height > limit) return 0;
    flush();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    s.texture_sizes[texture] = {width, height};
    if (render_target) {
        // A new surface starts transparent black rather than with whatever memory held.
        const Target* t = texture_target(texture);
        if (!t) {
            free_texture(texture);
            return 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
    }
    return texture;
}

void free_texture(uint32_t texture) {
    if (!s.exists || s.texture_sizes.erase(texture) == 0) return;
    flush();
    if (s.target_texture == texture) set_render_target(0);
    auto found = s.texture_targets.find(texture);
    if (found != s.texture_targets.end()) {
        glDeleteFramebuffers(1, &found->second.framebuffer);
        s.texture_targets.erase(found);
    }
    glDeleteTextures(1, &texture);
}

void upload_texture(uint32_t texture, int x, int y, int width, int height, const uint32_t* pixels,
                    int pitch) {
    if (!s.exists || !s.texture_sizes.count(texture) || width <= 0 || height <= 0) return;
    flush();
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void copy_texture_rect(uint32_t source, int sx, int sy, int width, int height, uint32_t destination,
                       int dx, int dy) {
    if (!s.exists || width <= 0 || height <= 0) return;
    const Target* from = texture_target(source);
    const Target* to = texture_target(destination);
    if (!from || !to) return;
    flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->framebuffer);
    glBlitFramebuffer(sx, sy, sx + width, sy + height, dx, dy, dx + width, dy + height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
}

bool set_render_target(uint32_t texture) {
    if (!s.exists) return false;
    if (texture == s.target_texture) return true;
    const Target* t = texture == 0 ? &s.back : texture_target(texture);
    if (!t) return false;
    flush();
    bind_target(*t);
    s.target_texture = texture;
    return true;
}

uint32_t render_target() {
    return s.target_texture;
}

namespace {
bool read_from(const Target& t, int x, int y, int width, int height, uint32_t* out) {
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > t.width || y + height > t.height)
        return false;
    flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
    glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
    return glGetError() == GL_NO_ERROR;
}
} // namespace

bool read_pixels(uint32_t texture, int x, int y, int width, int height, uint32_t* out) {
    if (!s.exists) return false;
    const Target* t = texture == 0 ? &s.back : texture_target(texture);
    return t && read_from(*t, x, y, width, height, out);
}

void present(Rect source, Rect destination, int window_width, int window_height,
             uint32_t band_argb) {
    if (!s.exists) return;
    flush();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.back.framebuffer);
    glViewport(0, 0, window_width, window_height);
    glClearColor(((band_argb >> 16) & 0xFF) / 255.0f, ((band_argb >> 8) & 0xFF) / 255.0f,
                 (band_argb & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    bool same_size = source.width == destination.width && source.height == destination.height;
    // The window's GL rows run upwards: giving the destination top and bottom swapped flips
    // the top-first back buffer the right way up.
    glBlitFramebuffer(source.x, source.y, source.x + source.width, source.y + source.height,
                      destination.x, window_height - destination.y,
                      destination.x + destination.width,
                      window_height - destination.y - destination.height, GL_COLOR_BUFFER_BIT,
                      same_size ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    s.frame_draw_calls = s.draw_calls;
    s.draw_calls = 0;
}

bool read_window_pixels(int x, int y, int width, int height, int window_height, uint32_t* out) {
    if (!s.exists || x < 0 || y < 0 || width <= 0 || height <= 0 || y + height > window_height)
        return false;
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(x, window_height - y - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                 rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
    // The window's rows run upwards; turn them into top-first rows.
    for (int row = 0; row < height; ++row)
        std::memcpy(out + size_t(row) * size_t(width),
                    &rows[size_t(height - 1 - row) * size_t(width)], size_t(width) * 4);
    return glGetError() == GL_NO_ERROR;
}

void finish() {
    if (!s.exists) return;
    flush();
    glFinish();
}

int draw_calls() {
    return s.draw_calls;
}
int frame_draw_calls() {
    return s.frame_draw_calls;
}

} // namespace device
