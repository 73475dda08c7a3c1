#pragma once
// The ds_* built-in functions and the per-kind id tables behind them.

// Registers every ds_* function in the function registry, in a fixed order.
void register_data_structure_functions();

// Destroys every structure of every kind and restores the default precision, so that a test or
// a benchmark starts from the state of a fresh program.
void reset_data_structures();

// Messages of the non-fatal errors the ds_* functions report.
inline constexpr const char* kNoSuchStructure = "Data structure with index does not exist.";
inline constexpr const char* kCorruptStructureString = "Data structure string is corrupt.";
inline constexpr const char* kBadGridSize = "Grid size is negative or too large.";
