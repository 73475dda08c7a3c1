#pragma once
// The drawing device of the game: creation and reset, the render-state record that survives a
// reset, the camera (view projection), scenes and presenting, and reading pixels back.
#include "runner/graphics/bitmap.h"

#include <cstdint>

// Render states kept so that a reset can apply them again.
struct RRenderState {
    bool mode_3d = false;
    bool perspective = true;
    bool hidden_surface_removal = true;
    bool lighting = false;
    bool smooth_shading = true;
    bool culling = false;
    bool fog = false;
    int32_t fog_color = 0;
    double fog_start = 0.0, fog_end = 1.0;
    int blend_source = 5;      // bm_src_alpha
    int blend_destination = 6; // bm_inv_src_alpha
    bool interpolation = true;
    bool color_blending = true;
    bool repeat = false;
    bool synchronization = false;
    bool automatic_draw = true;
};
RRenderState& render_state();
// Writes every field of the record into the device.
void apply_render_state();

// Creates the device for the attached window (game_window) with a back buffer as large as
// the screen; shows the failure message and returns false when that is impossible.
bool create_device(int region_width, int region_height, bool synchronization);
// After a display-mode change or a failed present: frees every surface, remakes the back
// buffer, clears it and applies the render states. Silent on failure.
bool reset_device();
void release_device();
bool device_exists();

// The region part of the back buffer that is drawn and presented, clamped to the screen.
void set_device_region_size(int width, int height);
int device_width();
int device_height();

// The camera for drawing one view, a surface or the whole region (angle in degrees).
void set_view_projection(double x, double y, double width, double height, double angle);
// The same with the perspective camera or the flat one chosen by the caller; the one above
// uses the perspective camera in 3D mode with perspective on.
void set_view_projection(double x, double y, double width, double height, double angle,
                         bool perspective);
void set_viewport(int x, int y, int width, int height);

void begin_scene();
// Ends the frame and presents the region into the window, with the window colour around it.
void end_scene_and_present();
// Presents the back buffer again without ending the scene.
void repaint();
void set_synchronization(bool on);

// The region's pixels from the back buffer; empty when nothing can be read.
CBitmap32 read_region_pixels(int x, int y, int width, int height);
CBitmap32 read_whole_region();
// 0xBBGGRR of one back-buffer pixel; 0 when it cannot be read.
int32_t read_region_pixel(int x, int y);
