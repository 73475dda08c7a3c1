// OpenGL 3.3 core backend of the drawing device (see device.h).
//
// Drawing as Direct3D draws:
// - Every target is drawn upside down, so that GL row 0 is the top row: read-back, texture
//   uploads and render-target textures all share one row order. The back buffer is a
//   framebuffer object that present() copies into the window, flipped; or, while the region
//   covers the window 1:1 and the window keeps its picture between frames, the window's own
//   framebuffer, which saves that copy. The window stores its rows bottom first: it is drawn
//   through an upper-left clip origin, which flips the rows and the rasteriser's edge rules
//   together, so that both back buffers hold the same pixels (only an edge that falls
//   exactly on pixel centres after scaling may round to the other side). Target::window and
//   the functions beside bind_target() are the one place that knows the row order.
// - Pixel centres: GL samples at half-integer window coordinates, Direct3D at whole
//   ones, so the final matrix adds half a pixel of the viewport in both directions.
// - Depth: the D3DX projections give clip depth 0..w; the shader maps it to GL's -w..w.
// - All primitive kinds become points, line lists or indexed triangle lists so that
//   consecutive draws with the same state join one buffer and one draw call; a quad is four
//   vertices and six indices.
// - Two shader programs: the plain one for 2D drawing, and the 3D one (built smooth and flat)
//   that adds the fixed-function steps of the old devices, lighting per vertex, linear fog and
//   the alpha test. The 3D program is used only while one of those states is on, so that 2D
//   drawing is exactly the same whether or not 3D mode was ever used.
// - Each program is built once per colour source (vertex colour, texture times colour, texture
//   alone) on its first use: a software rasteriser runs every branch of a shader for every
//   pixel, so the sprite path's fragment shader must be a plain texture read times a colour.
#include "runner/platform/device.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace device {
namespace {

const char* kVersion = "#version 330 core\n";
const char* kVertexShader = R"(layout(location = 0) in vec3 a_position;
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

// The colour a fragment starts from. COLOR_SOURCE: 0 vertex colour only, 1 texture × vertex
// colour, 2 texture alone (the values of ColorSource).
const char* kColorSource = R"(uniform sampler2D u_texture;
vec4 source_color(vec4 color, vec2 uv) {
#if COLOR_SOURCE == 0
    return color;
#elif COLOR_SOURCE == 1
    return texture(u_texture, uv) * color;
#else
    return texture(u_texture, uv);
#endif
}
)";

const char* kFragmentShader = R"(in vec4 v_color;
in vec2 v_uv;
out vec4 o_color;
void main() {
    o_color = source_color(v_color, v_uv);
}
)";

// The 3D program. SHADE is `flat` for flat shading (the colour of a triangle's first vertex).
// Lighting happens in world space: the lights are given there, and the view transform, which
// the old devices lit in, turns and moves without changing angles or distances.
const char* kVertexShader3D = R"(#define MAX_LIGHTS 8
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec3 a_normal;
uniform mat4 u_matrix;
uniform mat4 u_world;
uniform mat4 u_view_world;
uniform mat3 u_normal_matrix;
uniform bool u_lighting;
uniform int u_light_count;
uniform bool u_light_point[MAX_LIGHTS];
uniform vec3 u_light_color[MAX_LIGHTS];
uniform vec3 u_light_vector[MAX_LIGHTS];
uniform float u_light_range[MAX_LIGHTS];
uniform vec2 u_light_attenuation[MAX_LIGHTS];
SHADE out vec4 v_color;
out vec2 v_uv;
out float v_eye_depth;

