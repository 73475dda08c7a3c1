#pragma once
// The ds_* built-in functions.

// Registers every ds_* function in the function registry, in a fixed order.
void register_data_structure_functions();

// Messages of the non-fatal errors the ds_* functions report.
inline constexpr const char* kNoSuchStructure = "Data structure with index does not exist.";
inline constexpr const char* kCorruptStructureString = "Data structure string is corrupt.";
inline constexpr const char* kBadGridSize = "Grid size is negative or too large.";
