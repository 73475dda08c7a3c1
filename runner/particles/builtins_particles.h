#pragma once
// The part_* and effect_* functions of the scripting language.

void register_particle_functions();