// Normals are not renormalised after the world transform: a scaled world scales the light.
vec3 light_sum(vec3 position, vec3 normal) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < u_light_count; ++i) {
        vec3 towards;
        float attenuation = 1.0;
        if (u_light_point[i]) {
            vec3 d = u_light_vector[i] - position;
            float distance = length(d);
            if (distance > u_light_range[i]) continue;
            towards = distance > 0.0 ? d / distance : vec3(0.0);
            float a = u_light_attenuation[i].x + u_light_attenuation[i].y * distance;
            attenuation = a > 0.0 ? 1.0 / a : 1.0;
        } else {
            float l = length(u_light_vector[i]);
            towards = l > 0.0 ? -u_light_vector[i] / l : vec3(0.0);
        }
        sum += u_light_color[i] * max(dot(normal, towards), 0.0) * attenuation;
    }
    return sum;
}

void main() {
    vec4 p = u_matrix * vec4(a_position, 1.0);
    p.z = p.z * 2.0 - p.w;
    gl_Position = p;
    v_uv = a_uv;
    v_eye_depth = (u_view_world * vec4(a_position, 1.0)).z;
    v_color = a_color;
    if (u_lighting) {
        vec3 world = (u_world * vec4(a_position, 1.0)).xyz;
        vec3 lit = a_color.rgb * light_sum(world, u_normal_matrix * a_normal);
        v_color = vec4(clamp(lit, 0.0, 1.0), a_color.a);
    }
}
)";

// The alpha test drops what would be stored as alpha 0.
const char* kFragmentShader3D = R"(SHADE in vec4 v_color;
in vec2 v_uv;
in float v_eye_depth;
uniform bool u_alpha_test;
uniform bool u_fog;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
out vec4 o_color;
void main() {
    vec4 c = source_color(v_color, v_uv);
    if (u_alpha_test && c.a < 0.5 / 255.0) discard;
    if (u_fog) {
        float span = u_fog_range.y - u_fog_range.x;
        float f = span > 0.0 ? clamp((u_fog_range.y - v_eye_depth) / span, 0.0, 1.0)
                             : (v_eye_depth < u_fog_range.x ? 1.0 : 0.0);
        c.rgb = mix(u_fog_color, c.rgb, f);
    }
    o_color = c;
}
)";

// One linked program and where its uniforms are (-1 where a program has none: GL then
// ignores the upload).
struct Program {
    GLuint id = 0;
    GLint matrix = -1, world = -1, view_world = -1, normal_matrix = -1;
    GLint lighting = -1, light_count = -1, light_point = -1, light_color = -1;
    GLint light_vector = -1, light_range = -1, light_attenuation = -1;
    GLint alpha_test = -1, fog = -1, fog_color = -1, fog_range = -1;
    bool dirty = true;  // matrices or 3D states changed since the last upload
    bool built = false; // a build was tried: id is 0 when it failed
    bool three_d = false;
};
enum ProgramKind { program_2d, program_3d_smooth, program_3d_flat, program_kinds };
enum ColorSource { vertex_color, texture_times_color, texture_alone, color_sources };

struct LightSlot {
    Light light;
    bool enabled = false;
};

struct Target {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    bool window = false; // the window's framebuffer: GL rows run bottom first
};

struct State {
    bool exists = false;
    Program programs[program_kinds][color_sources];
    const Program* current_program = nullptr;
    GLuint vertex_arrays[2] = {}; // [3D format]
    int current_vertex_array = -1;
    GLuint vertex_buffer = 0;
    GLuint index_buffer = 0;
    GLuint samplers[2][2] = {}; // [linear][wrap]

    // Back buffer: the offscreen one, or the window's framebuffer while drawing there.
    Target back;
    GLuint back_color = 0;
    GLuint back_depth = 0;
    Target window;
    bool in_window = false;
    bool window_possible = false; // read by create(): see window_keeps_picture()

    // Render-target textures get a framebuffer on first use as target or copy source.
    std::unordered_map<GLuint, Target> texture_targets;
    std::unordered_map<GLuint, glm::ivec2> texture_sizes;
    uint32_t target_texture = 0;
    Target target;

    glm::mat4 world{1.0f}, view{1.0f}, projection{1.0f};
    int viewport[4] = {0, 0, 1, 1};

