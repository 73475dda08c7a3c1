#pragma once
// The built-in room transitions: one frame of the change from the old room's picture (surface
// A) to the new room's (surface B) for a fraction t from 0 to 1, drawn into the current target.
// Kinds 1 to 21: wipes, slides, interlaced strips, pushes, a growing rotation, a cross-fade and a
// fade through black; any other kind draws nothing.

constexpr int kFirstBuiltinTransition = 1;
constexpr int kLastBuiltinTransition = 21;

inline bool is_builtin_transition(int kind) {
    return kind >= kFirstBuiltinTransition && kind <= kLastBuiltinTransition;
}

// w and h are the size of both surfaces (the device size); steps is the number of steps of the
// whole transition, which the interlaced kinds divide into strips.
void draw_transition_frame(int kind, int surface_a, int surface_b, int w, int h, double t,
                           int steps);
