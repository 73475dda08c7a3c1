#pragma once
// Where the time of a run's frames goes, for the runner's --frame-times option: the wall time
// per frame and its split into game logic (the step without drawing the room), drawing the
// room and presenting it. The first frames are left out as a warm-up (textures are made and
// caches filled there). When the clock starts and when it stops the drawing device first
// carries out every command it was sent, so the measured frames' rendering lies inside.
#include <cstdint>

// Frames of the warm-up before the clock starts.
constexpr int64_t kFrameTimesWarmup = 30;

enum class FramePart { logic, draw, present };

// Turns the measurement on for this run.
void frame_times_enable();
// The time since the previous mark belongs to `part`. Does nothing while measuring is off.
void frame_times_mark(FramePart part);
// A frame was presented; `last` when no further frame will be.
void frame_times_frame_end(bool last);
// Prints "runner frame_times frames=F ms_per_frame=... logic_ms=... draw_ms=... present_ms=..."
// on standard output, or a line saying why nothing was measured.
void frame_times_report();