    int blend_source = blend_src_alpha, blend_destination = blend_inv_src_alpha;
    bool linear = true;
    bool modulate = true;
    bool depth_test = false;

    bool lighting = false;
    std::map<int, LightSlot> lights;
    bool flat = false;
    bool culling = false;
    bool fog = false;
    glm::vec3 fog_color{0.0f};
    glm::vec2 fog_range{0.0f, 1.0f};
    bool alpha_test = false;

    // Pending vertices are of one format at a time; triangles are drawn through the indices.
    std::vector<Vertex> pending;
    std::vector<Vertex3D> pending_3d;
    std::vector<uint32_t> pending_indices;
    // A batch of quads only (a sprite batch) writes no indices: its triangles are those of
    // the quad indices the element buffer keeps, uploaded once for the largest batch yet.
    int pending_quads = 0;
    int index_buffer_quads = 0; // quads the element buffer holds the quad indices of
    GLenum pending_mode = 0;
    GLuint pending_texture = 0;
    bool pending_wrap = false;

    int draw_calls = 0;
    int frame_draw_calls = 0;
    int max_extent = kAssumedMaxExtent; // read from the GL implementation by create()
};

State s;

void forget_pending() {
    s.pending.clear();
    s.pending_3d.clear();
    s.pending_indices.clear();
    s.pending_quads = 0;
}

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

GLuint compile(GLenum kind, const char* const* parts, int count) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, count, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds one program of a kind for one colour source.
bool make_program(Program& p, ProgramKind kind, ColorSource source) {
    static const char* const kShade[program_kinds] = {"", "#define SHADE\n",
                                                      "#define SHADE flat\n"};
    static const char* const kSource[color_sources] = {
        "#define COLOR_SOURCE 0\n", "#define COLOR_SOURCE 1\n", "#define COLOR_SOURCE 2\n"};
    const bool two_d = kind == program_2d;
    const char* vertex[] = {kVersion, kShade[kind], two_d ? kVertexShader : kVertexShader3D};
    const char* fragment[] = {kVersion, kShade[kind], kSource[source], kColorSource,
                              two_d ? kFragmentShader : kFragmentShader3D};
    p.built = true;
    p.three_d = !two_d;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, 3);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, 5);
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p.id);
        p.id = 0;
        return false;
    }
    auto at = [&p](const char* name) { return glGetUniformLocation(p.id, name); };
    p.matrix = at("u_matrix");
    p.world = at("u_world");
    p.view_world = at("u_view_world");
    p.normal_matrix = at("u_normal_matrix");
    p.lighting = at("u_lighting");
    p.light_count = at("u_light_count");
    p.light_point = at("u_light_point");
    p.light_color = at("u_light_color");
    p.light_vector = at("u_light_vector");
    p.light_range = at("u_light_range");
    p.light_attenuation = at("u_light_attenuation");
    p.alpha_test = at("u_alpha_test");
    p.fog = at("u_fog");
    p.fog_color = at("u_fog_color");
    p.fog_range = at("u_fog_range");
    glUseProgram(p.id);
    s.current_program = &p;
    glUniform1i(at("u_texture"), 0);
    return true;
}

void mark_programs_dirty() {
    for (auto& kind : s.programs)
        for (Program& p : kind)
            p.dirty = true;
}

// The vertex layout of one format over the shared buffer; the 2D format has no normal, so
// the 3D program reads the attribute's constant (0, 0, 0).
template <typename V> void make_vertex_array(GLuint& array) {
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glBindBuffer(GL_ARRAY_BUFFER, s.vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.index_buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, x));
    glEnableVertexAttribArray(1);
    // The colour word 0xAARRGGBB is the byte sequence B, G, R, A.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                          (void*)offsetof(V, color));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, u));
    if constexpr (sizeof(V) == sizeof(Vertex3D)) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, nx));
    } else {
        glVertexAttrib3f(3, 0.0f, 0.0f, 0.0f);
    }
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

