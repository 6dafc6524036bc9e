#pragma once
// How much memory the process keeps for later: freed memory, and the pages of
// its own image that it has read once and will not need again.

#include <cstddef>
#include <span>

namespace platform {

// Large blocks are mapped and unmapped on their own, free memory at the top
// of the heap goes back to the system at once, and the threads share two
// heaps: a long download's buffers come and go, and memory the allocator
// keeps for later would count as the installer's. Called once at start,
// before any other thread runs.
void KeepLittleFreedMemory();

// The whole pages of `bytes` that lie in a read-only part of a loaded
// program or library (an embedded resource read out once) leave the
// process's resident memory; touching them again reads them back from the
// file, unchanged. Bytes anywhere else (heap, stack, writable data) are
// left alone. Returns how many bytes left.
std::size_t ReleaseReadOnlyImagePages(std::span<const std::byte> bytes);

}  // namespace platform
