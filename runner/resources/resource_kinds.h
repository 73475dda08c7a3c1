#pragma once
// The one entry point of the resource kinds: their function tables, their readers of the game
// data and the name lookups the compiler and the error reports use.
//
// Each kind exposes, in its own header:
//   register_<kind>_functions()  its table of built-in functions;
//   install_<kind>_loader()      set_step_reader() of its load step;
//   int find_<kind>(std::string_view name)  the first slot with that name, or -1.
// A kind joins by adding one line to each of the functions below (and to the name lookup in
// resource_kinds.cpp), keeping the order that is written there.
#include <cstdint>
#include <string_view>

// Registers the resource functions in a fixed order (sprites, backgrounds, paths, scripts,
// time lines, fonts, objects, rooms), so function indexes are the same in every run.
void register_resource_functions();

// Installs every kind's reader of its load step, the resource-name lookup of the compiler and
// the names of objects, events and time lines that error reports use. Call before loading.
void install_resource_loaders();

// The index of the resource with this name, looking through objects, sprites, sounds,
// backgrounds, paths, fonts, time lines, scripts and rooms in that order.
bool find_resource_index(std::string_view name, int& index);
// Grows with every change to the names find_resource_index and the script lookup answer to:
// code compiled while the count was the same looked every name up as it would now. (The count
// starts again when the resource state is reset.)
uint64_t resource_name_changes();