// GL's first row of a band of rows given top first (y, height) in a target.
int gl_row(const Target& t, int y, int height) {
    return t.window ? t.height - y - height : y;
}

// Turns rows read from a target into top-first rows.
void rows_top_first(const Target& t, uint32_t* rows, int width, int height) {
    if (!t.window) return;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rows + size_t(top) * size_t(width), rows + size_t(top + 1) * size_t(width),
                         rows + size_t(bottom) * size_t(width));
}

void apply_viewport() {
    const int* v = s.viewport;
    glViewport(v[0], gl_row(s.target, v[1], v[3]), v[2], v[3]);
}

void bind_target(const Target& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    if (t.window != s.target.window)
        glClipControl(t.window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    s.target = t;
    apply_viewport();
}

const Target& back_target() {
    return s.in_window ? s.window : s.back;
}

// Copies a picture between the two back buffers, flipping its rows.
void copy_flipped(GLuint from, GLuint to, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
}

// Switches between the back buffers at the end of a frame; keep_picture copies the window's
// picture into the offscreen buffer when leaving the window.
void use_window_back(bool on, bool keep_picture) {
    if (on == s.in_window) return;
    if (!on && keep_picture) copy_flipped(0, s.back.framebuffer, s.window.width, s.window.height);
    s.in_window = on;
    if (s.target_texture == 0) bind_target(back_target());
}

// Drawing into the window needs a window whose picture stays as it was drawn until the next
// frame (a single buffer: a double-buffered window's back buffer is undefined after a swap,
// and games that do not clear draw over the previous frame), with the colour, alpha and
// depth bits of the offscreen back buffer, and a clip origin that can be turned.
bool window_keeps_picture() {
    if (epoxy_gl_version() < 45) return false; // the clip origin is core from GL 4.5 on
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLboolean double_buffered = GL_TRUE;
    GLint draw_buffer = 0, red = 0, alpha = 0, depth = 0;
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    const GLenum colour = draw_buffer == GL_BACK ? GL_BACK_LEFT : GL_FRONT_LEFT;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour,
                                          GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
    bool ok = true;
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) // this query's and older ones
        ok = false;
    return ok && !double_buffered && red == 8 && alpha == 8 && depth >= 24;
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

// The enabled lights in index order, at most kMaxActiveLights.
void upload_lights(const Program& p) {
    GLint point[kMaxActiveLights] = {};
    glm::vec3 color[kMaxActiveLights], vector[kMaxActiveLights];
    float range[kMaxActiveLights] = {};
    glm::vec2 attenuation[kMaxActiveLights];
    int n = 0;
    for (const auto& [index, slot] : s.lights) {
        if (!slot.enabled) continue;
        if (n == kMaxActiveLights) break;
        const Light& l = slot.light;
        point[n] = l.point;
        color[n] = {l.red, l.green, l.blue};
        vector[n] = {l.x, l.y, l.z};
        range[n] = l.range;
        attenuation[n] = {l.attenuation0, l.attenuation1};
        ++n;
    }
    glUniform1i(p.light_count, n);
    if (n == 0) return;
    glUniform1iv(p.light_point, n, point);
    glUniform3fv(p.light_color, n, glm::value_ptr(color[0]));
    glUniform3fv(p.light_vector, n, glm::value_ptr(vector[0]));
    glUniform1fv(p.light_range, n, range);
    glUniform2fv(p.light_attenuation, n, glm::value_ptr(attenuation[0]));
}

void upload_uniforms(Program& p) {
    // Half a pixel of the viewport, then GL's upward y turned into the stored top-first rows.
    glm::mat4 correction(1.0f);
    correction[1][1] = -1.0f;
    correction[3][0] = 1.0f / float(s.viewport[2]);
    correction[3][1] = 1.0f / float(s.viewport[3]);
    glm::mat4 m = correction * s.projection * s.view * s.world;
    glUniformMatrix4fv(p.matrix, 1, GL_FALSE, glm::value_ptr(m));
    p.dirty = false;
    if (!p.three_d) return;
    glUniformMatrix4fv(p.world, 1, GL_FALSE, glm::value_ptr(s.world));
    glm::mat4 view_world = s.view * s.world;
    glUniformMatrix4fv(p.view_world, 1, GL_FALSE, glm::value_ptr(view_world));
    glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(s.world)));
    glUniformMatrix3fv(p.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
    glUniform1i(p.lighting, s.lighting);
    upload_lights(p);
    glUniform1i(p.alpha_test, s.alpha_test);
    glUniform1i(p.fog, s.fog);
    glUniform3fv(p.fog_color, 1, glm::value_ptr(s.fog_color));
    glUniform2fv(p.fog_range, 1, glm::value_ptr(s.fog_range));
}

