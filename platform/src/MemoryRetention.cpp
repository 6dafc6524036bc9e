#include "platform/MemoryRetention.h"

#include <malloc.h>

namespace platform {

namespace {

constexpr int kLargeBlockBytes = 128 * 1024;
constexpr int kHeaps = 2;

}  // namespace

void KeepLittleFreedMemory() {
    // Fixing either threshold also stops the allocator from raising them as
    // large blocks are freed.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
    mallopt(M_ARENA_MAX, kHeaps);
}

}  // namespace platform
