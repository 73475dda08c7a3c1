#pragma once
// How the program's heap gives memory back to the system. The graphics driver allocates and
// frees the buffers of each frame (vertex data, the bins of its rasteriser) on the main heap,
// several hundred kilobytes a frame. By default the C library hands the freed top of the heap
// back to the system and takes it again in the next frame, paying a page fault per page every
// frame; whether that happens depends on how the rest of the program's memory happens to lie
// (a second window's context was enough to start it). The runner keeps that memory instead.

namespace platform {

// Freed memory stays with the process for reuse (up to a bound), and blocks up to the bound
// come from the heap rather than from mappings of their own. Called once, at start-up.
void keep_freed_heap_memory();

} // namespace platform