// The plain program unless a state of the 3D program is on, for the pending batch's colour
// source; built on first use. Null when it cannot be built.
Program* program_for_state() {
    const ProgramKind kind = !s.lighting && !s.fog && !s.alpha_test && !s.flat ? program_2d
                             : s.flat                                          ? program_3d_flat
                                                                               : program_3d_smooth;
    const ColorSource source = s.pending_texture == 0 ? vertex_color
                               : s.modulate           ? texture_times_color
                                                      : texture_alone;
    Program& p = s.programs[kind][source];
    if (!p.built) make_program(p, kind, source);
    return p.id ? &p : nullptr;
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

// The indices of quads 0 .. count - 1, as a fan of four vertices draws each.
void write_quad_indices(uint32_t* out, int count) {
    for (uint32_t q = 0, base = 0; q < uint32_t(count); ++q, base += 4) {
        const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        std::memcpy(out + size_t(q) * 6, quad, sizeof quad);
    }
}

// A batch that stops being quads only gets the indices of the quads it holds so far.
void spell_out_quads(std::vector<uint32_t>& indices) {
    if (s.pending_quads == 0) return;
    indices.resize(size_t(s.pending_quads) * 6);
    write_quad_indices(indices.data(), s.pending_quads);
    s.pending_quads = 0;
}

// Appends the vertices of one draw as a point or line list, or as vertices and the indices of
// a triangle list (none while the batch is quads only).
template <typename V>
void append(std::vector<V>& out, std::vector<uint32_t>& indices, Primitive kind, const V* v,
            int n) {
    switch (kind) {
    case Primitive::point_list:
        out.insert(out.end(), v, v + n);
        return;
    case Primitive::line_list:
        out.insert(out.end(), v, v + (n - n % 2));
        return;
    case Primitive::line_strip:
        for (int i = 0; i + 1 < n; ++i) {
            out.push_back(v[i]);
            out.push_back(v[i + 1]);
        }
        return;
    default:
        break;
    }
    if (kind == Primitive::triangle_list) n -= n % 3;
    if (n < 3) return;
    const uint32_t base = uint32_t(out.size());
    out.insert(out.end(), v, v + n);
    if (kind == Primitive::triangle_fan && n == 4 && indices.empty()) {
        ++s.pending_quads;
        return;
    }
    spell_out_quads(indices);
    size_t at = indices.size();
    indices.resize(at + (kind == Primitive::triangle_list ? size_t(n) : size_t(n - 2) * 3));
    uint32_t* w = indices.data() + at;
    switch (kind) {
    case Primitive::triangle_list:
        for (int i = 0; i < n; ++i)
            *w++ = base + uint32_t(i);
        break;
    case Primitive::triangle_strip:
        // Every second triangle swaps its first two vertices to keep the winding.
        for (int i = 0; i + 2 < n; ++i) {
            *w++ = base + uint32_t(i + (i & 1));
            *w++ = base + uint32_t(i + 1 - (i & 1));
            *w++ = base + uint32_t(i + 2);
        }
        break;
    default: // triangle_fan: every textured quad, on the hot path
        for (int i = 1; i + 1 < n; ++i) {
            *w++ = base;
            *w++ = base + uint32_t(i);
            *w++ = base + uint32_t(i + 1);
        }
        break;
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
    // The program nearly every game draws with first; building it proves the GL works.
    if (!make_program(s.programs[program_2d][texture_times_color], program_2d, texture_times_color))
        return false;
    glGenBuffers(1, &s.vertex_buffer);
    glGenBuffers(1, &s.index_buffer);
    make_vertex_array<Vertex3D>(s.vertex_arrays[1]);
    make_vertex_array<Vertex>(s.vertex_arrays[0]);
    s.current_vertex_array = 0;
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
    s.window_possible = window_keeps_picture();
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
    // Rows are stored top first (GL's window y runs down the picture), so a triangle turning
    // counter-clockwise on the screen turns clockwise for GL: those are the ones culled.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    s.viewport[0] = s.viewport[1] = 0;
    s.viewport[2] = back_width;
    s.viewport[3] = back_height;
    apply_viewport();
    clear(0);
    return true;
}

bool reset(int back_width, int back_height) {
    if (!s.exists || back_width <= 0 || back_height <= 0) return false;
    flush();
    free_back_buffer();
    bool ok = make_back_buffer(back_width, back_height);
    s.in_window = false; // the picture is cleared below, nothing to keep
    s.target_texture = 0;
    bind_target(s.back);
    s.world = glm::mat4(1.0f);
    s.lights.clear();
    mark_programs_dirty();
    if (ok) clear(0);
    return ok;
}

void release() {
    if (!s.exists) return;
    forget_pending();
    for (auto& [texture, t] : s.texture_targets)
        glDeleteFramebuffers(1, &t.framebuffer);
    for (auto& [texture, size] : s.texture_sizes)
        glDeleteTextures(1, &texture);
    free_back_buffer();
    glDeleteSamplers(4, &s.samplers[0][0]);
    glDeleteBuffers(1, &s.vertex_buffer);
    glDeleteBuffers(1, &s.index_buffer);
    glDeleteVertexArrays(2, s.vertex_arrays);
    for (auto& kind : s.programs)
        for (Program& p : kind)
            glDeleteProgram(p.id);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (s.target.window) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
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
    mark_programs_dirty();
}

void get_transform(Transform which, float out[16]) {
    const glm::mat4& m = which == Transform::world  ? s.world
                         : which == Transform::view ? s.view
                                                    : s.projection;
    std::memcpy(out, glm::value_ptr(m), sizeof(float) * 16);
}

void set_lighting(bool on) {
    if (on == s.lighting) return;
    flush();
    s.lighting = on;
    mark_programs_dirty();
}

void set_light(int index, const Light& light) {
    if (index < 0) return;
    flush();
    s.lights[index].light = light;
    mark_programs_dirty();
}

void enable_light(int index, bool on) {
    if (index < 0) return;
    flush();
    s.lights[index].enabled = on;
    mark_programs_dirty();
}

void set_flat_shading(bool flat) {
    if (!s.exists || flat == s.flat) return;
    flush();
    s.flat = flat;
    // A flat triangle takes the colour of its first vertex. The convention is switched only
    // for flat shading: the rasteriser may set triangles up from the provoking vertex, and 2D
    // drawing must stay exactly as it was.
    glProvokingVertex(flat ? GL_FIRST_VERTEX_CONVENTION : GL_LAST_VERTEX_CONVENTION);
}

void set_culling(bool on) {
    if (!s.exists || on == s.culling) return;
    flush();
    s.culling = on;
    if (on)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
}

void set_fog(bool on, uint32_t argb, float start, float end) {
    glm::vec3 color(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                    (argb & 0xFF) / 255.0f);
    glm::vec2 range(start, end);
    if (on == s.fog && color == s.fog_color && range == s.fog_range) return;
    flush();
    s.fog = on;
    s.fog_color = color;
    s.fog_range = range;
    mark_programs_dirty();
}

void set_alpha_test(bool on) {
    if (on == s.alpha_test) return;
    flush();
    s.alpha_test = on;
    mark_programs_dirty();
}

void clear_depth() {
    if (!s.exists) return;
    flush();
    glEnable(GL_SCISSOR_TEST);
    glScissor(s.viewport[0], gl_row(s.target, s.viewport[1], s.viewport[3]), s.viewport[2],
              s.viewport[3]);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void set_viewport(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    int next[4] = {x, y, width, height};
    if (std::memcmp(next, s.viewport, sizeof next) == 0) return;
    flush();
    std::memcpy(s.viewport, next, sizeof next);
    mark_programs_dirty();
    if (s.exists) apply_viewport();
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

namespace {
// Starts a new pending batch when the draw does not join the one pending.
void begin_pending(Primitive kind, uint32_t texture, bool wrap, bool three_d) {
    GLenum mode = mode_of(kind);
    if (texture == 0) wrap = false;
    bool other_format = three_d ? !s.pending.empty() : !s.pending_3d.empty();
    if (mode != s.pending_mode || texture != s.pending_texture || wrap != s.pending_wrap ||
        other_format) {
        flush();
        s.pending_mode = mode;
        s.pending_texture = texture;
        s.pending_wrap = wrap;
    }
}

// Makes the element buffer hold the quad indices of at least `quads` quads. It grows by half
// again, so that a batch growing by a few sprites a frame does not upload every frame.
void use_quad_indices(int quads) {
    if (s.index_buffer_quads >= quads) return;
    const int count = std::max(quads, s.index_buffer_quads + s.index_buffer_quads / 2);
    std::vector<uint32_t> indices(size_t(count) * 6);
    write_quad_indices(indices.data(), count);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(),
                 GL_STATIC_DRAW);
    s.index_buffer_quads = count;
}

// Sends the pending vertices of one format.
template <typename V> void send(std::vector<V>& pending, int vertex_array) {
    if (vertex_array != s.current_vertex_array) {
        glBindVertexArray(s.vertex_arrays[vertex_array]);
        s.current_vertex_array = vertex_array;
    }
    // Whole new data stores, so the driver need not wait for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pending.size() * sizeof(V)), pending.data(),
                 GL_STREAM_DRAW);
    if (s.pending_quads > 0) {
        use_quad_indices(s.pending_quads);
        glDrawElements(GL_TRIANGLES, s.pending_quads * 6, GL_UNSIGNED_INT, nullptr);
    } else if (s.pending_mode == GL_TRIANGLES) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.pending_indices.size() * 4),
                     s.pending_indices.data(), GL_STREAM_DRAW);
        s.index_buffer_quads = 0;
        glDrawElements(GL_TRIANGLES, GLsizei(s.pending_indices.size()), GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawArrays(s.pending_mode, 0, GLsizei(pending.size()));
    }
    ++s.draw_calls;
    forget_pending();
}
} // namespace

