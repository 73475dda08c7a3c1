#pragma once
// The drawing device: the small set of operations the graphics subsystem needs of a 3D API
// (render states, transforms, viewport, clear, user-pointer primitives, A8R8G8B8 textures,
// render targets, presenting part of the back buffer into part of the window, reading back
// pixels). The backend is OpenGL 3.3 core (gl_device.cpp); no GL type appears here.
//
// Conventions follow Direct3D, for which the games were made, so that games look the same:
// - pixel centres lie on whole coordinates (a point at (10, 10) lights pixel (10, 10));
// - every render target, the back buffer included, is drawn and read with its top row first,
//   and read-back rows come top row first as 0xAARRGGBB words;
// - matrices are 16 floats in the left-handed row-vector layout of the D3DX functions, and
//   clip-space depth runs from 0 to w.
//
// Consecutive primitives that share every state and the texture are collected and go out in
// one draw call; any state change, read-back, target change or present flushes first.
// All calls need the GL context of the game window to be current (the window service makes it).
#include <cstdint>

namespace device {

// Vertex of both formats of the game: x, y, z, colour 0xAARRGGBB, u, v (24 bytes). Shapes
// leave u, v at 0 and draw without texture.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(Vertex) == 24);

// Vertex of the 3D primitives, solids and models: x, y, z, normal, colour 0xAARRGGBB, u, v
// (36 bytes). Vertices of the 2D format are lit as if their normal were (0, 0, 0).
struct Vertex3D {
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(Vertex3D) == 36);

// The primitive kinds; values are the game's pr_* constants.
enum class Primitive : int {
    point_list = 1,
    line_list = 2,
    line_strip = 3,
    triangle_list = 4,
    triangle_strip = 5,
    triangle_fan = 6,
};

// Blend factors; values are the game's bm_zero .. bm_src_alpha_sat constants.
enum BlendFactor : int {
    blend_zero = 1,
    blend_one,
    blend_src_color,
    blend_inv_src_color,
    blend_src_alpha,
    blend_inv_src_alpha,
    blend_dest_alpha,
    blend_inv_dest_alpha,
    blend_dest_color,
    blend_inv_dest_color,
    blend_src_alpha_sat,
};

enum class Transform { world, view, projection };

// Creates the device objects with a back buffer of the given size (cleared to 0). False when
// the GL context is missing or too old. Textures are kept by release()/create() pairs only
// when reset() is used instead. A reset, like a create, forgets the world transform and the
// lights.
bool create(int back_width, int back_height);
// Remakes the back buffer at a new size; textures (render targets included) survive.
bool reset(int back_width, int back_height);
void release();
bool exists();
int back_width();
int back_height();
// The largest width or height a window, viewport or texture may have: what the GL
// implementation reports once create() ran, before that a side every GL 3.3 driver in use
// takes.
constexpr int kAssumedMaxExtent = 8192;
int max_extent();

// --- render states ---
void set_blend(int source, int destination); // factors outside 1..11 act as the defaults 5, 6
void set_filter(bool linear);
void set_texture_modulate(bool modulate); // texture × vertex colour, or the texture alone
void set_depth_test(bool on);             // z-buffer of the current target (off in 2D)
void set_transform(Transform which, const float matrix[16]);
void set_viewport(int x, int y, int width, int height);
// The current matrix of one transform (the world matrix is the identity after create/reset).
void get_transform(Transform which, float out[16]);

// --- the states of 3D drawing: lighting per vertex, linear fog, culling, alpha test ---
// Lighting adds, for every enabled light, vertex colour × light colour × max(0, N·L) ×
// attenuation, and keeps the vertex alpha; no light gives black.
struct Light {
    bool point = false; // a point light, else a directional light
    float red = 0, green = 0, blue = 0;
    float x = 0, y = 0, z = 0; // the position of a point light, the direction of a directional one
    float range = 0;           // point lights reach this far
    float attenuation0 = 0, attenuation1 = 0; // 1 / (a0 + a1 × distance)
};
// Lights take part in the order of their indexes, at most this many at once, as the
// fixed-function devices the games were made for allowed.
constexpr int kMaxActiveLights = 8;
void set_lighting(bool on);
void set_light(int index, const Light& light); // negative indexes are ignored
void enable_light(int index, bool on);
void set_flat_shading(bool flat); // each triangle in the colour of its first vertex
void set_culling(bool on);        // drops triangles that turn counter-clockwise on the screen
// Linear fog over the eye-space depth: fully the fog colour at `end`, none before `start`.
void set_fog(bool on, uint32_t argb, float start, float end);
void set_alpha_test(bool on); // fully transparent pixels neither draw nor write depth
// Clears the depth buffer to its far value within the viewport only (one view at a time).
void clear_depth();

// Fills the whole current target (not only the viewport) with a colour.
void clear(uint32_t argb);

// Draws count vertices as the given primitive. texture 0 draws without texture; wrap chooses
// wrapping texture coordinates instead of clamping. Vertices beyond whole primitives are
// ignored (a line list of 3 vertices is one line).
void draw(Primitive kind, const Vertex* vertices, int count, uint32_t texture, bool wrap);
// The same for vertices with normals.
void draw_3d(Primitive kind, const Vertex3D* vertices, int count, uint32_t texture, bool wrap);

// --- textures (A8R8G8B8, exactly the requested size) ---
uint32_t create_texture(int width, int height, bool render_target); // 0 on failure
void free_texture(uint32_t texture);
// Writes width × height words (rows top first, given pitch in words) at (x, y).
void upload_texture(uint32_t texture, int x, int y, int width, int height, const uint32_t* pixels,
                    int pitch);
// Copies a rectangle between textures; pixels are replaced, not blended.
void copy_texture_rect(uint32_t source, int sx, int sy, int width, int height, uint32_t destination,
                       int dx, int dy);

// --- render targets ---
// Draws into a render-target texture from now on; 0 means the back buffer.
bool set_render_target(uint32_t texture);
uint32_t render_target();
// Reads a rectangle of a texture (0: the back buffer), top row first; false when the
// rectangle does not lie inside.
bool read_pixels(uint32_t texture, int x, int y, int width, int height, uint32_t* out);

// --- presenting ---
struct Rect {
    int x, y, width, height;
};
// Copies the source rectangle of the back buffer to the destination rectangle of the window's
// drawable of the given size (scaled, linear when scaling), and fills the rest of the window
// with the band colour (0xAARRGGBB). The caller swaps the window afterwards.
void present(Rect source, Rect destination, int window_width, int window_height,
             uint32_t band_argb);

// While the region covers the window 1:1 and the window keeps its picture between frames, the
// back buffer is the window's own drawable from the frame after such a present() on, and
// present() copies nothing; reading the back buffer is the same either way.
bool drawing_in_window();
// For a caller about to draw into the window itself (the forms): the back buffer moves out of
// the window with its picture, until the next present().
void stop_drawing_in_window();

// Reads the window's drawable after present() and before the swap, top row first.
bool read_window_pixels(int x, int y, int width, int height, int window_height, uint32_t* out);

// Sends pending primitives now.
void flush();
// Sends pending primitives and waits until every command sent has been carried out, so that a
// clock read afterwards includes the rendering.
void finish();
// Draw calls sent since the last present, and the count of the frame presented last.
int draw_calls();
int frame_draw_calls();

} // namespace device
