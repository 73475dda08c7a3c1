#include "runner/platform/heap_policy.h"

#include <malloc.h>

namespace platform {

namespace {

// A block this large or larger gets a mapping of its own, returned to the system when freed:
// the largest that the C library would choose by itself after seeing such blocks freed.
constexpr int kOwnMappingFrom = 32 * 1024 * 1024;
// The free top of the heap is returned to the system only beyond this size: more than the
// driver's buffers of one frame of a large room, little beside a game's resources.
constexpr int kReturnTopBeyond = 64 * 1024 * 1024;

} // namespace

void keep_freed_heap_memory() {
    // Fixed values: the C library's own adjustment of the two starts too low for the frame
    // buffers and may never reach them, depending on the order of earlier allocations.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kReturnTopBeyond);
}

} // namespace platform