void draw(Primitive kind, const Vertex* vertices, int count, uint32_t texture, bool wrap) {
    if (!s.exists || count <= 0) return;
    begin_pending(kind, texture, wrap, false);
    append(s.pending, s.pending_indices, kind, vertices, count);
}

void draw_3d(Primitive kind, const Vertex3D* vertices, int count, uint32_t texture, bool wrap) {
    if (!s.exists || count <= 0) return;
    begin_pending(kind, texture, wrap, true);
    append(s.pending_3d, s.pending_indices, kind, vertices, count);
}

void flush() {
    if (s.pending.empty() && s.pending_3d.empty()) return;
    Program* p = program_for_state();
    if (!p) { // no program to draw with: the batch is dropped rather than drawn wrongly
        forget_pending();
        return;
    }
    if (p != s.current_program) {
        glUseProgram(p->id);
        s.current_program = p;
    }
    if (p->dirty) upload_uniforms(*p);
    if (s.pending_texture != 0) {
        glBindTexture(GL_TEXTURE_2D, s.pending_texture);
        glBindSampler(0, s.samplers[s.linear][s.pending_wrap]);
    }
    if (!s.pending.empty())
        send(s.pending, 0);
    else
        send(s.pending_3d, 1);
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
    const Target* t = texture == 0 ? &back_target() : texture_target(texture);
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
    glReadPixels(x, gl_row(t, y, height), width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
    glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
    rows_top_first(t, out, width, height);
    return glGetError() == GL_NO_ERROR;
}
} // namespace

