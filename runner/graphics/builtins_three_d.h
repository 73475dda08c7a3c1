#pragma once
// The built-in functions of 3D mode: d3d_start and the render states, the 3D primitives and
// solids, the camera, the world transformation and its stack, the lights and the models.
void register_three_d_functions();