bool read_pixels(uint32_t texture, int x, int y, int width, int height, uint32_t* out) {
    if (!s.exists) return false;
    const Target* t = texture == 0 ? &back_target() : texture_target(texture);
    return t && read_from(*t, x, y, width, height, out);
}

namespace {
// Copies the source rectangle of the offscreen back buffer into the window, with the bands.
void copy_into_window(Rect source, Rect destination, int window_width, int window_height,
                      uint32_t band_argb) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.back.framebuffer);
    glViewport(0, 0, window_width, window_height);
    // The bands around the picture; a picture read wholly from the back buffer that covers the
    // window leaves none.
    const bool inside = source.x >= 0 && source.y >= 0 && source.x + source.width <= s.back.width &&
                        source.y + source.height <= s.back.height;
    const bool covers = inside && destination.x <= 0 && destination.y <= 0 &&
                        destination.x + destination.width >= window_width &&
                        destination.y + destination.height >= window_height;
    if (!covers) {
        glClearColor(((band_argb >> 16) & 0xFF) / 255.0f, ((band_argb >> 8) & 0xFF) / 255.0f,
                     (band_argb & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bool same_size = source.width == destination.width && source.height == destination.height;
    // The window's GL rows run upwards: giving the destination top and bottom swapped flips
    // the top-first back buffer the right way up.
    glBlitFramebuffer(source.x, source.y, source.x + source.width, source.y + source.height,
                      destination.x, window_height - destination.y,
                      destination.x + destination.width,
                      window_height - destination.y - destination.height, GL_COLOR_BUFFER_BIT,
                      same_size ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer);
    apply_viewport();
}

bool same_rect(Rect a, Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

void present(Rect source, Rect destination, int window_width, int window_height,
             uint32_t band_argb) {
    if (!s.exists) return;
    flush();
    // A region shown 1:1 over the whole window can be drawn in the window itself, from the
    // next frame on; until then, and whenever that stops, the picture is copied.
    const Rect whole{0, 0, window_width, window_height};
    const bool one_to_one = s.window_possible && same_rect(source, whole) &&
                            same_rect(destination, whole) && window_width <= s.back.width &&
                            window_height <= s.back.height;
    const bool same_window = s.window.width == window_width && s.window.height == window_height;
    if (s.in_window && !(one_to_one && same_window)) use_window_back(false, true);
    if (!s.in_window) {
        copy_into_window(source, destination, window_width, window_height, band_argb);
        if (one_to_one) {
            s.window = Target{0, window_width, window_height, true};
            use_window_back(true, false);
        }
    }
    // A single-buffered window's swap does not hand the frame to the driver, and a driver
    // that renders lazily would keep every frame's commands queued: the frame is sent here.
    if (s.in_window) glFlush();
    s.frame_draw_calls = s.draw_calls;
    s.draw_calls = 0;
}

void stop_drawing_in_window() {
    if (!s.exists || !s.in_window) return;
    flush();
    use_window_back(false, true);
}

bool drawing_in_window() {
    return s.in_window;
}

bool read_window_pixels(int x, int y, int width, int height, int window_height, uint32_t* out) {
    if (!s.exists || x < 0) return false;
    return read_from(Target{0, x + width, window_height, true}, x, y, width, height, out);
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
